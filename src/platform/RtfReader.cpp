/*
 * Parses RTF bytes into formatted runs, then writes those runs into an editor as a fresh document.
 */
#include "platform/RtfReader.h"

#include "platform/RichEdit.h"
#include "platform/RtfParser.h"

#include <QTextCursor>
#include <QTextDocument>

std::optional<RtfDocument> readRtf(QByteArrayView bytes)
{
    return RtfParser(bytes).parse();
}

void loadRtf(RichEdit& edit, const RtfDocument& document)
{
    edit.setText(QString());
    QTextDocument* doc = edit.document();
    doc->setUndoRedoEnabled(false);
    QTextCursor cursor(doc);
    cursor.beginEditBlock();
    for (const RtfRun& run : document.runs)
        cursor.insertText(run.text, run.format); // "\n" starts a new block
    cursor.endEditBlock();
    doc->setUndoRedoEnabled(true);
    doc->clearUndoRedoStacks();
    // Comes after the inserts: they mark the document modified, so an earlier reset would be lost.
    edit.setModified(false);
    edit.moveCursor(QTextCursor::Start);
}
