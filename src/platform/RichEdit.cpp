#include "platform/RichEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

namespace {
const QString kBreak = QStringLiteral("\r\n");
}

RichEdit::RichEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setLineWrapMode(NoWrap);
    // Keep the selection visible while another window has the focus.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight, p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);
    connect(document(), &QTextDocument::contentsChange, this, [this] { invalidate(); });
    connect(this, &QPlainTextEdit::textChanged, this, [this] { invalidate(); });
}

const QString& RichEdit::text() const
{
    if (!m_cacheValid) {
        // One pass: QString::replace by a longer text moves the tail again for every 1,024
        // breaks, which grows with the square of the document.
        const QString raw = document()->toRawText();
        m_text.clear();
        m_text.reserve(raw.size() + document()->blockCount());
        qsizetype from = 0;
        for (qsizetype at; (at = raw.indexOf(QChar::ParagraphSeparator, from)) >= 0;
             from = at + 1) {
            m_text.append(QStringView(raw).mid(from, at - from));
            m_text.append(kBreak);
        }
        m_text.append(QStringView(raw).mid(from));
        m_cacheValid = true;
    }
    return m_text;
}

qsizetype RichEdit::length() const
{
    const QTextDocument* doc = document();
    return qsizetype(doc->characterCount() - 1) + (doc->blockCount() - 1);
}

template <typename F> void RichEdit::withoutUndo(F&& edit)
{
    QTextDocument* doc = document();
    doc->setUndoRedoEnabled(false);
    edit();
    doc->setUndoRedoEnabled(true);
    invalidate();
}

void RichEdit::setText(const QString& text)
{
    // setPlainText gives the new text the caret's format, which may be a loaded RTF run's.
    setCurrentCharFormat(QTextCharFormat());
    setPlainText(text);
    document()->clearUndoRedoStacks();
    setModified(false);
    invalidate();
}

void RichEdit::beginLoading()
{
    m_readOnlyBeforeLoad = isReadOnly();
    m_flagsBeforeLoad = textInteractionFlags();
    m_loading = true;
    m_loadStarted = false;
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

void RichEdit::appendLoaded(const QString& text)
{
    const bool first = !m_loadStarted;
    m_loadStarted = true;
    withoutUndo([&] {
        if (first) {
            document()->clear();
            setCurrentCharFormat(QTextCharFormat());
        }
        QTextCursor c(document());
        c.movePosition(QTextCursor::End);
        c.insertText(text);
    });
    // An insertion at the caret moves it; later steps go in behind it.
    if (first)
        moveCursor(QTextCursor::Start);
}

void RichEdit::endLoading(bool complete)
{
    if (complete) {
        document()->clearUndoRedoStacks();
        setModified(false);
    }
    m_loading = false;
    setReadOnly(m_readOnlyBeforeLoad);
    setTextInteractionFlags(m_flagsBeforeLoad);
    invalidate();
}

void RichEdit::clearText()
{
    withoutUndo([this] { document()->clear(); });
    setCurrentCharFormat(QTextCharFormat());
    setModified(false);
}

void RichEdit::addLine(const QString& s)
{
    withoutUndo([&] {
        QTextCursor c(document());
        c.movePosition(QTextCursor::End);
        if (!c.block().text().isEmpty())
            c.insertText(kBreak);
        c.insertText(s + kBreak);
    });
    moveCursor(QTextCursor::End);
}

qsizetype RichEdit::find(const QString& s, qsizetype from) const
{
    if (from < 0)
        from = 0;
    const qsizetype at = text().indexOf(s, from);
    return at;
}

QString RichEdit::textBetween(qsizetype a, qsizetype b) const
{
    const qsizetype from = std::max<qsizetype>(0, std::min(a, b));
    const qsizetype to = std::max(a, b);
    return text().mid(from, to - from);
}

qsizetype RichEdit::selStart() const
{
    return toEditorPosition(textCursor().selectionStart());
}

qsizetype RichEdit::selLength() const
{
    const QTextCursor c = textCursor();
    return toEditorPosition(c.selectionEnd()) - toEditorPosition(c.selectionStart());
}

QString RichEdit::selectedText() const
{
    const QTextCursor c = textCursor();
    return textBetween(toEditorPosition(c.selectionStart()), toEditorPosition(c.selectionEnd()));
}

void RichEdit::setSelection(qsizetype start, qsizetype length)
{
    const qsizetype total = this->length();
    start = std::clamp<qsizetype>(start, 0, total);
    const qsizetype end = std::clamp<qsizetype>(start + std::max<qsizetype>(length, 0), 0, total);
    QTextCursor c = textCursor();
    c.setPosition(toDocumentPosition(start));
    c.setPosition(toDocumentPosition(end), QTextCursor::KeepAnchor);
    setTextCursor(c);
}

void RichEdit::selectAllText()
{
    selectAll();
}

void RichEdit::replaceSelection(const QString& s)
{
    QTextCursor c = textCursor();
    withoutUndo([&] { c.insertText(s); });
    setTextCursor(c);
    setModified(true);
}

int RichEdit::logicalLineCount() const
{
    const QTextDocument* doc = document();
    return doc->blockCount() - (doc->lastBlock().length() <= 1 ? 1 : 0);
}

int RichEdit::lineCount() const
{
    const QTextDocument* doc = document();
    const QTextBlock last = doc->lastBlock();
    const int trailing = last.length() <= 1 ? 1 : 0; // an empty last line does not count
    if (!wordWrap())
        return doc->blockCount() - trailing;
    auto* layout = doc->documentLayout();
    int lines = 0;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (b == last && trailing)
            break;
        if (b.layout()->lineCount() == 0)
            layout->blockBoundingRect(b); // lays the block out once; later runs reuse it
        lines += std::max(1, b.layout()->lineCount());
    }
    return lines;
}

QStringList RichEdit::lines() const
{
    const QTextDocument* doc = document();
    const QTextBlock last = doc->lastBlock();
    const bool trailing = last.length() <= 1;
    const bool wrap = wordWrap();
    auto* layout = doc->documentLayout();
    QStringList result;
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (b == last && trailing)
            break;
        const QString blockText = b.text();
        if (!wrap) {
            result << blockText;
            continue;
        }
        if (b.layout()->lineCount() == 0)
            layout->blockBoundingRect(b);
        const QTextLayout* tl = b.layout();
        if (tl->lineCount() == 0) {
            result << blockText;
            continue;
        }
        for (int i = 0; i < tl->lineCount(); ++i) {
            const QTextLine line = tl->lineAt(i);
            result << blockText.mid(line.textStart(), line.textLength());
        }
    }
    return result;
}

bool RichEdit::wordWrap() const
{
    return lineWrapMode() != NoWrap;
}

void RichEdit::setWordWrap(bool on)
{
    if (on != wordWrap())
        setLineWrapMode(on ? WidgetWidth : NoWrap);
}

Qt::Alignment RichEdit::alignment() const
{
    return document()->defaultTextOption().alignment() & Qt::AlignHorizontal_Mask;
}

void RichEdit::setAlignment(Qt::Alignment alignment)
{
    QTextOption option = document()->defaultTextOption();
    if ((option.alignment() & Qt::AlignHorizontal_Mask) == alignment)
        return;
    option.setAlignment(alignment);
    document()->setDefaultTextOption(option);
}

bool RichEdit::isModified() const
{
    return document()->isModified();
}

void RichEdit::setModified(bool modified)
{
    document()->setModified(modified);
}

int RichEdit::toDocumentPosition(qsizetype position) const
{
    const QTextDocument* doc = document();
    if (position <= 0)
        return 0;
    // The block b holding the position is the last one with start + b <= position.
    int lo = 0;
    int hi = doc->blockCount() - 1;
    while (lo < hi) {
        const int mid = lo + (hi - lo + 1) / 2;
        if (doc->findBlockByNumber(mid).position() + qsizetype(mid) <= position)
            lo = mid;
        else
            hi = mid - 1;
    }
    const QTextBlock block = doc->findBlockByNumber(lo);
    const qsizetype offset = position - (block.position() + qsizetype(lo));
    const int textLength = block.length() - 1;
    if (offset <= textLength)
        return block.position() + int(offset);
    // Between CR and LF, or past the end: the start of the next line, or the end.
    return std::min(block.position() + textLength + 1, doc->characterCount() - 1);
}

qsizetype RichEdit::toEditorPosition(int documentPosition) const
{
    const QTextBlock block = document()->findBlock(documentPosition);
    return qsizetype(documentPosition) + (block.isValid() ? block.blockNumber() : 0);
}

bool RichEdit::isComposing() const
{
    const QTextLayout* layout = textCursor().block().layout();
    return layout && !layout->preeditAreaText().isEmpty();
}

void RichEdit::keyPressEvent(QKeyEvent* event)
{
    if (onKeyDown && !isComposing() && onKeyDown(event))
        return;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & Qt::ShiftModifier)) {
        // Shift+Enter would insert a line separator inside the line; every break here is CR LF.
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ShiftModifier,
                        event->text(), event->isAutoRepeat(), ushort(event->count()));
        QPlainTextEdit::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void RichEdit::mousePressEvent(QMouseEvent* event)
{
    if (onMouseDown)
        onMouseDown(event);
    QPlainTextEdit::mousePressEvent(event);
}
