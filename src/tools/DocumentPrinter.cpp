/*
 * Prints the editor's lines in two passes: the first gives each line a page and a position, the
 * second draws them. layOut() fills m_placed and m_placedText side by side, so entry i of one
 * belongs to entry i of the other, and paint() reads just these two and no longer the editor.
 * layOut() therefore has to finish before paint() is called. Positions are in the printer's
 * pixels, because both passes measure the font against the printer.
 */
#include "tools/DocumentPrinter.h"

#include "core/Messages.h"
#include "platform/PlatformError.h"
#include "platform/RichEdit.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>
#include <cmath>

namespace {
// Often enough for "中止" to feel immediate, rarely enough to cost nothing on long documents.
constexpr int EventSliceMs = 15;
} // namespace

// Font and colour are copied here, so a later change in the editor does not reach this job. The
// tab distance is scaled by resolution: 40 pixels at 96 dpi become 250 at 600 dpi.
DocumentPrinter::DocumentPrinter(QPrinter& printer, const RichEdit& editor)
    : m_printer(printer), m_editor(editor), m_font(editor.font()),
      m_color(editor.palette().color(QPalette::Text)), m_geometry{printer.width(),
                                                                  printer.height()},
      m_tabStop(editor.tabStopDistance() * printer.logicalDpiX() / editor.logicalDpiX())
{
}

bool DocumentPrinter::layOut(const std::function<bool()>& aborted)
{
    // The line list is taken again only when the document changes, not at every line.
    bool changed = true;
    // The lambda refers to a local variable, so the connection must be cut before this method
    // returns.
    const auto connection = QObject::connect(&m_editor, &QPlainTextEdit::textChanged,
                                             [&changed] { changed = true; });
    const QFontMetrics metrics(m_font, &m_printer);
    PageCursor cursor(m_geometry);
    m_placed.clear();
    m_placedText.clear();
    QElapsedTimer slice;
    slice.start();
    QCoreApplication::processEvents();
    bool stopped = aborted();
    for (qsizetype i = 0; !stopped; ++i) {
        if (changed) {
            m_lines = m_editor.lines();
            changed = false;
        }
        if (i >= m_lines.size())
            break;
        // Text is stored along with its place, so lines already placed keep their wording if the
        // document is edited later in the loop.
        m_placed.push_back(cursor.place(metrics.height()));
        m_placedText.append(m_lines.at(i));
        if (slice.elapsed() >= EventSliceMs) {
            QCoreApplication::processEvents();
            stopped = aborted();
            slice.restart();
        }
    }
    QObject::disconnect(connection);
    // Catches an abort request that arrived after the last time slice; without it a short document
    // might never notice one.
    if (!stopped) {
        QCoreApplication::processEvents();
        stopped = aborted();
    }
    m_pageCount = cursor.pageCount();
    return !stopped;
}

// Tabs stop where the editor puts them, scaled from the screen to the printer.
void DocumentPrinter::drawLine(QPainter& painter, const QFontMetricsF& metrics, int left,
                               qreal baseline, const QString& text) const
{
    const qreal stop = m_tabStop > 0 ? m_tabStop : 8 * metrics.averageCharWidth();
    qreal x = left;
    qsizetype start = 0;
    for (;;) {
        const qsizetype tab = text.indexOf(u'\t', start);
        const QString piece = text.mid(start, tab < 0 ? -1 : tab - start);
        if (!piece.isEmpty())
            painter.drawText(QPointF(x, baseline), piece);
        if (tab < 0)
            return;
        x += metrics.horizontalAdvance(piece);
        // Goes to the next stop strictly to the right: with stops every 100, an offset of 250
        // moves to 300, and one of exactly 100 moves to 200, so a tab has width even on a stop.
        x = left + (std::floor((x - left) / stop) + 1) * stop;
        start = tab + 1;
    }
}

void DocumentPrinter::paint()
{
    QPainter painter;
    if (!painter.begin(&m_printer)) {
        const QString file = m_printer.outputFileName();
        throw PlatformError(file.isEmpty()
                                ? Messages::NotPrinting
                                : Messages::cannotWrite(file));
    }
    painter.setFont(m_font);
    painter.setPen(m_color);
    const QFontMetricsF metrics(m_font, &m_printer);
    int page = 0;
    for (size_t i = 0; i < m_placed.size(); ++i) {
        const PlacedLine& placed = m_placed[i];
        const QString& text = m_placedText.at(qsizetype(i));
        // Relies on m_placed being in page order, since the printer can only go forward. The first
        // page is already open after begin(), so page 0 needs no newPage().
        for (; page < placed.page; ++page)
            m_printer.newPage();
        // drawText() takes a baseline, while the placed position is the line's top.
        drawLine(painter, metrics, placed.x, placed.top + metrics.ascent(), text);
    }
    painter.end();
}
