#include "text/AozoraText.h"

#include "text/JisX0213.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace {

constexpr char16_t kBar = u'｜';
constexpr char16_t kOpen = u'《';
constexpr char16_t kClose = u'》';
constexpr char16_t kNoteOpen = u'［';
constexpr char16_t kNoteMark = u'＃';
constexpr char16_t kNoteClose = u'］';

// How far back from a 傍点 note its X is looked for: keeps a line of many notes whose X is
// missing linear, and is far beyond any real distance between X and its note.
constexpr qsizetype kDotsReach = 1024;

bool isBreak(char16_t c)
{
    return c == u'\n' || c == u'\r';
}

// The mark a range note opens: 傍点, 左に傍線, 縦中横 …
std::optional<Annotation> rangeNamed(QStringView name)
{
    Annotation a;
    if (name == u"縦中横") {
        a.kind = Annotation::Upright;
        return a;
    }
    a.kind = Annotation::Dots;
    if (name.startsWith(u"左に")) {
        a.left = true;
        name = name.sliced(2);
    }
    a.mark = markStyleNamed(name);
    if (a.mark == MarkStyle::None)
        return std::nullopt;
    return a;
}

// The mark a 「X」 note's tail sets: に傍点, の左に傍線, は縦中横 …
std::optional<Annotation> markNamed(QStringView tail)
{
    if (tail == u"は縦中横")
        return rangeNamed(u"縦中横");
    if (tail.startsWith(u"の左に"))
        return rangeNamed(tail.sliced(1));
    if (tail.startsWith(u'に') && tail != u"に縦中横")
        return rangeNamed(tail.sliced(1));
    return std::nullopt;
}

struct Layout
{
    enum Kind { None, Indent, Raise, BlockIndent, BlockRaise, EndIndent, EndRaise } kind = None;
    qint16 number = 0;
};

// A count of cells as the notes write it: １, 12, 三 (up to 十); -1 when it is none.
int cellCount(QStringView s)
{
    static const QStringView kanji = u"〇一二三四五六七八九十";
    if (s.size() == 1 && kanji.contains(s[0]))
        return int(kanji.indexOf(s[0]));
    if (s.isEmpty() || s.size() > 3)
        return -1;
    int n = 0;
    for (const QChar c : s) {
        const int d = c.unicode() >= u'０' && c.unicode() <= u'９' ? c.unicode() - u'０'
                      : c.isDigit() && c.unicode() < 0x80        ? c.unicode() - u'0'
                                                                  : -1;
        if (d < 0)
            return -1;
        n = n * 10 + d;
    }
    return n;
}

Layout layoutNamed(QStringView content)
{
    const auto numbered = [&](QStringView head, QStringView tail, Layout::Kind kind) {
        if (!content.startsWith(head) || !content.endsWith(tail) ||
            content.size() <= head.size() + tail.size())
            return Layout();
        const int n =
            cellCount(content.sliced(head.size(), content.size() - head.size() - tail.size()));
        return n >= 0 ? Layout{kind, qint16(std::min(n, 999))} : Layout();
    };
    if (content == u"地付き")
        return {Layout::Raise, 0};
    if (content == u"ここから地付き")
        return {Layout::BlockRaise, 0};
    if (content == u"ここで字下げ終わり")
        return {Layout::EndIndent, 0};
    if (content == u"ここで地付き終わり" || content == u"ここで字上げ終わり")
        return {Layout::EndRaise, 0};
    for (const Layout l : {numbered(u"ここから", u"字下げ", Layout::BlockIndent),
                           numbered(u"ここから地から", u"字上げ", Layout::BlockRaise),
                           numbered(u"地から", u"字上げ", Layout::Raise),
                           numbered(u"", u"字下げ", Layout::Indent)})
        if (l.kind != Layout::None)
            return l;
    return {};
}

constexpr int MarkStyles = int(MarkStyle::WavyLine) + 1;
constexpr int RangeSlots = 2 * MarkStyles + 1;

int rangeSlot(const Annotation& a)
{
    return a.kind == Annotation::Upright ? 2 * MarkStyles : int(a.mark) * 2 + (a.left ? 1 : 0);
}

// The character of a 外字 note: 「description」、第3水準1-86-29 (JIS X 0213 plane-row-cell),
// 第4水準2-12-34, or U+6AFA, each possibly followed by 、page-line.
std::optional<QString> gaijiOf(QStringView content)
{
    if (!content.startsWith(u'「'))
        return std::nullopt;
    const qsizetype quoteEnd = content.lastIndexOf(u"」、");
    if (quoteEnd < 0)
        return std::nullopt;
    QStringView code = content.sliced(quoteEnd + 2);
    const qsizetype more = code.indexOf(u'、');
    if (more >= 0)
        code = code.first(more);
    if (code.startsWith(u"U+") || code.startsWith(u"u+")) {
        bool ok = false;
        const uint c = code.sliced(2).toUInt(&ok, 16);
        if (!ok || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000) || c < 0x20)
            return std::nullopt;
        const char32_t c32 = c;
        return QString::fromUcs4(&c32, 1);
    }
    if (!code.startsWith(u"第3水準") && !code.startsWith(u"第4水準") &&
        !code.startsWith(u"第３水準") && !code.startsWith(u"第４水準"))
        return std::nullopt;
    const QList<QStringView> parts = code.sliced(4).split(u'-');
    if (parts.size() != 3)
        return std::nullopt;
    int numbers[3];
    for (int k = 0; k < 3; ++k) {
        bool ok = false;
        numbers[k] = parts[k].toInt(&ok);
        if (!ok)
            return std::nullopt;
    }
    QString c = jisX0213Character(numbers[0], numbers[1], numbers[2]);
    if (c.isEmpty())
        return std::nullopt;
    return c;
}

// Reads one line with notation at a time, keeping the text between notes in the source until
// a note has to be taken out: a text without notation is never copied.
class Reader
{
public:
    // Writes into out, whose buffers are emptied first but keep their memory: reading line
    // after line into one AozoraText allocates nothing once the buffers are large enough.
    Reader(QStringView source, AozoraText& out, AozoraBlock block = {})
        : m_src(source), m_d(source.utf16()), m_out(out.text), m_annotations(out.annotations),
          m_pageBreaks(out.pageBreaks), m_anchors(out.anchors), m_readings(out.readings),
          m_layouts(out.layouts), m_block(block)
    {
        m_out.truncate(0);
        m_annotations.clear();
        m_pageBreaks.clear();
        m_anchors.clear();
        m_readings.truncate(0);
        m_layouts.clear();
    }

    const AozoraBlock& block() const { return m_block; }

    void run()
    {
        const qsizetype n = m_src.size();
        qsizetype i = 0;
        while (i < n) {
            qsizetype end = i;
            bool special = false;
            for (; end < n && !isBreak(m_d[end]); ++end) {
                const char16_t c = m_d[end];
                special |= c == kBar || c == kOpen || c == kNoteOpen;
            }
            m_lineOut = outSize(i);
            m_lineHadNote = false;
            const AozoraBlock block = m_block;
            const qsizetype layoutsBefore = m_layouts.size();
            if (special)
                readLine(i, end);
            // A block's lines, not the lines of notes that open or close it; the line's own
            // notes come after, so they win.
            const bool notesOnly = m_lineHadNote && outSize(end) == m_lineOut;
            if (notesOnly)
                m_layouts.resize(layoutsBefore); // its 字下げ or 地付き has no text to move
            else if (block.active())
                m_layouts.insert(layoutsBefore, {m_lineOut, block.indent, block.raise});
            if (end == n)
                break;
            const qsizetype breakEnd =
                end + (m_d[end] == u'\r' && end + 1 < n && m_d[end + 1] == u'\n' ? 2 : 1);
            if (m_lineHadNote && outSize(end) == m_lineOut)
                remove(end, breakEnd); // a line of notes only leaves no empty line behind
            i = breakEnd;
        }
    }

    // Whether notation was taken out: if not, the text is the source itself and out.text was
    // left empty.
    bool changed() const { return !m_anchors.isEmpty(); }

    // Completes out.text: the source itself when nothing was taken out (shared when given).
    void finish(const QString* shared)
    {
        if (!changed())
            m_out = shared ? *shared : m_src.toString();
        else
            m_out.append(m_src.sliced(m_kept));
    }

    // Completes out.text only where notation was taken out.
    void finishChanged()
    {
        if (changed())
            m_out.append(m_src.sliced(m_kept));
    }

private:
    // Size the text would have if everything kept up to source position i were written out.
    qsizetype outSize(qsizetype i) const { return m_out.size() + (i - m_kept); }

    void flush(qsizetype i)
    {
        if (m_out.isEmpty() && m_out.capacity() < m_src.size())
            m_out.reserve(m_src.size());
        m_out.append(m_src.sliced(m_kept, i - m_kept));
        m_kept = i;
    }

    // Takes source [from, to) out of the text.
    void remove(qsizetype from, qsizetype to)
    {
        flush(from);
        m_kept = to;
        if (!m_anchors.isEmpty() && m_anchors.last().source == from)
            m_anchors.last().source = to;
        else
            m_anchors.append({to, m_out.size()});
    }

    // The first c at or after a position, remembered: asked with positions that only grow,
    // each one reads every character of the line at most once.
    struct Ahead
    {
        char16_t c;
        qsizetype from = -1;
        qsizetype at = -1;
        qsizetype next(const char16_t* d, qsizetype end, qsizetype pos)
        {
            if (pos < from || at < pos) {
                at = std::max(pos, at);
                if (pos < from)
                    at = pos;
                while (at < end && d[at] != c)
                    ++at;
            }
            from = pos;
            return at;
        }
    };

    void readLine(qsizetype i, qsizetype end)
    {
        Ahead noteClose{kNoteClose}, barOpen{kOpen}, nextBar{kBar}, rubyClose{kClose},
            reopen{kOpen};
        // The 》 closing a reading that opens at o, or -1: on this line, not empty, and with no
        // other 《 before it.
        const auto closing = [&](qsizetype o) -> qsizetype {
            const qsizetype c = rubyClose.next(m_d, end, o + 1);
            return c < end && c > o + 1 && reopen.next(m_d, end, o + 1) > c ? c : -1;
        };
        qsizetype explicitBase = -1;
        m_rubyEnd = m_lineOut;
        std::fill(std::begin(m_rangeStart), std::end(m_rangeStart), -1);
        while (i < end) {
            const char16_t c = m_d[i];
            if (c == kNoteOpen && i + 1 < end && m_d[i + 1] == kNoteMark) {
                const qsizetype close = noteClose.next(m_d, end, i + 2);
                if (close < end) {
                    note(i, close);
                    i = close + 1;
                    continue;
                }
            } else if (c == kBar) {
                if (i + 1 < end && m_d[i + 1] == kOpen) {
                    remove(i, i + 1);
                    i += 2;
                    continue;
                }
                const qsizetype open = barOpen.next(m_d, end, i + 1);
                if (open < end && nextBar.next(m_d, end, i + 1) > open && closing(open) >= 0) {
                    remove(i, i + 1);
                    explicitBase = outSize(i + 1);
                    ++i;
                    continue;
                }
            } else if (c == kOpen) {
                const qsizetype close = closing(i);
                if (close >= 0) {
                    const bool made = ruby(i, close, explicitBase);
                    explicitBase = -1;
                    if (made) {
                        i = close + 1;
                        continue;
                    }
                }
            }
            ++i;
        }
    }

    // 《reading》 at [open, close]: a ruby on the explicit base, or on the kanji before it.
    bool ruby(qsizetype open, qsizetype close, qsizetype explicitBase)
    {
        flush(open);
        const qsizetype baseEnd = m_out.size();
        qsizetype baseStart = explicitBase;
        if (baseStart < 0) {
            const char16_t* o = reinterpret_cast<const char16_t*>(m_out.constData());
            baseStart = baseEnd;
            while (baseStart > m_rubyEnd) {
                qsizetype k = baseStart - 1;
                char32_t c = o[k];
                if (QChar::isLowSurrogate(c) && k > m_rubyEnd && QChar::isHighSurrogate(o[k - 1])) {
                    --k;
                    c = QChar::surrogateToUcs4(o[k], o[k + 1]);
                }
                if (!isRubyBaseCharacter(c))
                    break;
                baseStart = k;
            }
        }
        if (baseStart >= baseEnd)
            return false;
        // A 傍点 note inside an explicit base came first and marks a later start.
        qsizetype k = m_annotations.size();
        while (k > 0 && m_annotations[k - 1].start > baseStart)
            --k;
        m_annotations.insert(k, {baseStart, baseEnd - baseStart, m_readings.size(),
                                 int(close - open - 1), Annotation::Ruby});
        m_readings.append(m_src.sliced(open + 1, close - open - 1));
        remove(open, close + 1);
        m_rubyEnd = baseEnd;
        return true;
    }

    // ［＃content］ at [start, close].
    void note(qsizetype start, qsizetype close)
    {
        const QStringView content = m_src.sliced(start + 2, close - start - 2);
        m_lineHadNote = true;
        const std::optional<QString> gaiji = gaijiOf(content);
        if (gaiji && start > m_kept && m_d[start - 1] == u'※' && outSize(start) > m_lineOut) {
            // ※ and the note give way to the character they describe.
            flush(start - 1);
            m_out.append(*gaiji);
            m_kept = close + 1;
            m_anchors.append({close + 1, m_out.size()});
            return;
        }
        remove(start, close + 1);
        const qsizetype at = m_out.size();
        if (content == u"改ページ" || content == u"改丁" || content == u"改見開き") {
            m_pageBreaks.append(at);
            return;
        }
        if (layoutNote(content, at))
            return;
        if (content.startsWith(u'「')) {
            const qsizetype quoteEnd = content.lastIndexOf(u'」');
            if (quoteEnd < 2)
                return;
            const QStringView target = content.sliced(1, quoteEnd - 1);
            const std::optional<Annotation> mark = markNamed(content.sliced(quoteEnd + 1));
            if (!mark)
                return;
            const qsizetype from = std::max(m_lineOut, at - kDotsReach);
            const qsizetype found = QStringView(m_out).sliced(from, at - from).lastIndexOf(target);
            if (found >= 0) {
                Annotation a = *mark;
                a.start = from + found;
                a.length = target.size();
                addMark(a);
            }
            return;
        }
        // A range: opened here, closed by the same name with 終わり, on this line.
        const bool closes = content.endsWith(u"終わり");
        const std::optional<Annotation> mark =
            rangeNamed(closes ? content.chopped(3) : content);
        if (!mark)
            return;
        const int slot = rangeSlot(*mark);
        if (!closes) {
            m_rangeStart[slot] = at;
        } else if (m_rangeStart[slot] >= m_lineOut && m_rangeStart[slot] < at) {
            Annotation a = *mark;
            a.start = m_rangeStart[slot];
            a.length = at - a.start;
            addMark(a);
            m_rangeStart[slot] = -1;
        }
    }

    // 字下げ, 地付き, 字上げ and their blocks.
    bool layoutNote(QStringView content, qsizetype at)
    {
        const Layout l = layoutNamed(content);
        switch (l.kind) {
        case Layout::None:
            return false;
        case Layout::Indent:
            if (at == m_lineOut)
                m_layouts.append({at, l.number, -1});
            break;
        case Layout::Raise:
            m_layouts.append({at, -1, l.number});
            break;
        case Layout::BlockIndent:
            m_block.indent = l.number;
            break;
        case Layout::BlockRaise:
            m_block.raise = l.number;
            break;
        case Layout::EndIndent:
            m_block.indent = 0;
            break;
        case Layout::EndRaise:
            m_block.raise = -1;
            break;
        }
        return true;
    }

    // In start order: only marks of this line's last kDotsReach units, or of a range on it,
    // can follow it.
    void addMark(const Annotation& a)
    {
        qsizetype k = m_annotations.size();
        while (k > 0 && m_annotations[k - 1].start > a.start)
            --k;
        m_annotations.insert(k, a);
    }

    QStringView m_src;
    const char16_t* m_d;
    QString& m_out;
    qsizetype m_kept = 0;    // source kept but not yet written out starts here
    qsizetype m_lineOut = 0; // the current line's start in the text
    qsizetype m_rubyEnd = 0; // an implicit base reaches back no further than here
    bool m_lineHadNote = false;
    qsizetype m_rangeStart[RangeSlots] = {}; // where an open range of each kind began, or -1
    QList<Annotation>& m_annotations;
    QList<qsizetype>& m_pageBreaks;
    QList<AozoraAnchor>& m_anchors;
    QString& m_readings;
    QList<LineLayout>& m_layouts;
    AozoraBlock m_block;
};

} // namespace

bool isRubyBaseCharacter(char32_t c)
{
    switch (c) {
    case U'々':
    case U'〆':
    case U'〇':
    case U'ヶ':
    case U'ヵ':
        return true;
    default:
        return QChar::script(c) == QChar::Script_Han;
    }
}

qsizetype AozoraText::textPosition(qsizetype sourcePosition) const
{
    const auto next =
        std::upper_bound(anchors.cbegin(), anchors.cend(), sourcePosition,
                         [](qsizetype p, const AozoraAnchor& a) { return p < a.source; });
    qsizetype t = sourcePosition;
    if (next != anchors.cbegin()) {
        const AozoraAnchor& a = *(next - 1);
        t = a.text + (sourcePosition - a.source);
    }
    if (next != anchors.cend())
        t = std::min(t, next->text); // inside notation that was taken out
    return std::clamp<qsizetype>(t, 0, text.size());
}

AozoraText parseAozora(const QString& source)
{
    AozoraText out;
    Reader reader(source, out);
    reader.run();
    reader.finish(&source);
    return out;
}

AozoraText parseAozora(QStringView source)
{
    AozoraText out;
    Reader reader(source, out);
    reader.run();
    reader.finish(nullptr);
    return out;
}

QStringView AozoraLineReader::read(QStringView lines)
{
    Reader reader(lines, m_parsed, m_block);
    reader.run();
    reader.finishChanged();
    m_block = reader.block();
    return reader.changed() ? QStringView(m_parsed.text) : lines;
}

MarkStyle markStyleNamed(QStringView name)
{
    static const std::pair<QStringView, MarkStyle> names[] = {
        {u"傍点", MarkStyle::Sesame},
        {u"白ゴマ傍点", MarkStyle::WhiteSesame},
        {u"丸傍点", MarkStyle::Dot},
        {u"白丸傍点", MarkStyle::WhiteDot},
        {u"黒三角傍点", MarkStyle::BlackTriangle},
        {u"白三角傍点", MarkStyle::WhiteTriangle},
        {u"二重丸傍点", MarkStyle::DoubleCircle},
        {u"蛇の目傍点", MarkStyle::Bullseye},
        {u"ばつ傍点", MarkStyle::Cross},
        {u"傍線", MarkStyle::Line},
        {u"二重傍線", MarkStyle::DoubleLine},
        {u"鎖線", MarkStyle::ChainLine},
        {u"破線", MarkStyle::DashedLine},
        {u"波線", MarkStyle::WavyLine},
    };
    for (const auto& [n, style] : names)
        if (name == n)
            return style;
    return MarkStyle::None;
}

bool isKnownNote(QStringView content)
{
    if (content == u"改ページ" || content == u"改丁" || content == u"改見開き")
        return true;
    if (layoutNamed(content).kind != Layout::None)
        return true;
    if (content.startsWith(u'「')) {
        const qsizetype quoteEnd = content.lastIndexOf(u'」');
        if (quoteEnd >= 2 && markNamed(content.sliced(quoteEnd + 1)))
            return true;
        return gaijiOf(content).has_value();
    }
    const bool closes = content.endsWith(u"終わり");
    return rangeNamed(closes ? content.chopped(3) : content).has_value();
}
