// RichEdit: edits made for the program (many ranges at once, edit blocks) and the clipboard.
#include "platform/RichEdit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

void RichEdit::replaceEach(const QList<qsizetype>& documentPositions, qsizetype length,
                           const QString& replacement)
{
    QTextCursor c(document());
    withoutUndo([&] {
        c.beginEditBlock();
        for (const qsizetype position : documentPositions) {
            c.setPosition(int(position));
            c.setPosition(int(position + length), QTextCursor::KeepAnchor);
            c.insertText(replacement);
        }
        c.endEditBlock();
    });
    setModified(true);
}

bool RichEdit::hasOneFormat(qsizetype from, qsizetype to) const
{
    const QTextDocument& doc = *document();
    // Every format the document has ever used: with one of each kind, looking at the lines
    // (a quarter of a second for 20 MB) can be skipped.
    const QList<QTextFormat> all = doc.allFormats();
    if (std::count_if(all.begin(), all.end(),
                      [](const QTextFormat& f) { return f.isCharFormat(); }) == 1 &&
        std::count_if(all.begin(), all.end(),
                      [](const QTextFormat& f) { return f.isBlockFormat(); }) == 1)
        return true;
    QTextBlock b = doc.findBlock(toDocumentPosition(from));
    const QTextBlock last = doc.findBlock(toDocumentPosition(to));
    const int charFormat = b.charFormatIndex();
    const int blockFormat = b.blockFormatIndex();
    for (; b.isValid(); b = b.next()) {
        if (b.charFormatIndex() != charFormat || b.blockFormatIndex() != blockFormat)
            return false;
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormatIndex() != charFormat)
                return false;
        if (b == last)
            break;
    }
    return true;
}

bool RichEdit::endsWithLineBreak() const
{
    return document()->lastBlock().length() <= 1;
}

void RichEdit::beginEditBlock()
{
    m_editBlock = QTextCursor(document());
    m_editBlock.beginEditBlock();
}

void RichEdit::endEditBlock()
{
    m_editBlock.endEditBlock();
    m_editBlock = QTextCursor();
}

void RichEdit::copyPlain()
{
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection())
        return;
    QString text = cursor.selectedText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    QGuiApplication::clipboard()->setText(text);
}

void RichEdit::cutPlain()
{
    copyPlain();
    QTextCursor cursor = textCursor();
    cursor.removeSelectedText();
    setTextCursor(cursor);
}

void RichEdit::pastePlain()
{
    const QString text = QGuiApplication::clipboard()->text();
    if (text.isEmpty())
        return;
    QTextCursor cursor = textCursor();
    cursor.insertText(text);
    setTextCursor(cursor);
}
