#include "text/AozoraText.h"

#include <algorithm>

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

// Reads one line with notation at a time, keeping the text between notes in the source until
// a note has to be taken out: a text without notation is never copied.
class Reader
{
public:
    // Writes into out, whose buffers are emptied first but keep their memory: reading line
    // after line into one AozoraText allocates nothing once the buffers are large enough.
    Reader(QStringView source, AozoraText& out)
        : m_src(source), m_d(source.utf16()), m_out(out.text), m_annotations(out.annotations),
          m_pageBreaks(out.pageBreaks), m_anchors(out.anchors), m_readings(out.readings)
    {
        m_out.truncate(0);
        m_annotations.clear();
        m_pageBreaks.clear();
        m_anchors.clear();
        m_readings.truncate(0);
    }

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
            if (special)
                readLine(i, end);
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
        remove(start, close + 1);
        m_lineHadNote = true;
        const qsizetype at = m_out.size();
        if (content == u"改ページ") {
            m_pageBreaks.append(at);
            return;
        }
        const QStringView dotsTail = u"」に傍点";
        if (content.size() > dotsTail.size() + 1 && content.startsWith(u'「') &&
            content.endsWith(dotsTail)) {
            const QStringView target = content.sliced(1, content.size() - 1 - dotsTail.size());
            const qsizetype from = std::max(m_lineOut, at - kDotsReach);
            const QStringView line = QStringView(m_out).sliced(from, at - from);
            const qsizetype found = line.lastIndexOf(target);
            if (found >= 0) {
                // In start order: only marks of this line's last kDotsReach units can follow it.
                const qsizetype start = from + found;
                qsizetype k = m_annotations.size();
                while (k > 0 && m_annotations[k - 1].start > start)
                    --k;
                m_annotations.insert(k, {start, target.size(), 0, 0, Annotation::Dots});
            }
        }
    }

    QStringView m_src;
    const char16_t* m_d;
    QString& m_out;
    qsizetype m_kept = 0;    // source kept but not yet written out starts here
    qsizetype m_lineOut = 0; // the current line's start in the text
    qsizetype m_rubyEnd = 0; // an implicit base reaches back no further than here
    bool m_lineHadNote = false;
    QList<Annotation>& m_annotations;
    QList<qsizetype>& m_pageBreaks;
    QList<AozoraAnchor>& m_anchors;
    QString& m_readings;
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
    Reader reader(lines, m_parsed);
    reader.run();
    reader.finishChanged();
    return reader.changed() ? QStringView(m_parsed.text) : lines;
}
