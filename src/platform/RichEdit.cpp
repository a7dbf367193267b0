#include "platform/RichEdit.h"

#include "platform/BlockLayouts.h"
#include "platform/TextEntry.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QPlainTextDocumentLayout>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {
const QString kBreak = QStringLiteral("\r\n");
// Lines scrolled past before their layouts are freed: about 5 MB of them.
constexpr int kReleaseAfterScrolling = 20000;
} // namespace

RichEdit::RichEdit(QWidget* parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(false);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setLineWrapMode(NoWrap);
    // Keep the selection visible while another window has the focus.
    QPalette p = palette();
    p.setColor(QPalette::Inactive, QPalette::Highlight,
               p.color(QPalette::Active, QPalette::Highlight));
    p.setColor(QPalette::Inactive, QPalette::HighlightedText,
               p.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(p);
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int removed, int added) {
                invalidate();
                trackLongLines(position, added);
                forgetLineCounts(position, added);
                reportEdit(position, removed, added);
            });
    connect(this, &QPlainTextEdit::textChanged, this, [this] { invalidate(); });

    // A width change lays out no line yet gives each one a layout; scrolling lays out every
    // line it passes. Freeing after a pause keeps a resize drag from doing it twice per step.
    m_releaseLayouts.setSingleShot(true);
    m_releaseLayouts.setInterval(1000);
    connect(&m_releaseLayouts, &QTimer::timeout, this, &RichEdit::releaseLayouts);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        m_scrolledLines += std::abs(value - m_lastScroll);
        m_lastScroll = value;
        if (m_scrolledLines > kReleaseAfterScrolling) {
            m_scrolledLines = 0;
            releaseLayoutsSoon();
        }
    });
}

void RichEdit::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    if (event->oldSize().width() != event->size().width())
        releaseLayoutsSoon();
}

void RichEdit::changeEvent(QEvent* event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        releaseLayoutsSoon();
}

void RichEdit::releaseLayouts()
{
    // Lines on screen keep theirs: they would be laid out again at the next paint. Only lines
    // the paint itself lays out are measured, or the scroll range could change.
    const QTextBlock first = firstVisibleBlock();
    QTextBlock last = first;
    qreal top = contentOffset().y();
    for (QTextBlock b = first; b.isValid() && top <= viewport()->height(); b = b.next()) {
        last = b;
        top += blockBoundingRect(b).height();
    }
    releaseBlockLayouts(document(), first.blockNumber(), last.blockNumber(),
                        textCursor().blockNumber());
}

const QString& RichEdit::text() const
{
    if (!m_cacheValid) {
        // Each break widens in place, from the back: fresh memory for a second copy of a large
        // document costs more than all the copying.
        m_text = QString();
        m_text = document()->toRawText();
        const qsizetype rawSize = m_text.size();
        m_text.resize(rawSize + m_text.count(QChar::ParagraphSeparator));
        char16_t* d = reinterpret_cast<char16_t*>(m_text.data());
        for (qsizetype r = rawSize, w = m_text.size(); w > r;) {
            const char16_t c = d[--r];
            if (c == QChar::ParagraphSeparator) {
                d[--w] = u'\n';
                d[--w] = u'\r';
            } else {
                d[--w] = c;
            }
        }
        m_cacheValid = true;
    }
    return m_text;
}

qsizetype RichEdit::length() const
{
    const QTextDocument* doc = document();
    return qsizetype(doc->characterCount() - 1) + (doc->blockCount() - 1);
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

void RichEdit::setLocked(bool locked)
{
    const Qt::TextInteractionFlags flags =
        locked ? Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
               : Qt::TextEditorInteraction;
    if (m_loading) {
        m_readOnlyBeforeLoad = locked;
        m_flagsBeforeLoad = flags;
        return;
    }
    setReadOnly(locked);
    setTextInteractionFlags(flags);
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
    Q_EMIT wrapForcedChanged();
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

void RichEdit::forEachWrappedLine(
    const std::function<void(const QTextBlock&, const std::vector<int>&)>& f, int first,
    int count) const
{
    const QTextDocument* doc = document();
    const QTextBlock last = doc->lastBlock();
    const bool trailing = last.length() <= 1; // an empty last line does not count
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(doc->documentLayout());
    // The view's own line breaking, but in a throwaway layout: laying out every line through
    // the document layout keeps all those layouts and takes nearly twice the time. The width
    // the view breaks at is read back from its layout of the first line.
    if (layout)
        layout->ensureBlockLayout(doc->begin());
    const QTextLayout* firstLayout = doc->begin().layout();
    const bool throwaway = layout && firstLayout->lineCount() > 0;
    const qreal width = throwaway ? firstLayout->lineAt(0).width() : 0;
    const QTextOption option = doc->defaultTextOption();
    // Lines in the document's one format go to our own breaker first.
    LineBreaker* breaker = throwaway && hasOnlyOneFormat() ? breakerFor(doc->begin()) : nullptr;
    // Text being composed shows only in the caret line's own layout.
    const QTextBlock composing = isComposing() ? textCursor().block() : QTextBlock();
    std::vector<int> starts;
    const auto startsOf = [&](const QTextLayout& lines) {
        starts.assign(1, 0);
        for (int i = 1; i < lines.lineCount(); ++i)
            starts.push_back(lines.lineAt(i).textStart());
    };
    QTextBlock b = first > 0 ? doc->findBlockByNumber(first) : doc->begin();
    for (; b.isValid() && count != 0; b = b.next(), --count) {
        if (b == last && trailing)
            break;
        // Not b.layout() for the others: asking for it creates one for every line.
        if (!throwaway || b == composing) {
            if (b.layout()->lineCount() == 0)
                doc->documentLayout()->blockBoundingRect(b);
            startsOf(*b.layout());
            f(b, starts);
            continue;
        }
        if (breaker && breaker->breakLine(b.text(), option, width, starts)) {
            f(b, starts);
            continue;
        }
        QTextLayout lines(b);
        lines.setTextOption(option);
        lines.beginLayout();
        for (QTextLine line = lines.createLine(); line.isValid(); line = lines.createLine())
            line.setLineWidth(width);
        lines.endLayout();
        startsOf(lines);
        f(b, starts);
    }
}

int RichEdit::lineCount() const
{
    return wordWrap() ? wrappedLineCount() : logicalLineCount();
}

int RichEdit::layoutLineCount() const
{
    const QTextDocument* doc = document();
    const QTextBlock last = doc->lastBlock();
    const int trailing = last.length() <= 1 ? 1 : 0;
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
    return lines(0, logicalLineCount());
}

QStringList RichEdit::lines(int first, int count) const
{
    QStringList result;
    if (!wordWrap()) {
        count = std::min(count, logicalLineCount() - first);
        for (QTextBlock b = document()->findBlockByNumber(first); b.isValid() && count > 0;
             b = b.next(), --count)
            result << b.text();
        return result;
    }
    forEachWrappedLine(
        [&](const QTextBlock& b, const std::vector<int>& starts) {
            const QString blockText = b.text();
            for (size_t i = 0; i < starts.size(); ++i) {
                const int end = i + 1 < starts.size() ? starts[i + 1] : int(blockText.size());
                result << blockText.mid(starts[i], end - starts[i]);
            }
        },
        first, count);
    return result;
}

void RichEdit::setWordWrap(bool on)
{
    m_wordWrap = on;
    applyWrap();
}

void RichEdit::applyWrap()
{
    const LineWrapMode mode = m_wordWrap || !m_longLines.isEmpty() ? WidgetWidth : NoWrap;
    if (mode != lineWrapMode()) {
        setLineWrapMode(mode);
        releaseLayoutsSoon();
    }
    if (isWrapForced() != m_wrapForced) {
        m_wrapForced = isWrapForced();
        Q_EMIT wrapForcedChanged();
    }
}

void RichEdit::trackLongLines(int position, int added)
{
    // Cursors keep their order through edits, so a line now tracked twice (two lines joined)
    // shows up as neighbours.
    QList<QTextCursor> kept;
    for (QTextCursor c : std::as_const(m_longLines)) {
        // Not movePosition: that lays the line out again, which is what takes the time.
        c.setPosition(c.block().position());
        if (c.block().length() - 1 > kLongLine &&
            (kept.isEmpty() || kept.last().position() != c.position()))
            kept.append(c);
    }
    m_longLines = std::move(kept);
    // Only the lines the change touched can have become long.
    const QTextDocument* doc = document();
    const QTextBlock end = doc->findBlock(position + added);
    for (QTextBlock b = doc->findBlock(position); b.isValid(); b = b.next()) {
        if (b.length() - 1 > kLongLine) {
            const auto at = std::lower_bound(
                m_longLines.begin(), m_longLines.end(), b.position(),
                [](const QTextCursor& c, int start) { return c.position() < start; });
            if (at == m_longLines.end() || at->position() != b.position())
                m_longLines.insert(at, QTextCursor(b));
        }
        if (b == end)
            break;
    }
    applyWrap();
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

void RichEdit::showStart()
{
    verticalScrollBar()->setValue(verticalScrollBar()->minimum());
    horizontalScrollBar()->setValue(horizontalScrollBar()->minimum());
}

void RichEdit::keyPressEvent(QKeyEvent* event)
{
    handleKey(event);
    if (std::exchange(m_showStartAfterKey, false))
        showStart();
}

void RichEdit::handleKey(QKeyEvent* event)
{
    if (onKeyDown && !isComposing() && onKeyDown(event))
        return;
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier)) {
        // Every Enter breaks the line: Shift+Enter would insert a line separator inside the
        // line, and Qt drops Ctrl+Enter and Alt+Enter; every break here is CR LF.
        QKeyEvent plain(event->type(), event->key(), event->modifiers() & Qt::KeypadModifier,
                        QStringLiteral("\r"), event->isAutoRepeat(), ushort(event->count()));
        QPlainTextEdit::keyPressEvent(&plain);
        event->setAccepted(plain.isAccepted());
        return;
    }
    if (const auto mapped = TextEntry::readForm(event)) {
        QPlainTextEdit::keyPressEvent(mapped.get());
        event->setAccepted(mapped->isAccepted());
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

void RichEdit::setReportsEdits(bool on)
{
    m_reportsEdits = on;
    m_reportedLength = length();
}

QString RichEdit::documentText(int from, int to) const
{
    QTextCursor c(const_cast<QTextDocument*>(document()));
    c.setPosition(from);
    c.setPosition(to, QTextCursor::KeepAnchor);
    QString text = c.selectedText();
    text.replace(QChar::ParagraphSeparator, kBreak);
    return text;
}

void RichEdit::reportEdit(int position, int, int added)
{
    const QTextDocument* doc = document();
    if (!m_reportsEdits || m_loading) {
        m_reportedLength = length();
        return;
    }
    // Qt's counts are not the change itself: emptying the document reports the removal after
    // the new closing separator, and a change reaching the end counts that separator. The
    // new text is the added range within the text; what went follows from the lengths.
    added = std::min(added, doc->characterCount() - 1 - position);
    const QString inserted = added > 0 ? documentText(position, position + added) : QString();
    const qsizetype now = length();
    const qsizetype gone = m_reportedLength - now + inserted.size();
    m_reportedLength = now;
    if (gone == 0 && inserted.isEmpty())
        return;
    Q_EMIT edited(toEditorPosition(position), std::max<qsizetype>(gone, 0), inserted);
}
