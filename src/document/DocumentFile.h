#pragma once

#include "platform/PlatformError.h"

#include <QString>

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

// Writes text (CR LF or LF breaks) to path as CP932 with CR LF breaks, atomically: the old
// file stays as it was unless the new one is complete. Throws UnencodableError before
// touching anything, or PlatformError "%s に書き込めません" with the path.
void writeDocumentFile(const QString& path, const QString& text);

// Writes the editor's text to path as writeDocumentFile does; when a character cannot be
// encoded, the caret is put on it before the error goes on.
void writeEditorDocument(RichEdit& edit, const QString& path);
