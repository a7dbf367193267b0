/*
 * Presents the document of a RichEdit as plain positions and blocks, and edits it through a
 * separate cursor on that same document. Block lookups that go line by line are served from a
 * one-block cache, which the contentsChange handler drops before passing the change on. Edits
 * first ask writable(), then act at m_cursor, so a caller places it with setCursor() beforehand.
 * Once the editor is gone, writable() is false and edits do nothing.
 */
#include "platform/RichEditText.h"

#include "platform/Cp932.h"
#include "platform/RichEdit.h"
#include "platform/TextEntry.h"

#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

RichEditText::RichEditText(RichEdit& edit) : m_edit(&edit), m_cursor(edit.document())
{
    m_cursor.setPosition(edit.textCursor().position());
    m_watch = QObject::connect(edit.document(), &QTextDocument::contentsChange,
                               [this](int position, int removed, int added) {
                                   // The cached block is dropped before the callback runs, so a
                                   // listener that reads blocks from there searches the changed
                                   // document.
                                   m_blockNumber = -1;
                                   if (changed)
                                       changed(position, removed, added);
                               });
}

RichEditText::~RichEditText()
{
    // The lambda captures this without a context object, so a document that outlives the view
    // would otherwise call into a destroyed one.
    QObject::disconnect(m_watch);
}

qsizetype RichEditText::length() const
{
    // characterCount() includes the final paragraph separator: an empty document counts 1 and has
    // length 0.
    return m_edit ? m_edit->document()->characterCount() - 1 : 0;
}

int RichEditText::blockCount() const
{
    return m_edit ? m_edit->document()->blockCount() : 1;
}

int RichEditText::blockAt(qsizetype position) const
{
    if (!m_edit)
        return 0;
    if (m_blockNumber >= 0) {
        if (position >= m_blockStart && position < m_blockStart + m_block.length())
            return m_blockNumber;
        // Tries the following block before searching: with a cached block at 0 of length 6,
        // position 6 just moves the cache one block on.
        const QTextBlock next = m_block.next();
        const qsizetype nextStart = m_blockStart + m_block.length();
        if (next.isValid() && position >= nextStart && position < nextStart + next.length()) {
            m_block = next;
            m_blockStart = nextStart;
            return ++m_blockNumber;
        }
    }
    const QTextDocument* doc = m_edit->document();
    const QTextBlock block = doc->findBlock(int(std::clamp<qsizetype>(position, 0, length())));
    if (!block.isValid())
        return doc->blockCount() - 1;
    m_block = block;
    m_blockNumber = block.blockNumber();
    m_blockStart = block.position();
    return m_blockNumber;
}

qsizetype RichEditText::blockPosition(int block) const
{
    if (cached(block))
        return m_blockStart;
    return m_edit ? m_edit->document()->findBlockByNumber(block).position() : 0;
}

QString RichEditText::blockText(int block) const
{
    if (cached(block))
        return m_block.text();
    return m_edit ? m_edit->document()->findBlockByNumber(block).text() : QString();
}

void RichEditText::setCursor(qsizetype position, qsizetype anchor)
{
    const qsizetype n = length();
    // The anchor goes first because a plain setPosition() moves both ends. Position 2 with anchor
    // 5 selects 2 to 5 with the caret in front.
    m_cursor.setPosition(int(std::clamp<qsizetype>(anchor, 0, n)));
    m_cursor.setPosition(int(std::clamp<qsizetype>(position, 0, n)), QTextCursor::KeepAnchor);
}

QString RichEditText::selectedText() const
{
    return TextEntry::selectedPlainText(m_cursor);
}

bool RichEditText::writable() const
{
    return m_edit && !m_edit->isReadOnly() && !m_edit->isLoading();
}

void RichEditText::insert(const QString& text)
{
    if (!writable())
        return;
    // Every break is a new block, as the editor's Enter makes it (never a line separator).
    QString entered = Cp932::readForm(text);
    // The pair must go first, or one CR LF would become two breaks.
    entered.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    entered.replace(u'\r', u'\n');
    entered.replace(QChar::LineSeparator, u'\n');
    entered.replace(QChar::ParagraphSeparator, u'\n');
    m_cursor.insertText(entered);
}

void RichEditText::remove(bool forward)
{
    if (!writable())
        return;
    if (m_cursor.hasSelection())
        m_cursor.removeSelectedText();
    else if (forward)
        m_cursor.deleteChar();
    else
        m_cursor.deletePreviousChar();
}

void RichEditText::undo()
{
    // Given the cursor, Qt moves it to where the change was undone.
    if (writable())
        m_edit->document()->undo(&m_cursor);
}

void RichEditText::redo()
{
    if (writable())
        m_edit->document()->redo(&m_cursor);
}
