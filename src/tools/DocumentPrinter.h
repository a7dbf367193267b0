#pragma once

#include "tools/PageLayout.h"

#include <QColor>
#include <QFont>
#include <QStringList>
#include <functional>
#include <vector>

class QFontMetricsF;
class QPainter;
class QPrinter;
class RichEdit;

// One print job of the text editor's line list, in the editor's font and text colour.
//
// layOut() measures and places the lines, letting pending events through between them; the
// document may change meanwhile and the loop goes on with its current lines. paint() then
// sends the pages to the printer in one go.
class DocumentPrinter
{
public:
    DocumentPrinter(QPrinter& printer, const RichEdit& editor);

    // False when aborted() became true while laying out.
    bool layOut(const std::function<bool()>& aborted);
    // Throws PlatformError when the printer cannot take the job.
    void paint();

    const PageGeometry& geometry() const { return m_geometry; }
    int pageCount() const { return m_pageCount; }

private:
    void drawLine(QPainter& painter, const QFontMetricsF& metrics, int left, qreal baseline,
                  const QString& text) const;

    QPrinter& m_printer;
    const RichEdit& m_editor;
    QFont m_font;
    QColor m_color;
    PageGeometry m_geometry;
    qreal m_tabStop;
    QStringList m_lines;
    std::vector<PlacedLine> m_placed;
    QStringList m_placedText; // the text of each placed line
    int m_pageCount = 1;
};
