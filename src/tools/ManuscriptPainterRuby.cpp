// Where the readings of a sheet go (JLREQ's ruby, as ManuscriptPainter.h sums it up).
#include "tools/ManuscriptPainter.h"

#include "text/VerticalText.h"
#include "tools/ManuscriptMarks.h"

#include <algorithm>
#include <vector>

namespace {

enum Occupant : unsigned char { Empty, Kana, Other, Taken };

bool isKana(QChar c)
{
    return (c.unicode() >= 0x3041 && c.unicode() <= 0x309F) ||
           (c.unicode() >= 0x30A1 && c.unicode() <= 0x30FF);
}

} // namespace

void ManuscriptPainter::addRubyMarks(QList<Mark>& out, const Grid& grid,
                                     const ManuscriptPage& page, QStringView text)
{
    if (page.rubies.isEmpty())
        return;
    // What each cell of the frame holds: a ruby may reach only over kana or nothing, and never
    // over a cell with a ruby or dots of its own.
    const int Columns = grid.columns, Rows = grid.rows;
    std::vector<std::vector<Occupant>> cells(Columns, std::vector<Occupant>(Rows, Empty));
    for (const ManuscriptCell& c : page.cells) {
        if (c.column < 0 || c.column >= Columns || c.row < 0 || c.row >= Rows)
            continue;
        const bool kana = c.start >= 0 && c.start < text.size() && isKana(text[c.start]);
        cells[c.column][c.row] = c.dots ? Taken : kana ? Kana : Other;
    }
    for (const ManuscriptRuby& r : page.rubies)
        for (int row = std::max(0, r.row); row < std::min(Rows, r.row + r.rows); ++row)
            if (r.column >= 0 && r.column < Columns)
                cells[r.column][row] = Taken;
    auto mayReach = [&](int column, int row) {
        return row >= 0 && row < Rows && (cells[column][row] == Empty || cells[column][row] == Kana);
    };

    const qreal size = m_ruby->pixelSize();
    const qreal frameTop = grid.topRight.y();
    const qreal frameBottom = frameTop + Rows * grid.cell;
    int lastColumn = -1;
    qreal lastBottom = frameTop;
    for (const ManuscriptRuby& r : page.rubies) {
        if (r.column < 0 || r.column >= Columns || r.ruby.isEmpty())
            continue;
        if (r.column != lastColumn) {
            lastColumn = r.column;
            lastBottom = frameTop;
        }
        const QRectF base = grid.rubyRect(r.column, r.row, std::max(1, r.rows));
        // Its room: the base, one ruby character over a free neighbour, inside the frame and
        // below the ruby before it.
        const qreal up = mayReach(r.column, r.row - 1) ? size : 0;
        const qreal down = mayReach(r.column, r.row + std::max(1, r.rows)) ? size : 0;
        const qreal roomTop = std::max({base.top() - up, frameTop, lastBottom});
        const qreal roomBottom = std::min(base.bottom() + down, frameBottom);
        const qreal baseTop = std::clamp(base.top(), roomTop, roomBottom);
        const qreal baseBottom = std::clamp(base.bottom(), roomTop, roomBottom);
        if (roomBottom - roomTop < size * RubyFloor)
            continue;

        qsizetype n = 0;
        for (qsizetype i = 0; i < r.ruby.size(); i += (r.ruby[i].isHighSurrogate() ? 2 : 1))
            ++n;
        const qreal natural = n * size;
        qreal em = size;
        qreal step = size;
        qreal top = 0;
        if (natural <= baseBottom - baseTop) {
            // Spread over the base, each character centred in its share.
            step = (baseBottom - baseTop) / n;
            top = baseTop + (step - size) / 2;
        } else if (natural <= roomBottom - roomTop) {
            // Centred on the base, reaching over the neighbours only as far as it must.
            top = std::clamp((baseTop + baseBottom - natural) / 2, roomTop, roomBottom - natural);
        } else {
            em = std::max(size * RubyFloor, (roomBottom - roomTop) / n);
            step = em;
            top = roomTop;
        }
        // Characters that would pass the room are cut off: a long reading costs what fits.
        const qsizetype fits =
            std::min<qsizetype>(n, qsizetype((roomBottom - top - em) / step + 1 + 1e-6));
        qsizetype at = 0;
        for (qsizetype k = 0; k < fits; ++k) {
            const qsizetype length = r.ruby[at].isHighSurrogate() && at + 1 < r.ruby.size() ? 2 : 1;
            Mark m;
            m.kind = Mark::Ruby;
            m.text = r.ruby.mid(at, length);
            m.size = em;
            m.column = r.column;
            m.row = r.row;
            m.box = QRectF(base.center().x() - em / 2, top + k * step, em, em);
            out.append(m);
            lastBottom = std::max(lastBottom, m.box.bottom());
            at += length;
        }
    }

    // Dots beside a cell that has a ruby go to its other side.
    for (Mark& m : out) {
        if (m.kind != Mark::Dot || m.left)
            continue;
        bool ruby = false;
        for (const ManuscriptRuby& r : page.rubies)
            ruby |= r.column == m.column && m.row >= r.row && m.row < r.row + r.rows;
        if (!ruby)
            continue;
        const QRectF cell = grid.cellRect(m.column, m.row);
        const qreal r = grid.cell * 0.05;
        m.box = isLineMark(m.style)
                    ? QRectF(cell.left() + grid.cell * 0.01, cell.top(), 2 * r, cell.height())
                    : QRectF(cell.left() + grid.cell * 0.01, cell.center().y() - r, 2 * r, 2 * r);
    }
}
