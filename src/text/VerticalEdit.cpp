/*
 * Paints one manuscript sheet at a time and turns mouse, wheel and input-method events into caret
 * moves and edits. Positions come in two kinds: text positions, which the EditableText uses, and
 * lines positions, which the sheets use and which also count the composition's characters; lines()
 * and textOf() convert between them. An edit goes into m_text, whose changed callback tells
 * m_sheets where the layout went stale. afterEdit() then picks the caret's sheet, restarts the
 * blink and informs the input method and accessibility. Counting the sheets runs apart from this,
 * in steps on a timer.
 */
#include "text/VerticalEdit.h"

#include "text/VerticalEditAccessible.h"
#include "text/VerticalText.h"

#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <QTextBoundaryFinder>
#include <QTextCharFormat>
#include <algorithm>
#include <cmath>

namespace {

// A plain grid and characters set upright, for a view that was given no drawing of its own.
VerticalEdit::Drawing plainDrawing()
{
    // The cell's side must fit both ways: each column takes 1.4 cells (itself and a gap of 0.4)
    // and one more cell is left for margins. The floor of 1 keeps the side positive in a tiny
    // area.
    auto grid = [](const QRectF& area) {
        const qreal cell = std::max<qreal>(
            1, std::min(area.width() / (manuscript::Columns * 1.4 + 1),
                        area.height() / (manuscript::Rows + 1)));
        return cell;
    };
    // Columns run from right to left. With a cell of 20 and the area's right edge at 500, column 0
    // spans 462 to 482 and column 1 spans 434 to 454.
    auto cellRect = [grid](const QRectF& area, int column, int row) {
        const qreal cell = grid(area);
        const qreal right = area.right() - cell / 2 - column * cell * 1.4 - cell * 0.4;
        return QRectF(right - cell, area.top() + row * cell, cell, cell);
    };
    // std::function needs a closure that can be copied, which a unique_ptr alone would prevent.
    // Behind the shared_ptr, copies of the drawing share one cached font, and the const call
    // operator can still replace it.
    auto font = std::make_shared<std::unique_ptr<VerticalText>>();
    auto paint = [grid, cellRect, font](QPainter& p, const QRectF& area, const ManuscriptPage* page,
                                        int, int) {
        const qreal cell = grid(area);
        // A font is made only when the wanted size has moved by more than 0.01 pixel, so repaints
        // at one size reuse it.
        if (!*font || std::abs((*font)->pixelSize() - cell * 0.8) > 0.01)
            *font = std::make_unique<VerticalText>(VerticalText::minchoFont(), cell * 0.8);
        p.setPen(QColor(190, 80, 60));
        for (int c = 0; c < manuscript::Columns; ++c)
            for (int r = 0; r < manuscript::Rows; ++r)
                p.drawRect(cellRect(area, c, r));
        // A null page leaves the bare grid; paintEvent() passes null for a sheet without text.
        if (!page)
            return;
        p.setPen(Qt::black);
        for (const ManuscriptCell& c : page->cells) {
            // The em is 0.8 of the cell, so starting 0.1 down leaves the same space above and
            // below the character.
            const QRectF box = cellRect(area, c.column, c.row);
            (*font)->drawUpright(p, QStringView(page->text).mid(c.start, c.length),
                                 QPointF(box.center().x(), box.top() + cell * 0.1));
        }
    };
    return {paint, cellRect};
}

} // namespace

// text must not be null, as it is dereferenced here. m_text is declared before m_sheets and so is
// initialised first; swapping the two declarations would dereference a pointer not yet set.
VerticalEdit::VerticalEdit(std::unique_ptr<EditableText> text, QWidget* parent)
    : QWidget(parent), m_text(std::move(text)), m_sheets(*m_text), m_drawing(plainDrawing())
{
    // A static local is initialised once, so the factory is installed with the first view and not
    // again for later ones.
    static const bool accessible = (QAccessible::installFactory(verticalEditAccessible), true);
    Q_UNUSED(accessible);
    setAttribute(Qt::WA_InputMethodEnabled);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::IBeamCursor);
    m_text->changed = [this](qsizetype position, qsizetype removed, qsizetype added) {
        textChanged(position, removed, added);
    };
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    // The flash time covers a full on and off, so 1000 ms toggles the caret every 500.
    m_blink.setInterval(flash > 0 ? flash / 2 : 500);
    connect(&m_blink, &QTimer::timeout, this, [this] {
        m_caretOn = !m_caretOn;
        // Only the caret's surroundings are repainted; the margin of 4 takes in the 2 pixels by
        // which paintEvent() widens the bar on each side.
        update(caretRect().adjusted(-4, -4, 4, 4).toAlignedRect());
    });
    // The count is read a step at a time between events, after the sheet on screen.
    m_count.setInterval(0);
    connect(&m_count, &QTimer::timeout, this, &VerticalEdit::countOn);
    m_sheet = m_sheets.sheetOf(lines(m_text->position()));
}

VerticalEdit::~VerticalEdit()
{
    // The callback captures this, so it is cleared before the members are torn down.
    m_text->changed = nullptr;
}

void VerticalEdit::setDrawing(Drawing drawing)
{
    m_drawing = std::move(drawing);
    update();
}

qsizetype VerticalEdit::lines(qsizetype textPosition) const
{
    return m_sheets.lines().toLines(textPosition);
}

qsizetype VerticalEdit::textOf(qsizetype linesPosition) const
{
    return m_sheets.lines().toText(linesPosition);
}

// While the count is incomplete the sheet on screen still has to be included: a last count of 3
// with index 5 shown gives 6.
int VerticalEdit::sheetCount() const
{
    return m_sheets.complete() ? m_sheets.count() : std::max(m_sheets.lastCount(), m_sheet + 1);
}

// Each tick asks for a step of 2^18 = 262144, which leaves the event loop free between steps. A
// true result stops the timer until an edit or a show event starts it again.
void VerticalEdit::countOn()
{
    if (m_sheets.readMore(qsizetype(1) << 18))
        m_count.stop();
    announce();
}

void VerticalEdit::announce()
{
    // The count goes out as 0 until it is complete, so a listener can tell a partial count from a
    // final one.
    const int count = m_sheets.complete() ? m_sheets.count() : 0;
    if (count != m_shownCount || m_sheet != m_shownSheet) {
        // The pair is stored before the signal, so a slot that calls back for the same sheet does
        // not signal again. Both start at -1, which makes the first call emit.
        m_shownCount = count;
        m_shownSheet = m_sheet;
        Q_EMIT sheetShown(m_sheet, count);
        update();
    }
}

// The caret stays where it is, so caretRect() is empty while another sheet is shown. The index is
// clamped to the sheets known so far, and to 0 when there are none.
void VerticalEdit::showSheet(int index)
{
    m_sheet = std::clamp(index, 0, std::max(0, sheetCount() - 1));
    announce();
    update();
}

void VerticalEdit::textChanged(qsizetype position, qsizetype, qsizetype)
{
    // Cheap until something is drawn or asked: a closed window reads nothing.
    m_sheets.edited(position);
    // A hidden view starts no counting; showEvent() starts it when the view appears.
    if (isVisible()) {
        m_count.start();
        update();
    }
}

void VerticalEdit::showEvent(QShowEvent* event)
{
    m_count.start();
    QWidget::showEvent(event);
}

void VerticalEdit::afterEdit()
{
    // The sheet is set before the rest: announce() reports it, and the input method may ask for
    // caretRect(), which is empty for a caret off the shown sheet.
    m_sheet = m_sheets.sheetOf(lines(m_text->position()));
    restartBlink();
    announce();
    update();
    QGuiApplication::inputMethod()->update(Qt::ImQueryInput);
    if (QAccessible::isActive()) {
        QAccessibleTextCursorEvent moved(this, int(m_text->position()));
        QAccessible::updateAccessibility(&moved);
    }
}

// Passing the position as caret and anchor alike drops the selection; extending hands the old
// anchor back unchanged.
void VerticalEdit::moveCaret(qsizetype position, bool extend)
{
    m_text->setCursor(position, extend ? m_text->anchor() : position);
    afterEdit();
}

// Starting a running timer begins its interval anew, so the caret stays visible while keys follow
// each other quickly.
void VerticalEdit::restartBlink()
{
    m_caretOn = true;
    if (hasFocus())
        m_blink.start();
}

void VerticalEdit::focusInEvent(QFocusEvent* event)
{
    restartBlink();
    update();
    QWidget::focusInEvent(event);
}

void VerticalEdit::focusOutEvent(QFocusEvent* event)
{
    // The timer may stop with the caret on or off, as paintEvent() draws it only with the focus
    // and restartBlink() turns it on again.
    m_blink.stop();
    update();
    QWidget::focusOutEvent(event);
}

QRectF VerticalEdit::area() const
{
    return QRectF(rect()).adjusted(8, 8, -8, -8);
}

// A drawing knows whole rows only, so the fraction is added as a shift: row 2.5 with cells 20 high
// is row 2 moved down by 10. Floor, unlike a cast, also keeps the fraction positive for negative
// rows.
QRectF VerticalEdit::cellRect(int column, qreal row) const
{
    const int whole = int(std::floor(row));
    const QRectF box = m_drawing.cellRect(area(), column, whole);
    return box.translated(0, (row - whole) * box.height());
}

QRectF VerticalEdit::caretRect() const
{
    // Asking for a sheet may lay out more text, so these calls are not const even though the
    // document stays as it is.
    auto& sheets = const_cast<VerticalSheets&>(m_sheets);
    qsizetype at = lines(m_text->position());
    // While composing, the caret stands inside the composition: inserted at 40 with its cursor at
    // 2, it is at 42. The clamp keeps a cursor outside the composition's length within it.
    if (!m_preedit.isEmpty())
        at = m_sheets.lines().insertAt() + std::clamp<qsizetype>(m_preeditCursor, 0, m_preedit.size());
    if (sheets.sheetOf(at) != m_sheet)
        return {};
    const EditSheet::Slot slot = sheets.sheet(m_sheet).slotOf(at);
    const QRectF box = cellRect(slot.column, slot.row);
    // In vertical text the caret is a bar across the cell's top: 3 high for a cell of 42, and
    // never under 2.
    return QRectF(box.left(), box.top(), box.width(), std::max<qreal>(2, box.height() / 14));
}

QRectF VerticalEdit::compositionRect() const
{
    if (m_preedit.isEmpty())
        return {};
    auto& sheets = const_cast<VerticalSheets&>(m_sheets);
    const EditSheet& s = sheets.sheet(m_sheet);
    const qsizetype from = m_sheets.lines().insertAt(), to = from + m_preedit.size();
    // The cells' rectangles are united, so a composition that wraps covers both columns. Cells on
    // other sheets are not counted, and the result is empty if none lies here.
    QRectF r;
    for (const ManuscriptCell& cell : s.page.cells) {
        const qsizetype at = s.source[cell.start];
        if (at >= from && at < to)
            r |= cellRect(cell.column, cell.row);
    }
    return r;
}

void VerticalEdit::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(252, 250, 244));
    if (m_sheets.complete() && m_sheet >= m_sheets.count()) // the text got shorter elsewhere
        m_sheet = m_sheets.count() - 1;
    const EditSheet& s = m_sheets.sheet(m_sheet);
    const bool hasPage = !s.page.text.isEmpty();
    const int count = m_sheets.complete() ? m_sheets.count() : m_sheets.lastCount();
    m_drawing.paint(p, area(), hasPage ? &s.page : nullptr, m_sheet + 1, count);

    // The selection over the cells it covers, the composition's clause formats beside them.
    const qsizetype selFrom = lines(std::min(m_text->position(), m_text->anchor()));
    const qsizetype selTo = lines(std::max(m_text->position(), m_text->anchor()));
    const qsizetype preFrom = m_sheets.lines().insertAt(), preTo = preFrom + m_preedit.size();
    QColor highlight = palette().color(hasFocus() ? QPalette::Active : QPalette::Inactive,
                                       QPalette::Highlight);
    // The highlight is painted after the characters, so it has to be translucent to leave them
    // readable.
    highlight.setAlpha(110);
    for (const ManuscriptCell& cell : s.page.cells) {
        // A cell's start indexes the page's own text; source turns it into a lines position, which
        // can be compared with the ranges above.
        const qsizetype at = s.source[cell.start];
        const QRectF box = cellRect(cell.column, cell.row);
        if (!m_preedit.isEmpty() && at >= preFrom && at < preTo) {
            // Attributes count from the composition's start, so k does too: start 3 and length 2
            // cover k = 3 and 4.
            const int k = int(at - preFrom);
            bool strong = false;
            for (const auto& a : m_preeditAttributes) {
                if (a.type != QInputMethodEvent::TextFormat || k < a.start || k >= a.start + a.length)
                    continue;
                const QTextCharFormat f = qvariant_cast<QTextFormat>(a.value).toCharFormat();
                strong |= f.background().style() != Qt::NoBrush ||
                          f.fontWeight() > QFont::Normal ||
                          f.underlineStyle() == QTextCharFormat::WaveUnderline;
                if (f.background().style() != Qt::NoBrush) {
                    QColor back = f.background().color();
                    // This fill also lies over the drawn character, hence the cap on its alpha.
                    back.setAlpha(std::min(back.alpha(), 110));
                    p.fillRect(box, back);
                }
            }
            // The side line stands left of the column, as an underline turned with it.
            const qreal w = strong ? 3 : 1.5;
            p.fillRect(QRectF(box.left() - w - 1, box.top() + 1, w, box.height() - 2), Qt::black);
        } else if (at >= selFrom && at < selTo) {
            p.fillRect(box, highlight);
        }
    }
    if (hasFocus() && m_caretOn) {
        const QRectF caret = caretRect();
        if (!caret.isEmpty())
            p.fillRect(caret.adjusted(-2, -1, 2, 0), palette().color(QPalette::Text));
    }
}

// The column whose centre is nearest wins, so a point in a gap or beside the sheet still gives a
// position.
qsizetype VerticalEdit::positionAt(QPointF point)
{
    const EditSheet& s = m_sheets.sheet(m_sheet);
    const QRectF a = area();
    // The sheet's last column may lie past the grid's, and it must be reachable too.
    const int columns = std::max(manuscript::Columns, s.lastColumn() + 1);
    int column = 0;
    qreal best = -1;
    for (int c = 0; c < columns; ++c) {
        const qreal d = std::abs(m_drawing.cellRect(a, c, 0).center().x() - point.x());
        if (best < 0 || d < best) {
            best = d;
            column = c;
        }
    }
    const QRectF top = m_drawing.cellRect(a, column, 0);
    // The row keeps its fraction: 50 below the top with cells 20 high gives 2.5. A point above the
    // sheet gives a negative row.
    const qreal row = (point.y() - top.top()) / std::max<qreal>(1, top.height());
    return textOf(s.positionAt(column, row - 0.0));
}

void VerticalEdit::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    // The commit must come before positionAt(), since it can change the text and layout the point
    // is measured against.
    QGuiApplication::inputMethod()->commit(); // a click ends the composition
    m_goalRow = -1;
    moveCaret(positionAt(event->position()), event->modifiers() & Qt::ShiftModifier);
}

void VerticalEdit::mouseMoveEvent(QMouseEvent* event)
{
    // Dragging extends from the anchor that the press has set.
    if (event->buttons() & Qt::LeftButton)
        moveCaret(positionAt(event->position()), true);
}

void VerticalEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const qsizetype at = positionAt(event->position());
    const int block = m_text->blockAt(at);
    const qsizetype start = m_text->blockPosition(block);
    const QString line = m_text->blockText(block);
    if (line.isEmpty())
        return;
    // Japanese words as ICU finds them (a run of kanji, of kana, of Latin letters).
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, line);
    // A click at the line's end takes its last character. Searching back from k + 1 finds the
    // word's own start even when k is its first character: in "abc de", k = 4 gives 4 to 6, while
    // searching back from 4 would give 3.
    const qsizetype k = std::clamp<qsizetype>(at - start, 0, line.size() - 1);
    words.setPosition(k + 1);
    qsizetype from = words.toPreviousBoundary();
    words.setPosition(k);
    qsizetype to = words.toNextBoundary();
    if (from < 0 || from > k)
        from = k;
    if (to < 0)
        to = line.size();
    // The caret goes to the word's end and the anchor to its start, so extending afterwards grows
    // the selection forwards.
    m_text->setCursor(start + to, start + from);
    afterEdit();
}

void VerticalEdit::wheelEvent(QWheelEvent* event)
{
    // A delta of 120 turns one sheet and 240 two; turning the wheel up goes back.
    const int steps = event->angleDelta().y() / 120;
    if (steps != 0)
        showSheet(m_sheet - steps);
    event->accept();
}

void VerticalEdit::inputMethodEvent(QInputMethodEvent* event)
{
    m_editing = true;
    const bool hadComposition = !m_preedit.isEmpty();
    // The old composition leaves the layout first, so the edits below work on the text alone.
    if (!m_preedit.isEmpty())
        m_sheets.setComposition(m_text->position(), QString());
    const bool composing = !event->preeditString().isEmpty();
    if (m_text->writable()) {
        if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
            if (event->replacementLength() > 0) {
                // The replacement start is relative to the caret: with the caret at 10, start -3
                // and length 3 select 7 to 10 for the insert that follows.
                const qsizetype at = m_text->position() + event->replacementStart();
                m_text->setCursor(at + event->replacementLength(), at);
            }
            m_text->insert(event->commitString());
        } else if (composing && !hadComposition && m_text->position() != m_text->anchor()) {
            m_text->remove(true); // the selection gives way to the composition
        }
        m_preedit = event->preeditString();
    } else {
        m_preedit.clear();
    }
    m_preeditAttributes = event->attributes();
    // The cursor stands at the composition's end unless a Cursor attribute says otherwise.
    m_preeditCursor = int(m_preedit.size());
    for (const auto& a : m_preeditAttributes)
        if (a.type == QInputMethodEvent::Cursor)
            m_preeditCursor = a.start;
    // This comes after the commit, because the new composition belongs at the caret the commit has
    // left.
    m_sheets.setComposition(m_text->position(), m_preedit);
    m_editing = false;
    afterEdit();
    event->accept();
}

QVariant VerticalEdit::inputMethodQuery(Qt::InputMethodQuery query) const
{
    // The input method sees one block as its surrounding text, so positions count from the block's
    // start: a caret at 25 in a block starting at 20 is reported as 5.
    const qsizetype caret = m_text->position();
    const int block = m_text->blockAt(caret);
    const qsizetype start = m_text->blockPosition(block);
    switch (query) {
    case Qt::ImEnabled:
        return m_text->writable();
    case Qt::ImCursorRectangle:
    case Qt::ImAnchorRectangle: {
        // The composition's whole extent: an input method puts its candidates beside the
        // rectangle (below its left edge), which then never covers what is being composed.
        // The composition's own caret is no guide (some send it as -1, which arrives as 0).
        const QRectF r = !m_preedit.isEmpty() ? compositionRect() : QRectF();
        if (!r.isEmpty())
            return r.toAlignedRect();
        const QRectF c = caretRect();
        // A square of the cell's width is reported, not the thin bar that is drawn.
        return c.isEmpty() ? QRect() : QRectF(c.left(), c.top(), c.width(), c.width()).toAlignedRect();
    }
    case Qt::ImFont: {
        QFont f = VerticalText::minchoFont();
        f.setPixelSize(std::max(8, int(m_drawing.cellRect(area(), 0, 0).height() * 0.8)));
        return f;
    }
    case Qt::ImCursorPosition:
        return int(caret - start);
    case Qt::ImAnchorPosition:
        // An anchor in another block is pulled to the nearer end of this one, to stay within the
        // surrounding text.
        return int(std::clamp<qsizetype>(m_text->anchor() - start, 0,
                                         m_text->blockText(block).size()));
    case Qt::ImAbsolutePosition:
        return qlonglong(caret);
    case Qt::ImSurroundingText:
        return m_text->blockText(block);
    case Qt::ImCurrentSelection:
        return m_text->selectedText();
    case Qt::ImTextBeforeCursor:
        return m_text->blockText(block).left(caret - start);
    case Qt::ImTextAfterCursor:
        return m_text->blockText(block).mid(caret - start);
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    case Qt::ImMaximumTextLength:
        return QVariant();
    case Qt::ImReadOnly:
        return !m_text->writable();
    default:
        return QWidget::inputMethodQuery(query);
    }
}

bool VerticalEdit::event(QEvent* event)
{
    // Tab and Backtab are text here, not a move of the focus.
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Tab with Ctrl, Alt or Meta still goes to the base class.
        if (key->key() == Qt::Key_Tab && !(key->modifiers() & ~Qt::ShiftModifier)) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(event);
}
