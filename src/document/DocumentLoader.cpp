/*
 * Moves a document from a worker thread into the editor as a stream of pieces. begin locks the
 * editor and starts the worker; work sends pieces as queued calls, receive collects them in
 * m_pending, and the step timer empties that queue on the GUI thread. An End or Failed piece leads
 * to finish, which joins the worker, unlocks the editor and only then emits the outcome. A
 * non-null m_thread is what counts as loading. The worker gets copies of its settings and shares
 * only m_cancelled with the GUI thread.
 */
#include "document/DocumentLoader.h"

#include "core/Messages.h"
#include "document/DocumentFile.h"
#include "platform/LargeBuffers.h"
#include "platform/PlatformError.h"
#include "platform/RichEdit.h"
#include "platform/RtfReader.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <optional>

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
    // The worker uses this object and m_cancelled, so it must have ended before the members go.
    stopWorker();
}

bool DocumentLoader::loadsInSteps(const QString& path) const
{
    const QFileInfo info(path);
    // A missing path or a directory never loads in steps, whatever the threshold.
    return info.isFile() && info.size() >= m_threshold;
}

void DocumentLoader::start(const QString& path, std::optional<QByteArray> bytes,
                           ForeignEncoding encoding)
{
    begin(path, std::move(bytes), encoding, false);
}

void DocumentLoader::open(const QString& path)
{
    begin(path, std::nullopt, ForeignEncoding::None, true);
}

void DocumentLoader::startMade(const QString& name, Maker make)
{
    begin(name, std::nullopt, ForeignEncoding::None, false, std::move(make));
}

void DocumentLoader::begin(const QString& path, std::optional<QByteArray> bytes,
                           ForeignEncoding encoding, bool detect, Maker make)
{
    // A start during a load is dropped without any signal; the running load goes on.
    if (isLoading())
        return;
    ++m_generation;
    m_path = path;
    m_encoding = encoding;
    m_invalidBytes = 0;
    m_loadedBytes.clear();
    m_pending.clear();
    m_percent = 0;
    m_percentShown = 0;
    m_progressShown.invalidate();
    // stopWorker leaves this set, so it must be cleared before the new worker first looks at it.
    m_cancelled = false;
    // Stays on for the whole load; stopWorker turns it off after the worker has ended.
    mapGrowingBuffers(true);
    m_edit.beginLoading();
    Q_EMIT progressed(0);
    // Copied on the GUI thread, since setPieceBytes may change the member while the worker runs.
    const qint64 pieceBytes = m_pieceBytes;
    const int generation = m_generation;
    m_thread.reset(QThread::create([this, path, bytes = std::move(bytes), encoding, detect,
                                    pieceBytes, generation, make = std::move(make)] {
        work(path, bytes, encoding, detect, pieceBytes, generation, make);
    }));
    m_thread->start();
}

void DocumentLoader::cancel()
{
    if (!isLoading())
        return;
    // Once this returns nothing more is sent, and pieces still in the event queue are dropped by
    // receive because isLoading is false.
    stopWorker();
    m_pending.clear();
    m_step.stop();
    // Before the first piece the editor still holds the previous document, whole.
    if (!m_edit.loadReplacedText())
        m_edit.endLoading(false);
}

// On the worker thread: touches nothing but the file, its own data and m_cancelled.
void DocumentLoader::work(const QString& path, std::optional<QByteArray> given,
                          ForeignEncoding encoding, bool detect, qint64 pieceBytes, int generation,
                          const Maker& make)
{
    // An exception cannot cross to the GUI thread: it goes over as a piece.
    try {
        if (make) {
            MadeDocument made = make();
            if (m_cancelled)
                return;
            // Made text skips detection and decoding, and its End piece carries no bytes. Made
            // bytes carry on below like those of a file.
            if (made.text)
                return sendText(*made.text, {}, pieceBytes, generation);
            given = std::move(made.bytes);
            encoding = made.encoding;
        }
        const QByteArray bytes = given ? std::move(*given) : readDocumentBytes(path, &m_cancelled);
        given.reset();
        if (m_cancelled)
            return;
        if (detect) {
            const ForeignEncoding found = detectForeignEncoding(bytes);
            if (m_cancelled)
                return;
            if (found != ForeignEncoding::None) {
                DocumentPiece piece = makePiece(Kind::Foreign);
                piece.encoding = found;
                piece.bytes = std::make_shared<const QByteArray>(bytes);
                // The worker ends here. askForeign starts another one on the same bytes with
                // detect off, so the question comes up once per load.
                return send(generation, std::move(piece));
            }
        }
        if (encoding != ForeignEncoding::None) {
            std::optional<QString> text = decodeForeign(encoding, bytes);
            if (!text)
                throw PlatformError(Messages::cannotOpen(path));
            return sendText(*text, bytes, pieceBytes, generation);
        }
        if (bytes.startsWith("{\\rtf")) {
            // Bytes that begin like RTF but give no document fall through and load as CP932 text.
            if (std::optional<RtfDocument> rtf = readRtf(bytes)) {
                DocumentPiece piece = makePiece(Kind::Rtf, {}, 0, 100);
                piece.rtf = std::make_shared<const RtfDocument>(std::move(*rtf));
                send(generation, std::move(piece));
                DocumentPiece end = makePiece(Kind::End);
                end.loaded = bytes;
                send(generation, std::move(end));
                return;
            }
        }
        const qsizetype total = bytes.size();
        qsizetype from = 0;
        // The body runs at least once, so an empty file still sends one empty text piece, at 100
        // percent, before End.
        do {
            if (m_cancelled)
                return;
            // With 300000 bytes and pieces of 131072, a line ending at 131080 closes the first
            // piece, which reports 13108000 / 300000 = 43 percent.
            const qsizetype to = documentPieceEnd(bytes, from, pieceBytes);
            DecodedText decoded = decodeDocumentText(QByteArrayView(bytes).sliced(from, to - from));
            send(generation, makePiece(Kind::Text, std::move(decoded.text), decoded.invalidBytes,
                                       total > 0 ? int(to * 100 / total) : 100));
            from = to;
        } while (from < total);
        DocumentPiece end = makePiece(Kind::End);
        end.loaded = bytes;
        send(generation, std::move(end));
    } catch (const PlatformError& e) {
        send(generation, makePiece(Kind::Failed, e.message()));
    } catch (const std::exception& e) {
        send(generation, makePiece(Kind::Failed, QString::fromLocal8Bit(e.what())));
    }
}

void DocumentLoader::sendText(const QString& text, const QByteArray& bytes, qint64 pieceBytes,
                              int generation)
{
    // Decoded or made whole (UTF-16 and ISO-2022-JP cannot be cut at any byte), handed on in
    // pieces of whole lines as CP932 text is. A piece ends behind an LF, so never inside CR LF.
    const qsizetype total = text.size();
    qsizetype from = 0;
    do {
        if (m_cancelled)
            return;
        // pieceBytes counts UTF-16 units here. The search starts on the last unit of the piece, so
        // a break exactly there ends it: with size 4, "abc\ndef\n" is searched from index 3 and
        // cut at 4. Starting at 4 would take both lines.
        qsizetype to = total;
        if (from + pieceBytes < total) {
            const qsizetype lineEnd =
                text.indexOf(u'\n', from + std::max<qint64>(pieceBytes, 1) - 1);
            to = lineEnd < 0 ? total : lineEnd + 1;
        }
        send(generation, makePiece(Kind::Text, text.mid(from, to - from), 0,
                                   total > 0 ? int(to * 100 / total) : 100));
        from = to;
    } while (from < total);
    DocumentPiece end = makePiece(Kind::End);
    end.loaded = bytes;
    send(generation, std::move(end));
}

void DocumentLoader::send(int generation, DocumentPiece piece)
{
    // Queued to the thread this object lives in, which keeps the pieces in sending order. The
    // copies are cheap, as the bulk data is shared.
    QMetaObject::invokeMethod(
        this, [this, generation, piece] { receive(generation, piece); }, Qt::QueuedConnection);
}

void DocumentLoader::receive(int generation, DocumentPiece piece)
{
    // The number rejects pieces of an older load once a new one runs; isLoading rejects them while
    // none does.
    if (generation != m_generation || !isLoading())
        return;
    m_pending.push_back(std::move(piece));
    if (!m_step.isActive())
        m_step.start();
}

void DocumentLoader::step()
{
    QElapsedTimer slice;
    slice.start();
    if (!m_pending.empty() && m_pending.front().kind == Kind::Text) {
        const bool first = !m_edit.loadReplacedText();
        insertTextPieces(slice);
        showProgress(false);
        if (first)
            return; // painted before anything else goes in
    }
    if (m_pending.empty()) {
        // The timer rests while the worker is behind; receive starts it again with the next piece.
        m_step.stop();
        return;
    }
    switch (m_pending.front().kind) {
    case Kind::Text:
        return; // the slice is used up
    case Kind::Rtf: {
        const DocumentPiece piece = std::move(m_pending.front());
        m_pending.pop_front();
        loadRtf(m_edit, *piece.rtf);
        // Assigned, not added as for text: an RTF document arrives as a single piece.
        m_invalidBytes = piece.rtf->invalidBytes;
        m_percent = piece.percent;
        return showProgress(false);
    }
    case Kind::Foreign: {
        DocumentPiece piece = std::move(m_pending.front());
        m_pending.pop_front();
        // Stopped and popped before asking, because the question's own event loop would otherwise
        // keep running step.
        m_step.stop();
        return askForeign(std::move(piece));
    }
    case Kind::Failed:
    case Kind::End: {
        DocumentPiece piece = std::move(m_pending.front());
        // Left in the queue as an empty shell, since finish clears the queue.
        return finish(std::move(piece));
    }
    }
}

void DocumentLoader::askForeign(DocumentPiece piece)
{
    // The question waits in an event loop of its own; meanwhile the editor stays locked with
    // its old text, and the window may close (cancel).
    const int generation = m_generation;
    const bool inIt = m_askForeign && m_askForeign(m_path, piece.encoding);
    // During the question the load may have been cancelled, or even replaced by a new one; the
    // answer then belongs to nothing.
    if (generation != m_generation || !isLoading())
        return;
    // A QThread must not be destroyed while it runs, and the reset below destroys this one.
    m_thread->wait(); // the worker ended with the question
    m_encoding = inIt ? piece.encoding : ForeignEncoding::None;
    const QString path = m_path;
    const qint64 pieceBytes = m_pieceBytes;
    // m_thread is never null in between, so the load counts as running throughout. The generation
    // stays the same, so receive accepts the new worker's pieces.
    m_thread.reset(QThread::create(
        [this, path, bytes = piece.bytes, encoding = m_encoding, pieceBytes, generation] {
            work(path, *bytes, encoding, false, pieceBytes, generation);
        }));
    m_thread->start();
}

void DocumentLoader::insertTextPieces(const QElapsedTimer& slice)
{
    // The first piece goes alone, so the first lines show at once. Later ones go in as one
    // change: the view then lays out, resizes its scroll bars and repaints once per slice
    // instead of once per piece.
    const bool first = !m_edit.loadReplacedText();
    bool inBlock = false;
    do {
        const DocumentPiece piece = std::move(m_pending.front());
        m_pending.pop_front();
        if (!first && !inBlock) {
            m_edit.beginEditBlock();
            inBlock = true;
        }
        const qint64 before = slice.nsecsElapsed();
        m_edit.appendLoaded(piece.text);
        // Example: 130000 characters in 13 ms give 100 ns each. A next piece of 120000 is then
        // expected to take 12 ms; with 30 ms of the slice gone that makes 42, over the 40 allowed,
        // so it waits for the next pass. The max keeps an empty piece from dividing by zero.
        m_nsPerChar =
            double(slice.nsecsElapsed() - before) / std::max<qsizetype>(1, piece.text.size());
        m_invalidBytes += piece.invalidBytes;
        m_percent = piece.percent;
        if (first || m_pending.empty() || m_pending.front().kind != Kind::Text)
            break;
        // Not started when it would likely run past the slice.
    } while (slice.nsecsElapsed() + m_nsPerChar * m_pending.front().text.size() <
             qint64(SliceMs) * 1000000);
    if (inBlock)
        m_edit.endEditBlock();
}

void DocumentLoader::finish(DocumentPiece piece)
{
    // Ends the loading state before the signals below, so their receivers find isLoading false and
    // the editor unlocked.
    stopWorker();
    m_pending.clear();
    m_step.stop();
    m_edit.endLoading(piece.kind == Kind::End);
    showProgress(true);
    // Set before loaded is emitted, so a receiver can already call takeLoadedBytes. After a
    // failure it is empty.
    m_loadedBytes = std::move(piece.loaded);
    if (piece.kind == Kind::End)
        Q_EMIT loaded(m_path, m_invalidBytes);
    else
        Q_EMIT failed(piece.text);
}

// now lifts the time limit, not the test for a changed value: a last value already shown is not
// emitted again.
void DocumentLoader::showProgress(bool now)
{
    // The bar repaints at once on every new value: a few times a second is enough.
    if (m_percent == m_percentShown ||
        (!now && m_progressShown.isValid() && m_progressShown.elapsed() < ProgressIntervalMs))
        return;
    m_percentShown = m_percent;
    m_progressShown.start();
    Q_EMIT progressed(m_percent);
}

void DocumentLoader::stopWorker()
{
    if (!m_thread)
        return;
    m_cancelled = true;
    // Blocks the caller until the worker next looks at m_cancelled or runs to its end; a decode
    // under way is not interrupted.
    m_thread->wait();
    m_thread.reset();
    mapGrowingBuffers(false);
}
