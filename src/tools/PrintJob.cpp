#include "tools/PrintJob.h"

#include "core/Messages.h"
#include "platform/AtomicWrite.h"
#include "platform/PlatformError.h"
#include "platform/RichEdit.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryFile>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace {
// Short enough that typing and "中止" feel immediate, long enough to cost little overall.
constexpr int StepMs = 20;
} // namespace

PrintJob::PrintJob(const RichEdit& editor, const QPrinter& printer, Destination destination,
                   QObject* parent)
    : QObject(parent), m_editor(&editor), m_destination(std::move(destination)),
      m_font(editor.font()), m_color(editor.palette().color(QPalette::Text)),
      m_tabStop(editor.tabStopDistance() * printer.resolution() / editor.logicalDpiX()),
      m_geometry{printer.width(), printer.height()}, m_cursor(m_geometry)
{
    setUp(printer);
    // The editor may swap its document; its own signal follows every one.
    connect(&editor, &QPlainTextEdit::textChanged, this, [this] { m_linesChanged = true; });
}

PrintJob::PrintJob(std::shared_ptr<PageSource> pages, const QPrinter& printer,
                   Destination destination, QObject* parent)
    : QObject(parent), m_pages(std::move(pages)), m_destination(std::move(destination)),
      m_geometry{printer.width(), printer.height()}, m_cursor(m_geometry)
{
    setUp(printer);
}

void PrintJob::setUp(const QPrinter& printer)
{
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        m_firstPage = printer.fromPage() - 1;
        m_lastPage = std::max(printer.fromPage(), printer.toPage()) - 1;
    } else {
        m_lastPage = INT_MAX;
    }

    // A file destination spools beside its file, so the finished job replaces it in one step.
    const QString folder = m_destination.pdfFile.isEmpty()
                               ? QDir::tempPath()
                               : QFileInfo(m_destination.pdfFile).absolutePath();
    m_spool = std::make_unique<QTemporaryFile>(folder + QStringLiteral("/.korvan-print-XXXXXX"));
    m_writer = std::make_unique<QPdfWriter>(m_spool.get());
    m_writer->setResolution(printer.resolution());
    m_writer->setPageLayout(printer.pageLayout());
    // What a PDF viewer shows as the document and the program that made it.
    m_writer->setTitle(printer.docName());
    m_writer->setCreator(QStringLiteral("Korvan"));
    m_lineHeight = QFontMetrics(m_font, m_writer.get()).height();
    m_ascent = QFontMetricsF(m_font, m_writer.get()).ascent();

    m_steps.setSingleShot(true);
    m_steps.setInterval(0);
    connect(&m_steps, &QTimer::timeout, this, &PrintJob::step);
}

PrintJob::~PrintJob()
{
    m_steps.stop();
    if (m_painter.isActive())
        m_painter.end();
}

void PrintJob::start()
{
    if (!m_spool->open())
        throw PlatformError(Messages::cannotWrite(m_spool->fileTemplate()));
    m_running = true;
    m_steps.start();
}

void PrintJob::abort()
{
    if (m_running)
        end({});
}

// Lines not reached yet count one per text line: exact without word wrap, and with it until
// the job gets there.
int PrintJob::pageCount() const
{
    if (m_pages)
        return std::max(0, std::min(m_pages->pageCount() - 1, m_lastPage) - m_firstPage + 1);
    const qsizetype remaining =
        m_editor ? std::max(0, m_editor->logicalLineCount() - m_textLine) : 0;
    const qsizetype lines = m_rendered + (m_pending.size() - m_taken) + remaining;
    const int pages = pageCountFor(lines, m_lineHeight, m_geometry);
    return std::max(0, std::min(pages - 1, m_lastPage) - m_firstPage + 1);
}

int PrintJob::currentPage() const
{
    return std::clamp(m_page - m_firstPage + 1, 0, pageCount());
}

// The next line of the line list, read when it is reached: an edit made meanwhile is printed
// from the line the job is in onwards.
bool PrintJob::nextLine(QString& line)
{
    if (!m_editor)
        return false;
    if (m_linesChanged) {
        m_linesChanged = false;
        if (m_textLine > 0)
            m_pending = m_editor->lines(m_textLine - 1, 1);
    }
    while (m_taken >= m_pending.size()) {
        if (m_textLine >= m_editor->logicalLineCount())
            return false;
        m_pending = m_editor->lines(m_textLine++, 1);
        m_taken = 0;
    }
    line = m_pending.at(m_taken++);
    ++m_rendered;
    return true;
}

// One step announces the page it renders, renders until its time is up or a line lands on the
// next page, then lets events through.
void PrintJob::step()
{
    if (!m_running)
        return;
    QElapsedTimer elapsed;
    elapsed.start();
    try {
        if (m_pages) {
            stepPages();
            return;
        }
        if (m_page != m_reportedPage && inRange(m_page)) {
            m_reportedPage = m_page;
            Q_EMIT progressed(currentPage(), pageCount());
            if (!m_running) // aborted meanwhile
                return;
        }
        const int page = m_page;
        QString line;
        do {
            if (m_page > m_lastPage || !nextLine(line)) {
                finish();
                return;
            }
            renderLine(line);
        } while (m_page == page && elapsed.elapsed() < StepMs);
    } catch (const PlatformError& e) {
        end(e.message());
        return;
    } catch (const std::exception& e) {
        end(QString::fromLocal8Bit(e.what()));
        return;
    }
    m_steps.start();
}

// One page per step, announced before it is drawn.
void PrintJob::stepPages()
{
    const int last = std::min(m_pages->pageCount() - 1, m_lastPage);
    if (m_page < m_firstPage)
        m_page = m_firstPage;
    if (m_page > last) {
        finish();
        return;
    }
    m_reportedPage = m_page;
    Q_EMIT progressed(currentPage(), pageCount());
    if (!m_running) // aborted meanwhile
        return;
    const int page = m_page;
    turnTo(page);
    m_pages->paintPage(m_painter, page, QRectF(0, 0, m_writer->width(), m_writer->height()));
    m_page = page + 1;
    m_steps.start();
}

void PrintJob::renderLine(const QString& line)
{
    const PlacedLine placed = m_cursor.place(m_lineHeight);
    turnTo(placed.page);
    if (inRange(placed.page))
        drawLine(placed.x, placed.top, line);
}

// Begins every page up to this one; pages out of the range are laid out but never begun.
void PrintJob::turnTo(int page)
{
    for (int p = m_begun + 1; p <= page; ++p) {
        if (!inRange(p))
            continue;
        if (m_painter.isActive()) {
            m_writer->newPage();
            continue;
        }
        if (!m_painter.begin(m_writer.get()))
            throw PlatformError(Messages::cannotWrite(m_spool->fileName()));
        m_painter.setFont(m_font);
        m_painter.setPen(m_color);
    }
    m_begun = std::max(m_begun, page);
    m_page = page;
}

// Tabs stop where the editor puts them, scaled from the screen to the printer.
void PrintJob::drawLine(int left, int top, const QString& text)
{
    const qreal baseline = top + m_ascent;
    const QFontMetricsF metrics(m_font, m_writer.get());
    const qreal stop = m_tabStop > 0 ? m_tabStop : 8 * metrics.averageCharWidth();
    qreal x = left;
    qsizetype start = 0;
    for (;;) {
        const qsizetype tab = text.indexOf(u'\t', start);
        const QString piece = text.mid(start, tab < 0 ? -1 : tab - start);
        if (!piece.isEmpty())
            m_painter.drawText(QPointF(x, baseline), piece);
        if (tab < 0)
            return;
        x += metrics.horizontalAdvance(piece);
        x = left + (std::floor((x - left) / stop) + 1) * stop;
        start = tab + 1;
    }
}

void PrintJob::finish()
{
    // A document with no lines still prints its one empty page.
    if (!m_painter.isActive() && inRange(0))
        turnTo(0);
    if (!m_painter.isActive()) {
        end({}); // nothing in the range: nothing to hand over
        return;
    }
    m_painter.end();
    m_writer.reset();
    m_spool->flush();
    if (m_spool->error() != QFileDevice::NoError)
        throw PlatformError(Messages::cannotWrite(m_spool->fileName()));
    handOver();
    end({});
}

void PrintJob::handOver()
{
    if (!m_destination.savedFile.isEmpty()) {
        saveCopy();
        return;
    }
    if (m_destination.pdfFile.isEmpty()) {
        PrintSystem::submitPdf(m_destination.printerName, m_spool->fileName(),
                               m_destination.options);
        return;
    }
    const QString target = m_destination.pdfFile;
    m_spool->close();
    if (std::rename(QFile::encodeName(m_spool->fileName()).constData(),
                    QFile::encodeName(target).constData()) != 0)
        throw PlatformError(Messages::cannotWrite(target));
    m_spool->setAutoRemove(false);
}

// The spool is copied into place through the atomic writer, so an existing file of that name
// keeps its links and permissions and is never left half-written.
void PrintJob::saveCopy()
{
    const QString target = m_destination.savedFile;
    if (!m_spool->seek(0))
        throw PlatformError(Messages::cannotWrite(target));
    const bool written = writeFileAtomically(target, [this](QFileDevice& file) {
        QByteArray chunk;
        while (!(chunk = m_spool->read(1 << 20)).isEmpty())
            if (file.write(chunk) != chunk.size())
                return false;
        return m_spool->error() == QFileDevice::NoError;
    });
    if (!written)
        throw PlatformError(Messages::cannotWrite(target));
}

void PrintJob::end(const QString& error)
{
    m_steps.stop();
    m_running = false;
    if (m_painter.isActive())
        m_painter.end();
    m_writer.reset();
    m_spool.reset(); // removes what is left of the spool
    Q_EMIT ended(error);
}
