#include "text/LineBreaker.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <climits>

namespace {

constexpr quint8 kUnknown = 0;
constexpr quint8 kMeasured = 1;
constexpr quint8 kRefused = 2;

constexpr quint8 kSpace = 254;
constexpr quint8 kRefuse = 255;
// QTextEngine's itemizer cuts a run of one script into items of at most this many characters;
// no kerning crosses an item.
constexpr int kMaxItemLength = 4096;
// QTextLine::setLineWidth's limit (QFIXED_MAX), in pixels.
constexpr qreal kMaxWidth = INT_MAX / 256;

quint8 classify(char16_t u)
{
    // Breakable spaces: every other kind either does not break or is a script's own.
    if (u == u' ' || u == 0x3000)
        return kSpace;
    // Half-width voiced marks extend the grapheme before them and may merge with its glyph;
    // the object replacement character is laid out as an object.
    if (u == 0xFF9E || u == 0xFF9F || u == 0xFFFC)
        return kRefuse;
    const QChar c(u);
    switch (c.category()) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Space:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return kRefuse;
    default:
        break;
    }
    switch (c.direction()) {
    case QChar::DirL:
    case QChar::DirEN:
    case QChar::DirES:
    case QChar::DirET:
    case QChar::DirCS:
    case QChar::DirON:
        break;
    default:
        return kRefuse; // right-to-left, embeddings, marks
    }
    switch (c.script()) {
    case QChar::Script_Common:
    case QChar::Script_Latin:
    case QChar::Script_Greek:
    case QChar::Script_Cyrillic:
    case QChar::Script_Han:
    case QChar::Script_Hiragana:
    case QChar::Script_Katakana:
        return quint8(c.script());
    default:
        return kRefuse; // scripts whose shaping reorders, joins or composes
    }
}

const std::array<quint8, 65536>& classes()
{
    static const std::array<quint8, 65536> table = [] {
        std::array<quint8, 65536> t{};
        for (int u = 0; u < 65536; ++u)
            t[u] = classify(char16_t(u));
        return t;
    }();
    return table;
}

qint32 units(qreal pixels)
{
    return qRound(pixels * 64);
}

qint32 saturated(qint64 width)
{
    return qint32(std::min<qint64>(width, INT_MAX));
}

int glyphCount(const QTextLine& line)
{
    int count = 0;
    for (const QGlyphRun& run : line.glyphRuns())
        for (quint32 index : run.glyphIndexes())
            count += index == 0 ? 1000 : 1; // a missing glyph counts as a mismatch
    return count;
}

} // namespace

LineBreaker::LineBreaker(const QFont& font)
    : m_font(font), m_tables(256), m_recentPairs(size_t(1) << 16)
{
    m_minimumBearing = -qMin(0, int(QFontMetricsF(font).minRightBearing() * 64));
}

LineBreaker::~LineBreaker() = default;

bool LineBreaker::takes(const QTextOption& option) const
{
    const QTextOption::Flags own = QTextOption::IncludeTrailingSpaces |
                                   QTextOption::ShowTabsAndSpaces |
                                   QTextOption::ShowLineAndParagraphSeparators;
    return !(option.flags() & own) && option.textDirection() != Qt::RightToLeft &&
           m_font.letterSpacing() == 0 && m_font.wordSpacing() == 0 &&
           m_font.capitalization() == QFont::MixedCase;
}

LineBreaker::Glyph& LineBreaker::glyph(int script, char16_t c)
{
    std::unique_ptr<Table>& table = m_tables[script];
    if (!table)
        table = std::make_unique<Table>();
    std::unique_ptr<Page>& page = (*table)[c >> 8];
    if (!page)
        page = std::make_unique<Page>();
    return (*page)[c & 0xFF];
}

bool LineBreaker::shiftAdvance(QChar::Script script, char16_t c, int delta)
{
    Glyph& g = glyph(script, c);
    if (g.state != kMeasured)
        return false;
    g.advance += delta;
    return true;
}

bool LineBreaker::prepare(const QString& text)
{
    const int n = int(text.size());
    const char16_t* d = reinterpret_cast<const char16_t*>(text.utf16());
    const std::array<quint8, 65536>& kinds = classes();
    m_length = n;
    m_space.resize(n);
    m_script.resize(n);
    m_itemStart.resize(n);
    m_itemEnds.resize(n);
    m_advance.resize(n);
    m_bearing.resize(n);

    // Script runs as QUnicodeTools::initScripts makes them: Common characters join the run
    // before them, or the first run when they lead.
    int run = QChar::Script_Common;
    int runStart = 0;
    const auto closeRun = [&](int end) {
        for (int item = runStart; item < end; item += kMaxItemLength) {
            const int itemEnd = std::min(end, item + kMaxItemLength);
            for (int i = item; i < itemEnd; ++i) {
                m_script[i] = quint8(run);
                m_itemStart[i] = item;
                m_itemEnds[i] = itemEnd;
            }
        }
    };
    for (int i = 0; i < n; ++i) {
        const quint8 kind = kinds[d[i]];
        if (kind == kRefuse)
            return false;
        m_space[i] = kind == kSpace;
        const int script = kind == kSpace ? int(QChar::Script_Common) : kind;
        if (script == QChar::Script_Common || script == run)
            continue;
        if (!m_sample[script])
            m_sample[script] = d[i];
        if (run != QChar::Script_Common)
            closeRun(i), runStart = i;
        run = script;
    }
    closeRun(n);

    // The advances, after measuring what this line needs that has not been measured yet.
    std::vector<std::pair<int, char16_t>>& chars = m_wantedChars;
    std::vector<std::pair<int, std::pair<char16_t, char16_t>>>& pairs = m_wantedPairs;
    for (int attempt = 0;; ++attempt) {
        chars.clear();
        pairs.clear();
        for (int i = 0; i < n; ++i) {
            const Glyph& g = glyph(m_script[i], d[i]);
            if (g.state == kRefused)
                return false;
            if (g.state == kUnknown)
                chars.push_back({m_script[i], d[i]});
            m_advance[i] = g.advance;
            m_bearing[i] = g.negativeBearing;
        }
        for (int i = 0; i + 1 < n; ++i) {
            if (m_itemStart[i + 1] != m_itemStart[i])
                continue;
            const Pair* pair = findPair(pairKey(m_script[i], d[i], d[i + 1]));
            if (!pair) {
                pairs.push_back({m_script[i], {d[i], d[i + 1]}});
                continue;
            }
            if (pair->merges)
                return false;
            m_advance[i] += pair->first;
            m_advance[i + 1] += pair->second;
        }
        if (chars.empty() && pairs.empty())
            return true;
        if (attempt == 1)
            return false; // measuring left something unknown: never guess
        std::sort(chars.begin(), chars.end());
        chars.erase(std::unique(chars.begin(), chars.end()), chars.end());
        std::sort(pairs.begin(), pairs.end());
        pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
        // One layout per script: a run's script decides the font engine and the kerning.
        size_t c = 0, p = 0;
        while (c < chars.size() || p < pairs.size()) {
            const bool charFirst =
                c < chars.size() && (p == pairs.size() || chars[c].first <= pairs[p].first);
            const int script = charFirst ? chars[c].first : pairs[p].first;
            std::vector<char16_t> someChars;
            std::vector<std::pair<char16_t, char16_t>> somePairs;
            for (; c < chars.size() && chars[c].first == script; ++c)
                someChars.push_back(chars[c].second);
            for (; p < pairs.size() && pairs[p].first == script; ++p)
                somePairs.push_back(pairs[p].second);
            measure(script, someChars, somePairs);
        }
    }
}

const LineBreaker::Pair* LineBreaker::findPair(quint64 key)
{
    CachedPair& slot = m_recentPairs[(key * 0x9E3779B97F4A7C15ull) >> 48];
    if (slot.key == key)
        return &slot.pair;
    const auto found = m_pairs.constFind(key);
    if (found == m_pairs.cend())
        return nullptr;
    slot.key = key;
    slot.pair = *found;
    return &slot.pair;
}

void LineBreaker::measure(int script, const std::vector<char16_t>& chars,
                          const std::vector<std::pair<char16_t, char16_t>>& pairs)
{
    // One line per character and per pair, each ended by a line separator, which also ends
    // its item. A first line in the script's own character makes the Common characters that
    // follow part of a run of that script, as in the text.
    QString s;
    std::vector<int> at;
    if (script != QChar::Script_Common) {
        s += QChar(m_sample[script]);
        s += QChar::LineSeparator;
    }
    for (char16_t c : chars) {
        at.push_back(int(s.size()));
        s += QChar(c);
        s += QChar::LineSeparator;
    }
    for (const auto& [a, b] : pairs) {
        at.push_back(int(s.size()));
        s += QChar(a);
        s += QChar(b);
        s += QChar::LineSeparator;
    }
    QTextLayout layout(s, m_font);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::NoWrap);
    // Counts a space at the end of a line in its width.
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(kMaxWidth);
    layout.endLayout();

    size_t entry = 0;
    for (char16_t c : chars) {
        const int start = at[entry++];
        const QTextLine line = layout.lineForTextPosition(start);
        Glyph& g = glyph(script, c);
        const bool space = classes()[c] == kSpace;
        g.advance = units(line.cursorToX(start + 1)) - units(line.cursorToX(start));
        g.negativeBearing =
            space ? 0 : units(line.naturalTextWidth()) - units(line.horizontalAdvance());
        const int glyphs = glyphCount(line);
        g.state = glyphs == 1 || (space && glyphs == 0) ? kMeasured : kRefused;
    }
    for (const auto& [a, b] : pairs) {
        const int start = at[entry++];
        const QTextLine line = layout.lineForTextPosition(start);
        const qint32 x0 = units(line.cursorToX(start));
        const qint32 x1 = units(line.cursorToX(start + 1));
        const qint32 x2 = units(line.cursorToX(start + 2));
        const qint32 first = x1 - x0 - glyph(script, a).advance;
        const qint32 second = x2 - x1 - glyph(script, b).advance;
        Pair pair;
        pair.first = qint16(first);
        pair.second = qint16(second);
        // Qt gives no reliable glyph count for the spaces at the end of a line; a space merges
        // with nothing in a text font anyway.
        const bool spaces = classes()[a] == kSpace || classes()[b] == kSpace;
        pair.merges =
            (!spaces && glyphCount(line) != 2) || pair.first != first || pair.second != second;
        m_pairs.insert(pairKey(script, a, b), pair);
    }
}

int LineBreaker::previousGlyph(int position) const
{
    // QTextLine::layout_helper keeps the glyph before a stretch for its right bearing; it
    // looks it up among the glyphs of the stretch's item even when it lies in the item before.
    if (position <= 0)
        return -1;
    const int before = position - 1;
    if (m_itemStart[before] == m_itemStart[position])
        return before;
    const int mapped = m_itemStart[position] + (before - m_itemStart[before]);
    return mapped < m_itemEnds[position] ? mapped : -1;
}

int LineBreaker::layoutLine(int from, bool anywhere, qint32 width, qint32& textWidth) const
{
    // The steps of QTextLine::layout_helper for text of single-glyph characters: a stretch up
    // to the next break opportunity joins the line, with the spaces before it, while the line
    // and the ink of its last character fit; spaces hang past the end.
    const int n = m_length;
    // Wide enough for a line of millions of characters without a break opportunity.
    qint64 lineWidth = 0, stretchWidth = 0, spaceWidth = 0;
    int lineLength = 0, stretchLength = 0, spaceLength = 0;
    qint32 bearing = 0;
    bool bearingKnown = false;
    bool lastWasSpace = true;
    int pos = from;
    while (pos < n) {
        bearingKnown = false;
        const int end = m_itemEnds[pos];
        if (m_space[pos]) {
            lastWasSpace = true;
            while (pos < end && m_space[pos]) {
                spaceWidth += m_advance[pos];
                ++spaceLength;
                ++pos;
            }
            if (spaceWidth > width) { // spaces wider than the line end it
                textWidth = saturated(lineWidth);
                return from + lineLength + spaceLength;
            }
            continue;
        }
        lastWasSpace = false;
        const int previous = previousGlyph(pos);
        bool opportunity = false;
        do {
            stretchWidth += m_advance[pos];
            ++stretchLength;
            ++pos;
            if (pos >= n || m_space[pos] || m_break[pos]) {
                opportunity = true;
                break;
            }
        } while (!anywhere && pos < end);
        if (!opportunity && !anywhere)
            continue; // the stretch goes on in the next item
        const qint64 wanted = lineWidth + stretchWidth + spaceWidth;
        if (wanted + m_minimumBearing > width) {
            bearing = m_bearing[pos - 1];
            bearingKnown = true;
        }
        if (lineLength && wanted + (bearingKnown ? bearing : 0) > width) {
            textWidth = saturated(lineWidth + (previous >= 0 ? m_bearing[previous] : bearing));
            return from + lineLength + spaceLength;
        }
        lineWidth += stretchWidth + spaceWidth;
        lineLength += stretchLength + spaceLength;
        stretchWidth = spaceWidth = 0;
        stretchLength = spaceLength = 0;
    }
    // The end of the text: spaces left over join the line when they fit, and hang otherwise.
    if (!(lineLength && lineWidth + spaceWidth + (bearingKnown ? bearing : 0) > width)) {
        lineWidth += spaceWidth;
        lineLength += spaceLength;
        spaceLength = 0;
    }
    if (!bearingKnown && !lastWasSpace) {
        bearing = m_bearing[pos - 1];
        bearingKnown = true;
    }
    textWidth = saturated(lineWidth + (bearingKnown ? bearing : 0));
    return from + lineLength + spaceLength;
}

bool LineBreaker::breakLine(const QString& text, const QTextOption& option, qreal width,
                            std::vector<int>& starts)
{
    if (!takes(option) || !prepare(text)) {
        ++m_refused;
        return false;
    }
    ++m_taken;
    starts.assign(1, 0);
    const int n = m_length;
    const QTextOption::WrapMode mode = option.wrapMode();
    if (n == 0 || mode == QTextOption::NoWrap || mode == QTextOption::ManualWrap)
        return true;
    const qint32 limit = qint32(std::min(width, kMaxWidth) * 64); // QFixed::fromReal truncates
    // A line that fits whole, with the ink of any character past its end, is one line.
    qint64 whole = 0;
    qint32 ink = 0;
    for (int i = 0; i < n; ++i) {
        whole += m_advance[i];
        ink = std::max(ink, m_bearing[i]);
    }
    if (whole + ink <= limit)
        return true;
    m_break.assign(size_t(n) + 1, 0);
    m_finderBuffer.resize(size_t(n) + 1);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, QStringView(text), m_finderBuffer.data(),
                               qsizetype(m_finderBuffer.size()));
    for (qsizetype p = finder.toNextBoundary(); p >= 0 && p <= n; p = finder.toNextBoundary())
        m_break[size_t(p)] = 1;
    const bool anywhere = mode == QTextOption::WrapAnywhere;
    for (int from = 0;;) {
        qint32 textWidth = 0;
        int next = layoutLine(from, anywhere, limit, textWidth);
        // A line that does not fit even at its word boundaries is broken anywhere instead.
        if (mode == QTextOption::WrapAtWordBoundaryOrAnywhere && textWidth > limit)
            next = layoutLine(from, true, limit, textWidth);
        if (next >= n)
            return true;
        starts.push_back(next);
        from = next;
    }
}
