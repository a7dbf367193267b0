#pragma once

#include "platform/PlatformError.h"

#include <QByteArrayView>
#include <QString>
#include <atomic>

class RichEdit;

// A character CP932 cannot encode stopped a write; nothing was written.
class UnencodableError : public PlatformError
{
public:
    UnencodableError(const QString& message, qsizetype position)
        : PlatformError(message), m_position(position)
    {
    }
    // Editor position of the character.
    qsizetype position() const { return m_position; }

private:
    qsizetype m_position;
};

// Reads a file into the editor, replacing its text: RTF shown formatted, anything else as
// CP932 text (CR CR LF, CR LF, LF and CR each one line break). Undo and the modified flag are
// cleared. Throws PlatformError "ファイル %s は開けません" when the file cannot be read.
// Returns how many bytes were not CP932 (kept, and written back unchanged).
qsizetype loadDocumentFile(RichEdit& edit, const QString& path);
// The same with the file's bytes read already.
qsizetype loadDocumentBytes(RichEdit& edit, const QByteArray& bytes);

// The pieces of loadDocumentFile, for loading in steps on another thread.

// The file's bytes. Throws PlatformError as loadDocumentFile does. Stops early, with what was
// read so far, once cancelled is set.
QByteArray readDocumentBytes(const QString& path, const std::atomic_bool* cancelled = nullptr);
// CP932 text with its line breaks made "\n". Pieces cut by documentPieceEnd decode to the
// same text and count as the whole does.
struct DecodedText
{
    QString text;
    qsizetype invalidBytes = 0;
};
DecodedText decodeDocumentText(QByteArrayView bytes);
// Where a piece of about size bytes starting at from should end: behind a whole run of CR and
// LF bytes, so no line break and no character is cut. The end of bytes when there is none.
qsizetype documentPieceEnd(QByteArrayView bytes, qsizetype from, qsizetype size);

// Writes text (CR LF or LF breaks) to path as CP932 with CR LF breaks, atomically: the old
// file stays as it was unless the new one is complete. Throws UnencodableError before
// touching anything, or PlatformError "%s に書き込めません" with the path. A crash journal that
// starts from the file at path notes the write first. Returns the SHA-1 of the bytes written.
QByteArray writeDocumentFile(const QString& path, const QString& text);

// What a write of the editor's text is to the document: its file now (save, save as, exit,
// autosave), or a copy elsewhere (backups), which leaves the document unsaved.
enum class DocumentWrite { Copy, Save };

// Writes the editor's text to path as writeDocumentFile does; a save starts the editor's crash
// journal over.
void writeEditorText(RichEdit& edit, const QString& path, DocumentWrite kind);
// The same, and when a character cannot be encoded, the caret is put on it before the error
// goes on.
void writeEditorDocument(RichEdit& edit, const QString& path,
                         DocumentWrite kind = DocumentWrite::Copy);
