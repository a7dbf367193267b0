#pragma once

#include "platform/RtfCodepage.h"
#include "platform/RtfReader.h"

#include <QColor>
#include <QHash>
#include <string_view>
#include <vector>

// One pass over the bytes of an RTF file. Every input is bounded: group depth, control-word and
// parameter length, \bin lengths, and the counts of fonts and colours; overlong words and too
// deep nesting make the whole file unreadable as RTF rather than guessed at.
class RtfParser
{
public:
    static constexpr int kMaxDepth = 512;
    static constexpr int kMaxWordLength = 32;
    static constexpr int kMaxParameterDigits = 10;
    static constexpr int kMaxFonts = 4096;
    static constexpr int kMaxColors = 4096;
    static constexpr int kMaxFormats = 4096; // formats kept for reuse

    explicit RtfParser(QByteArrayView bytes) : m_bytes(bytes) {}
    std::optional<RtfDocument> parse();

private:
    enum class Destination { Text, Skip, FontTable, ColorTable };
    // Character properties as read; turned into a shared QTextCharFormat only when a run
    // starts, so groups and format changes cost no allocation.
    struct Style
    {
        int font = -1;       // -1: the default font
        int size = 0;        // half points; 0: the editor's size
        int foreground = -1; // colour table index; -1: the editor's colour
        int background = -1;
        int underline = 0; // a QTextCharFormat::UnderlineStyle
        bool bold = false;
        bool italic = false;
        bool strike = false;
        bool operator==(const Style&) const = default;
        friend size_t qHash(const Style& s, size_t seed = 0)
        {
            return qHashMulti(seed, s.font, s.size, s.foreground, s.background, s.underline, s.bold,
                              s.italic, s.strike);
        }
    };
    struct State
    {
        Style style;
        int unicodeSkip = 1;
        Destination destination = Destination::Text;
    };
    struct Font
    {
        QString name;
        int codepage = 0;
    };

    bool readControl();
    void controlWord(std::string_view word, bool hasParameter, int parameter);
    void controlSymbol(char c);
    void closeGroup();
    bool skipFallback();
    void skipBinary(int length);

    void textByte(char c);
    void unicodeChar(char16_t c);
    void appendText(const QString& s);
    void flushBytes();
    void flushAll();

    int codepage(int font) const;
    const QTextCharFormat& format(const Style& style);
    void commitFont();
    int fontEntryCodepage() const;
    void commitColor();
    QColor color(int index) const;

    State& state() { return m_stack.back(); }

    QByteArrayView m_bytes;
    qsizetype m_pos = 0;
    std::vector<State> m_stack;
    RtfDocument m_document;
    bool m_formatChanged = true;
    Style m_runStyle;
    QHash<Style, QTextCharFormat> m_formats;
    int m_fallbackLeft = 0;     // characters still to skip after \uN
    char16_t m_pendingHigh = 0; // a high surrogate waiting for its low half
    QByteArray m_pendingBytes;  // 8-bit text not yet decoded, all in the current state's font
    RtfDecoder m_decoder;

    int m_documentCodepage = 932; // the ANSI code page of the platform the format came from
    int m_defaultFont = -1;
    QHash<int, Font> m_fonts;
    int m_fontNumber = -1; // the font table entry being read
    int m_fontCharset = 1;
    int m_fontCodepage = 0;
    QByteArray m_fontNameBytes;
    QString m_fontName;

    std::vector<QColor> m_colors;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_colorGiven = false;
};
