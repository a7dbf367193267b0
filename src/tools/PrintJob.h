#pragma once

#include "platform/PrintSystem.h"
#include "tools/PageLayout.h"
#include "tools/PageSource.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPainter>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <memory>

class QPdfWriter;
class QPrinter;
class QTemporaryFile;
class RichEdit;

// One print job of the text editor's line list, in the editor's font and text colour.
//
// The pages are rendered into a PDF spool file in short steps run from the event loop, so the
// program stays usable and "中止" is taken at once. Only the finished file is handed over, to
// the print system or to a PDF file standing in for a printer: an aborted job leaves nothing
// anywhere. Each line is read when it is reached, so edits made meanwhile are printed.
class PrintJob : public QObject
{
    Q_OBJECT
public:
    struct Destination
    {
        QString printerName;          // a queue of the print system, or
        QString pdfFile;              // a file that takes the finished PDF instead, or
        QString savedFile;            // a document saved as PDF, written atomically
        PrintSystem::Options options; // for the queue
    };

    // Takes the geometry, resolution and page range from printer, which may change afterwards.
    PrintJob(const RichEdit& editor, const QPrinter& printer, Destination destination,
             QObject* parent = nullptr);
    // A job of ready-made pages, drawn one per step.
    PrintJob(std::shared_ptr<PageSource> pages, const QPrinter& printer, Destination destination,
             QObject* parent = nullptr);
    ~PrintJob() override;

    void start();
    // Stops quietly: the spool file goes, nothing is handed over.
    void abort();
    bool running() const { return m_running; }

    // Pages to print, and how many of them are rendered or being rendered.
    int pageCount() const;
    int currentPage() const;
    const PageGeometry& geometry() const { return m_geometry; }

Q_SIGNALS:
    void progressed(int page, int pageCount);
    // Once, when the job ends: an empty message when it was handed over or aborted.
    void ended(const QString& error);

private:
    void setUp(const QPrinter& printer);
    void step();
    void stepPages();
    bool nextLine(QString& line);
    void renderLine(const QString& line);
    void turnTo(int page);
    void finish();
    void handOver();
    void saveCopy();
    void end(const QString& error);
    bool inRange(int page) const { return page >= m_firstPage && page <= m_lastPage; }
    void drawLine(int left, int top, const QString& text);

    QPointer<const RichEdit> m_editor;
    std::shared_ptr<PageSource> m_pages;
    Destination m_destination;
    QFont m_font;
    QColor m_color;
    qreal m_tabStop = 0;
    PageGeometry m_geometry;
    int m_firstPage = 0; // 0-based, inclusive
    int m_lastPage = 0;

    std::unique_ptr<QTemporaryFile> m_spool;
    std::unique_ptr<QPdfWriter> m_writer;
    QPainter m_painter;
    int m_lineHeight = 0;
    qreal m_ascent = 0;
    PageCursor m_cursor;
    int m_page = 0;        // the page lines are placed on
    int m_begun = -1;      // pages up to this one are begun (or skipped)
    int m_textLine = 0;    // the next text line to read
    QStringList m_pending; // the lines of the text line read last
    qsizetype m_taken = 0; // of which rendered
    qsizetype m_rendered = 0;
    bool m_linesChanged = false;
    int m_reportedPage = -1;
    QTimer m_steps;
    bool m_running = false;
};
