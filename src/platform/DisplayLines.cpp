// RichEdit: the count of display lines under word wrap, remembered per line.
//
// Each line's count is kept in its block's user state together with a stamp of the width,
// font and text options it was made for; an edit forgets the counts of the lines it touched, a
// change of width, font or options changes the stamp. Lines without a count go to our own
// breaker (LineBreaker.h); the few it refuses are broken by Qt's own line breaking in
// throwaway layouts, shared between this thread and a worker.
#include "platform/RichEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>
#include <thread>
#include <vector>

namespace {

constexpr int kCountBits = 21;
constexpr int kMaxCount = (1 << kCountBits) - 1;
constexpr int kStamps = 1 << (31 - kCountBits);
constexpr size_t kBatch = 16384;

int stateFor(int stamp, int count)
{
    return count >= kMaxCount ? -1 : (stamp << kCountBits) | count;
}

// The count a state holds for stamp, or -1.
int countIn(int state, int stamp)
{
    if (state < 0 || (state >> kCountBits) != stamp)
        return -1;
    return state & kMaxCount;
}

int breakLines(const QString& text, const QFont& font, const QTextOption& option, qreal width)
{
    QTextLayout breaker(text, font);
    breaker.setTextOption(option);
    breaker.beginLayout();
    int lines = 0;
    for (QTextLine line = breaker.createLine(); line.isValid(); line = breaker.createLine()) {
        line.setLineWidth(width);
        ++lines;
    }
    breaker.endLayout();
    return std::max(1, lines);
}

// Breaks texts[from..to) into counts, each thread with its own copy of the font: QFont's
// shared data caches engines and must not be touched by two threads at once.
void breakRange(const std::vector<QString>& texts, std::vector<int>& counts, size_t from, size_t to,
                const QString& fontDescription, const QTextOption& option, qreal width)
{
    QFont font;
    font.fromString(fontDescription);
    for (size_t i = from; i < to; ++i)
        counts[i] = breakLines(texts[i], font, option, width);
}

} // namespace

bool RichEdit::hasOnlyOneFormat() const
{
    const QList<QTextFormat> all = document()->allFormats();
    return std::count_if(all.begin(), all.end(),
                         [](const QTextFormat& f) { return f.isCharFormat(); }) == 1 &&
           std::count_if(all.begin(), all.end(),
                         [](const QTextFormat& f) { return f.isBlockFormat(); }) == 1;
}

LineBreaker* RichEdit::breakerFor(const QTextBlock& sample) const
{
    // The font QTextLayout gives the text: its format's, filled in from the document's.
    const QFont font = sample.charFormat().font().resolve(document()->defaultFont());
    const QString key = font.toString() + u'|' + QString::number(font.kerning()) + u'|' +
                        QString::number(int(font.hintingPreference()));
    if (!m_breaker || key != m_breakerFont) {
        m_breaker = std::make_unique<LineBreaker>(font);
        m_breakerFont = key;
    }
    return m_breaker->takes(document()->defaultTextOption()) ? m_breaker.get() : nullptr;
}

void RichEdit::forgetLineCounts(int position, int added)
{
    const QTextDocument* doc = document();
    const QTextBlock end = doc->findBlock(position + added);
    for (QTextBlock b = doc->findBlock(position); b.isValid(); b = b.next()) {
        b.setUserState(-1);
        if (b == end)
            break;
    }
}

int RichEdit::lineStamp() const
{
    const QTextOption option = document()->defaultTextOption();
    const QString key = QString::number(m_breakWidth) + u'|' + font().key() + u'|' +
                        QString::number(int(option.wrapMode())) + u'|' +
                        QString::number(option.tabStopDistance()) + u'|' +
                        QString::number(int(option.flags()));
    if (key != m_lineKey) {
        m_lineKey = key;
        if (++m_lineStamp == kStamps) {
            // Stamps come round again: no old count may pass for a new one.
            m_lineStamp = 0;
            for (QTextBlock b = document()->begin(); b.isValid(); b = b.next())
                b.setUserState(-1);
        }
    }
    return m_lineStamp;
}

int RichEdit::wrappedLineCount() const
{
    const QTextDocument* doc = document();
    const QTextBlock last = doc->lastBlock();
    const bool trailing = last.length() <= 1;
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(doc->documentLayout());
    if (!layout)
        return layoutLineCount();
    // The width the view breaks at, read back from its layout of the first line.
    layout->ensureBlockLayout(doc->begin());
    const QTextLayout* first = doc->begin().layout();
    if (first->lineCount() == 0)
        return layoutLineCount();
    m_breakWidth = first->lineAt(0).width();
    const int stamp = lineStamp();
    // Throwaway layouts from the text and the editor's font give the view's breaks only when
    // every character has that font: a document with formats of its own breaks line by line.
    const bool plain = hasOneFormat(0, length());
    const QTextBlock composing = isComposing() ? textCursor().block() : QTextBlock();

    LineBreaker* breaker = plain ? breakerFor(doc->begin()) : nullptr;
    const QString description =
        doc->begin().charFormat().font().resolve(doc->defaultFont()).toString();
    const QTextOption option = doc->defaultTextOption();
    const qreal width = m_breakWidth;
    std::vector<int> starts;
    int lines = 0;
    // In batches, so the copies of the lines waiting to be broken stay small.
    std::vector<QTextBlock> pending;
    std::vector<QString> texts;
    std::vector<int> counts;
    const auto breakPending = [&] {
        counts.assign(pending.size(), 0);
        const size_t half = pending.size() < 64 ? pending.size() : pending.size() / 2;
        std::thread worker;
        if (half < pending.size())
            worker = std::thread(breakRange, std::cref(texts), std::ref(counts), half,
                                 pending.size(), description, option, width);
        breakRange(texts, counts, 0, half, description, option, width);
        if (worker.joinable())
            worker.join();
        for (size_t i = 0; i < pending.size(); ++i) {
            lines += counts[i];
            pending[i].setUserState(stateFor(stamp, counts[i]));
        }
        pending.clear();
        texts.clear();
    };
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
        if (b == last && trailing)
            break;
        // Text being composed shows only in the caret line's own layout, and is no edit.
        const int known = b == composing ? -1 : countIn(b.userState(), stamp);
        if (known >= 0) {
            lines += known;
            continue;
        }
        if (b == composing || !plain) {
            QTextLayout* own = b.layout();
            if (own->lineCount() == 0)
                layout->blockBoundingRect(b);
            const int count = std::max(1, own->lineCount());
            lines += count;
            if (b != composing)
                b.setUserState(stateFor(stamp, count));
            continue;
        }
        QString text = b.text();
        if (breaker && breaker->breakLine(text, option, width, starts)) {
            const int count = int(starts.size());
            lines += count;
            b.setUserState(stateFor(stamp, count));
            continue;
        }
        pending.push_back(b);
        texts.push_back(std::move(text));
        if (pending.size() == kBatch)
            breakPending();
    }
    if (!pending.empty())
        breakPending();
    return lines;
}
