#pragma once

#include <QChar>
#include <QFont>
#include <QHash>
#include <QString>
#include <QTextOption>
#include <array>
#include <memory>
#include <vector>

// Breaks a line of plain text into display lines where QTextLayout breaks it, without shaping
// it: a QTextLayout costs 28-56 µs a line, which makes counting the display lines of a large
// document take seconds.
//
// Widths are sums of per-character advances and of the adjustments of kerned pairs, each
// measured once through QTextLayout itself (so fallback fonts and rounding are Qt's), in
// QTextLayout's own 1/64 px units; break opportunities come from QTextBoundaryFinder, which
// uses Qt's line-break rules. Text it cannot take exactly (tabs, soft hyphens, surrogates,
// combining marks, right-to-left and complex scripts, glyphs that merge) is refused: the
// caller lays such a line out with QTextLayout. The tables belong to one font; a breaker for
// another font is a new breaker. GUI thread only: it measures with the font.
class LineBreaker
{
public:
    explicit LineBreaker(const QFont& font);
    ~LineBreaker();
    LineBreaker(const LineBreaker&) = delete;
    LineBreaker& operator=(const LineBreaker&) = delete;

    // Whether lines laid out with this font under option can be taken at all.
    bool takes(const QTextOption& option) const;
    // The start of each display line of text when QTextLayout lays it out with this font under
    // option at width (QTextLine::setLineWidth's), the first 0. False, with starts undefined,
    // when the line is one to lay out with QTextLayout.
    bool breakLine(const QString& text, const QTextOption& option, qreal width,
                   std::vector<int>& starts);

    // How many lines breakLine took and refused so far.
    qint64 taken() const { return m_taken; }
    qint64 refused() const { return m_refused; }

    // For the differential test: shifts the measured advance of c, in a run of script's text,
    // by delta 1/64 px. False when c has not been measured there yet.
    bool shiftAdvance(QChar::Script script, char16_t c, int delta);

private:
    struct Glyph
    {
        qint32 advance = 0;
        qint32 negativeBearing = 0; // how far the ink passes the advance, or 0
        quint8 state = 0;           // kUnknown, kMeasured or kRefused
    };
    struct Pair
    {
        qint16 first = 0;  // what the pair adds to the first character's advance
        qint16 second = 0; // and to the second's
        bool merges = false;
    };
    // A direct-mapped copy of recently used pairs in front of the hash.
    struct CachedPair
    {
        quint64 key = 0;
        Pair pair;
    };
    using Page = std::array<Glyph, 256>;
    using Table = std::array<std::unique_ptr<Page>, 256>;

    Glyph& glyph(int script, char16_t c);
    static quint64 pairKey(int script, char16_t a, char16_t b)
    {
        return (quint64(script) << 32) | (quint64(a) << 16) | b;
    }
    const Pair* findPair(quint64 key);
    bool prepare(const QString& text);
    void measure(int script, const std::vector<char16_t>& chars,
                 const std::vector<std::pair<char16_t, char16_t>>& pairs);
    // Lays out one line from from as QTextLine::layout_helper does; returns where the next
    // starts and sets textWidth to the width Qt gives that line.
    int layoutLine(int from, bool anywhere, qint32 width, qint32& textWidth) const;
    int itemEnd(int position) const;
    int previousGlyph(int position) const;

    QFont m_font;
    qint32 m_minimumBearing = 0;
    std::vector<std::unique_ptr<Table>> m_tables; // by script
    std::array<char16_t, 256> m_sample{};         // a character of each script, or 0
    QHash<quint64, Pair> m_pairs;
    std::vector<CachedPair> m_recentPairs;
    qint64 m_taken = 0;
    qint64 m_refused = 0;

    // The line being broken.
    int m_length = 0;
    std::vector<qint32> m_advance;
    std::vector<qint32> m_bearing;
    std::vector<quint8> m_space;
    std::vector<quint8> m_break;  // a break opportunity before the character
    std::vector<int> m_itemStart; // the start of each character's item
    std::vector<int> m_itemEnds;  // the end of each character's item
    std::vector<quint8> m_script;
    std::vector<unsigned char> m_finderBuffer;
    std::vector<std::pair<int, char16_t>> m_wantedChars;
    std::vector<std::pair<int, std::pair<char16_t, char16_t>>> m_wantedPairs;
};
