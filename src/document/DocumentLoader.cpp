#include "document/DocumentLoader.h"

#include "document/DocumentFile.h"
#include "platform/PlatformError.h"
#include "platform/RichEdit.h"
#include "platform/RtfReader.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

using Kind = DocumentPiece::Kind;

namespace {

DocumentPiece makePiece(Kind kind, QString text = {}, qsizetype invalidBytes = 0, int percent = 0)
{
    DocumentPiece piece;
    piece.kind = kind;
    piece.text = std::move(text);
    piece.invalidBytes = invalidBytes;
    piece.percent = percent;
    return piece;
}

} // namespace

DocumentLoader::DocumentLoader(RichEdit& edit, QObject* parent) : QObject(parent), m_edit(edit)
{
    // One piece per pass of the event loop: painting and input get their turn in between.
    m_step.setInterval(0);
    connect(&m_step, &QTimer::timeout, this, [this] { step(); });
}

DocumentLoader::~DocumentLoader()
{
    stopWorker();
}

bool DocumentLoader::loadsInSteps(const QString& path) const
{
    const QFileInfo info(path);
    return info.isFile() && info.size() >= m_threshold;
}

void DocumentLoader::start(const QString& path)
{
    if (isLoading())
        return;
    ++m_generation;
    m_path = path;
    m_invalidBytes = 0;
    m_pending.clear();
    m_cancelled = false;
    m_edit.beginLoading();
    Q_EMIT progressed(0);
    const qint64 pieceBytes = m_pieceBytes;
    const int generation = m_generation;
    m_thread.reset(QThread::create(
        [this, path, pieceBytes, generation] { work(path, pieceBytes, generation); }));
    m_thread->start();
}

void DocumentLoader::cancel()
{
    if (!isLoading())
        return;
    stopWorker();
    m_pending.clear();
    m_step.stop();
    // Before the first piece the editor still holds the previous document, whole.
    if (!m_edit.loadReplacedText())
        m_edit.endLoading(false);
}

// On the worker thread: touches nothing but the file, its own data and m_cancelled.
void DocumentLoader::work(const QString& path, qint64 pieceBytes, int generation)
{
    // An exception cannot cross to the GUI thread: it goes over as a piece.
    try {
        const QByteArray bytes = readDocumentBytes(path, &m_cancelled);
        if (m_cancelled)
            return;
        if (bytes.startsWith("{\\rtf")) {
            if (std::optional<RtfDocument> rtf = readRtf(bytes)) {
                DocumentPiece piece = makePiece(Kind::Rtf, {}, 0, 100);
                piece.rtf = std::make_shared<const RtfDocument>(std::move(*rtf));
                send(generation, std::move(piece));
                send(generation, makePiece(Kind::End));
                return;
            }
        }
        const qsizetype total = bytes.size();
        qsizetype from = 0;
        do {
            if (m_cancelled)
                return;
            const qsizetype to = documentPieceEnd(bytes, from, pieceBytes);
            DecodedText decoded = decodeDocumentText(QByteArrayView(bytes).sliced(from, to - from));
            send(generation, makePiece(Kind::Text, std::move(decoded.text), decoded.invalidBytes,
                                       total > 0 ? int(to * 100 / total) : 100));
            from = to;
        } while (from < total);
        send(generation, makePiece(Kind::End));
    } catch (const PlatformError& e) {
        send(generation, makePiece(Kind::Failed, e.message()));
    } catch (const std::exception& e) {
        send(generation, makePiece(Kind::Failed, QString::fromLocal8Bit(e.what())));
    }
}

void DocumentLoader::send(int generation, DocumentPiece piece)
{
    QMetaObject::invokeMethod(
        this, [this, generation, piece] { receive(generation, piece); }, Qt::QueuedConnection);
}

void DocumentLoader::receive(int generation, DocumentPiece piece)
{
    if (generation != m_generation || !isLoading())
        return;
    m_pending.push_back(std::move(piece));
    if (!m_step.isActive())
        m_step.start();
}

void DocumentLoader::step()
{
    // Pieces go in until a slice of time is used up, then painting and input get their turn;
    // the first piece goes alone, so the first lines show at once.
    QElapsedTimer slice;
    slice.start();
    int percent = -1;
    do {
        if (m_pending.empty()) {
            m_step.stop();
            break;
        }
        DocumentPiece piece = std::move(m_pending.front());
        m_pending.pop_front();
        const bool first = !m_edit.loadReplacedText();
        switch (piece.kind) {
        case Kind::Text:
            m_edit.appendLoaded(piece.text);
            m_invalidBytes += piece.invalidBytes;
            percent = piece.percent;
            if (first)
                return finishStep(percent);
            break;
        case Kind::Rtf:
            loadRtf(m_edit, *piece.rtf);
            m_invalidBytes = piece.rtf->invalidBytes;
            percent = piece.percent;
            break;
        case Kind::Failed:
        case Kind::End:
            stopWorker();
            m_pending.clear();
            m_step.stop();
            m_edit.endLoading(piece.kind == Kind::End);
            finishStep(percent);
            if (piece.kind == Kind::End)
                Q_EMIT loaded(m_path, m_invalidBytes);
            else
                Q_EMIT failed(piece.text);
            return;
        }
    } while (slice.elapsed() < SliceMs);
    finishStep(percent);
}

void DocumentLoader::finishStep(int percent)
{
    if (percent >= 0)
        Q_EMIT progressed(percent);
}

void DocumentLoader::stopWorker()
{
    if (!m_thread)
        return;
    m_cancelled = true;
    m_thread->wait();
    m_thread.reset();
}
