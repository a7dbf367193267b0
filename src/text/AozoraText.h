#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// Aozora notation as web-novel sites and Aozora Bunko write it, read into plain text plus marks.
//
// Ruby: ｜base《reading》, or base《reading》 where the base is the run of kanji (with 々〆〇ヶヵ)
// right before 《 on the same line, not reaching back into an earlier base. ［＃改ページ］,
// ［＃改丁］ and ［＃改見開き］ begin a new page. ［＃「X」に傍点］ (or another 傍点 or 傍線 kind,
// 「X」の左に… on the left) marks the nearest X before it on the same line, and so does
// ［＃「X」は縦中横］ (X in one cell); ［＃傍点］X［＃傍点終わり］ (any kind, 左に…, 縦中横) marks X on
// one line. ※［＃「…」、第3水準1-86-29］ (or 第4水準, or U+XXXX) puts that JIS X 0213 or
// Unicode character in place of ※. Any other ［＃…］ is dropped (isKnownNote says which are
// known). A line that held nothing but ［＃…］ notes is dropped with its break.
// What does not close on its own line stays as text: 《 without 》, ［＃ without ］, ｜ with no
// 《…》 after it, and 《…》 with neither ｜ nor kanji before it. ｜《 writes a plain 《 (the way
// the sites escape it); the ｜ is dropped.

// What is drawn beside a stretch: the 傍点 kinds (plain 傍点 is the sesame ﹅) and the 傍線 kinds.
enum class MarkStyle : quint8 {
    None,
    Sesame,        // 傍点 ﹅
    WhiteSesame,   // 白ゴマ傍点 ﹆
    Dot,           // 丸傍点 ●
    WhiteDot,      // 白丸傍点 ○
    BlackTriangle, // 黒三角傍点 ▲
    WhiteTriangle, // 白三角傍点 △
    DoubleCircle,  // 二重丸傍点 ◎
    Bullseye,      // 蛇の目傍点 ◉
    Cross,         // ばつ傍点 ×
    Line,          // 傍線
    DoubleLine,    // 二重傍線
    ChainLine,     // 鎖線
    DashedLine,    // 破線
    WavyLine,      // 波線
};

// The style a note names (傍点, 白ゴマ傍点 … 波線), or None.
MarkStyle markStyleNamed(QStringView name);

// A mark set on a stretch of AozoraText::text. The reading of a ruby is kept in
// AozoraText::readings (read it with AozoraText::ruby()), so a document with a ruby on every
// line costs no allocation per ruby.
struct Annotation
{
    enum Kind { Ruby, Dots, Upright };
    qsizetype start = 0;   // first UTF-16 unit of the stretch in AozoraText::text
    qsizetype length = 0;  // UTF-16 units, never 0 and never across a line break
    qsizetype reading = 0; // for Ruby: where its reading starts in AozoraText::readings
    int readingLength = 0; // UTF-16 units of the reading; 0 for Dots
    Kind kind = Ruby;      // Dots: any 傍点 or 傍線 (mark); Upright: 縦中横, one cell
    MarkStyle mark = MarkStyle::Sesame; // for Dots
    bool left = false;                  // for Dots: on the left of the column (左に)
};
Q_DECLARE_TYPEINFO(Annotation, Q_RELOCATABLE_TYPE);

// Where the source and the text line up again after notation that was taken out: from
// `source` on, source position source + k is text position text + k (up to the next anchor).
struct AozoraAnchor
{
    qsizetype source = 0;
    qsizetype text = 0;
};
Q_DECLARE_TYPEINFO(AozoraAnchor, Q_PRIMITIVE_TYPE);

// Where a line's text stands in its columns: from `position` on (a line's start, or where a
// 地付き note stood), columns begin `indent` cells down (字下げ; -1: as they were), and the rest
// of the line, when it fits, ends `raise` cells above the foot (0 地付き, N 地からN字上げ; -1: not).
struct LineLayout
{
    qsizetype position = 0;
    qint16 indent = -1;
    qint16 raise = -1;
};
Q_DECLARE_TYPEINFO(LineLayout, Q_PRIMITIVE_TYPE);

// A ［＃ここから…］ block in force between lines: the indent or raise of every line in it.
struct AozoraBlock
{
    qint16 indent = 0;
    qint16 raise = -1;
    bool active() const { return indent > 0 || raise >= 0; }
};

struct AozoraText
{
    // The source without its notation. Line breaks stay as they were (CR LF, LF or a lone CR
    // each end a line; a break at the very end opens no further line), so a source without
    // notation is shared, not copied.
    QString text;
    QList<Annotation> annotations; // sorted by start; rubies never overlap, dots may overlap one
    QList<qsizetype> pageBreaks;   // ascending positions in text where ［＃改ページ］ stood
    QList<AozoraAnchor> anchors;   // ascending; one per piece of notation taken out
    QList<LineLayout> layouts;     // ascending positions: 字下げ, 地付き, 地からN字上げ
    QString readings;              // the rubies' readings, one after the other

    QStringView ruby(const Annotation& a) const
    {
        return QStringView(readings).sliced(a.reading, a.readingLength);
    }

    // The text position of a source position (one inside notation maps to where it was).
    qsizetype textPosition(qsizetype sourcePosition) const;
};

AozoraText parseAozora(const QString& source);
AozoraText parseAozora(QStringView source);

// Reads a text in pieces of whole lines (notation never reaches past its line, so a piece
// reads as it does within the whole text), reusing its buffers from piece to piece.
class AozoraLineReader
{
public:
    // The piece without its notation: the piece itself when it has none. Valid until the next
    // read; so are parsed()'s annotations, page breaks and anchors, in the piece's positions
    // (parsed().text is empty when the piece itself is returned).
    QStringView read(QStringView lines);
    const AozoraText& parsed() const { return m_parsed; }
    // The ［＃ここから…］ block in force after the lines read, carried to the next read.
    const AozoraBlock& block() const { return m_block; }
    void setBlock(const AozoraBlock& block) { m_block = block; }

private:
    AozoraText m_parsed;
    AozoraBlock m_block;
};

// Whether the program knows a note's content (what stands between ［＃ and ］).
bool isKnownNote(QStringView content);

// Whether c may form an implicit ruby base: a kanji, or one of 々〆〇ヶヵ.
bool isRubyBaseCharacter(char32_t c);
