#pragma once

#include "document/EncodingDetection.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class QThread;
class RichEdit;
struct RtfDocument;

// What the worker hands to the event loop, in order.
struct DocumentPiece
{
    // Foreign: the file is plainly in another encoding; the worker waits for no answer.
    enum class Kind { Text, Rtf, Foreign, Failed, End };
    Kind kind = Kind::End;
    QString text; // Text: decoded, "\n" breaks; Failed: the message
    qsizetype invalidBytes = 0;
    int percent = 0; // of the file's bytes, once this piece is in
    std::shared_ptr<const RtfDocument> rtf;
    ForeignEncoding encoding = ForeignEncoding::None; // Foreign
    std::shared_ptr<const QByteArray> bytes;          // Foreign: the file, read once
    QByteArray loaded; // End: every byte that was loaded
};

// What the worker of a made load (DocumentLoader::startMade) makes: the document's text itself
// (CR LF or LF breaks), or bytes to load as a file's are, read as CP932 (or RTF) or in
// encoding.
struct MadeDocument
{
    std::optional<QString> text;
    QByteArray bytes;
    ForeignEncoding encoding = ForeignEncoding::None;
};

// Loads a large document file without freezing the window: a worker thread reads and decodes
// it in pieces of whole lines, and the event loop puts one piece at a time into the editor, so
// the first lines show at once and the window keeps answering. The editor is locked for the
// whole load (RichEdit::isLoading); the result is the text loadDocumentFile would give.
class DocumentLoader : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 DefaultThreshold = qint64(4) << 20;
    static constexpr qint64 DefaultPieceBytes = qint64(128) << 10;
    // About the longest the event loop waits while pieces go into the editor.
    static constexpr int SliceMs = 40;
    static constexpr int ProgressIntervalMs = 100;

    explicit DocumentLoader(RichEdit& edit, QObject* parent = nullptr);
    ~DocumentLoader() override;

    // Files of at least this many bytes load in steps; smaller ones at once.
    void setThreshold(qint64 bytes) { m_threshold = bytes; }
    qint64 threshold() const { return m_threshold; }
    // Bytes the worker decodes into one piece (rounded up to whole lines).
    void setPieceBytes(qint64 bytes) { m_pieceBytes = bytes; }
    bool loadsInSteps(const QString& path) const;
    bool loadsInSteps(const QByteArray& bytes) const { return loadsInSteps(bytes.size()); }
    bool loadsInSteps(qint64 bytes) const { return bytes >= m_threshold; }

    bool isLoading() const { return m_thread != nullptr; }
    // The bytes the last complete load put into the editor, handed over once: what the crash
    // journal starts from.
    QByteArray takeLoadedBytes() { return std::exchange(m_loadedBytes, QByteArray()); }
    // Starts loading; the outcome is one of loaded or failed, emitted once the editor has its
    // final state. Given bytes already read, those load instead and path is only the name
    // loaded reports. The bytes are read as CP932 (or RTF), or in the encoding given.
    void start(const QString& path, std::optional<QByteArray> bytes = std::nullopt,
               ForeignEncoding encoding = ForeignEncoding::None);
    // Starts loading a file the user opens: when it is plainly in another encoding, the
    // foreign question decides, on the GUI thread, whether it is read in that or as CP932.
    void open(const QString& path);
    // Starts a load whose document the worker makes first, with make (a restore rebuilding a
    // text from its journal); it then goes in as a file's text does. A PlatformError from make
    // fails the load with its message. name is only what loaded reports.
    using Maker = std::function<MadeDocument()>;
    void startMade(const QString& name, Maker make);
    using ForeignQuestion = std::function<bool(const QString& path, ForeignEncoding encoding)>;
    void setForeignQuestion(ForeignQuestion ask) { m_askForeign = std::move(ask); }
    // What the current or last load decodes with: None for CP932 and RTF.
    ForeignEncoding encoding() const { return m_encoding; }
    // Stops the load without an outcome. Text already replaced stays incomplete and the editor
    // stays locked, so nothing can save it; only the closing window uses this.
    void cancel();

Q_SIGNALS:
    void progressed(int percent);
    void loaded(const QString& path, qsizetype invalidBytes);
    // The message loadDocumentFile would throw; the editor is as it was before.
    void failed(const QString& message);

private:
    void begin(const QString& path, std::optional<QByteArray> bytes, ForeignEncoding encoding,
               bool detect, Maker make = {});
    void work(const QString& path, std::optional<QByteArray> bytes, ForeignEncoding encoding,
              bool detect, qint64 pieceBytes, int generation, const Maker& make = {});
    void sendText(const QString& text, const QByteArray& bytes, qint64 pieceBytes, int generation);
    void askForeign(DocumentPiece piece);
    void send(int generation, DocumentPiece piece);
    void receive(int generation, DocumentPiece piece);
    void step();
    void insertTextPieces(const QElapsedTimer& slice);
    void finish(DocumentPiece piece);
    void showProgress(bool now);
    void stopWorker();

    RichEdit& m_edit;
    qint64 m_threshold = DefaultThreshold;
    qint64 m_pieceBytes = DefaultPieceBytes;
    std::unique_ptr<QThread> m_thread;
    std::atomic_bool m_cancelled = false;
    // Pieces of an earlier, cancelled load may still wait in the event queue.
    int m_generation = 0;
    QString m_path;
    ForeignEncoding m_encoding = ForeignEncoding::None;
    ForeignQuestion m_askForeign;
    qsizetype m_invalidBytes = 0;
    QByteArray m_loadedBytes;
    std::deque<DocumentPiece> m_pending;
    QTimer m_step;
    // What one character of a piece took to insert last time, to judge whether the next piece
    // still fits in the slice.
    double m_nsPerChar = 0;
    int m_percent = 0;
    int m_percentShown = 0;
    QElapsedTimer m_progressShown;
};
