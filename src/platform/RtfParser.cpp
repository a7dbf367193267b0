/*
 * Reads RTF bytes in one pass into runs of text that share a character format. parse() splits the
 * input into braces, control words and plain bytes; a stack of states gives each group its own
 * style and destination, and the destination decides whether a byte becomes text, a font name, a
 * colour separator or nothing. Bytes gather in m_pendingBytes and are decoded together, so they
 * have to be flushed before the font or group changes. Fonts and colours are resolved when a run
 * starts, through a cache that is cleared when their tables change. A parser serves for one
 * parse() only, since the position is not rewound and the result is moved out.
 */
#include "platform/RtfParser.h"

#include <QBrush>
#include <QFont>
#include <algorithm>
#include <unordered_map>

namespace {

// What a control word does, rather than how it is spelled: several spellings share one value, as
// par, line and row all mean Paragraph.
enum class Word {
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Strike,
    FontSize,
    Foreground,
    Background,
    Plain,
    Font,
    DefaultFont,
    AnsiCodepage,
    Mac,
    Pc,
    Pca,
    UnicodeSkip,
    Unicode,
    Paragraph,
    Tab,
    Character,
    Binary,
    FontTable,
    ColorTable,
    Red,
    Green,
    Blue,
    FontCharset,
    FontCodepage,
    Ignored, // a destination whose text is not document text
};

struct WordInfo
{
    Word word;
    char16_t value = 0; // the character of Character, the underline style of Underline
};

// Built on the first call and kept for the whole run. The keys are views of string literals, so
// they stay valid, and the lookup is case-sensitive.
const std::unordered_map<std::string_view, WordInfo>& words()
{
    using U = QTextCharFormat;
    static const std::unordered_map<std::string_view, WordInfo> table = {
        {"b", {Word::Bold}},
        {"i", {Word::Italic}},
        {"ul", {Word::Underline, U::SingleUnderline}},
        {"uldb", {Word::Underline, U::SingleUnderline}},
        {"ulth", {Word::Underline, U::SingleUnderline}},
        {"ulw", {Word::Underline, U::SingleUnderline}},
        {"uld", {Word::Underline, U::DotLine}},
        {"ulthd", {Word::Underline, U::DotLine}},
        {"uldash", {Word::Underline, U::DashUnderline}},
        {"ulldash", {Word::Underline, U::DashUnderline}},
        {"ulthdash", {Word::Underline, U::DashUnderline}},
        {"ulthldash", {Word::Underline, U::DashUnderline}},
        {"uldashd", {Word::Underline, U::DashDotLine}},
        {"ulthdashd", {Word::Underline, U::DashDotLine}},
        {"uldashdd", {Word::Underline, U::DashDotDotLine}},
        {"ulthdashdd", {Word::Underline, U::DashDotDotLine}},
        {"ulwave", {Word::Underline, U::WaveUnderline}},
        {"ulhwave", {Word::Underline, U::WaveUnderline}},
        {"ululdbwave", {Word::Underline, U::WaveUnderline}},
        {"ulnone", {Word::UnderlineNone}},
        {"strike", {Word::Strike}},
        {"striked", {Word::Strike}},
        {"fs", {Word::FontSize}},
        {"cf", {Word::Foreground}},
        {"cb", {Word::Background}},
        {"chcbpat", {Word::Background}},
        {"highlight", {Word::Background}},
        {"plain", {Word::Plain}},
        {"f", {Word::Font}},
        {"deff", {Word::DefaultFont}},
        {"ansicpg", {Word::AnsiCodepage}},
        {"mac", {Word::Mac}},
        {"pc", {Word::Pc}},
        {"pca", {Word::Pca}},
        {"uc", {Word::UnicodeSkip}},
        {"u", {Word::Unicode}},
        {"par", {Word::Paragraph}},
        {"line", {Word::Paragraph}},
        {"sect", {Word::Paragraph}},
        {"page", {Word::Paragraph}},
        {"row", {Word::Paragraph}},
        {"tab", {Word::Tab}},
        {"cell", {Word::Tab}},
        {"emdash", {Word::Character, 0x2014}},
        {"endash", {Word::Character, 0x2013}},
        {"bullet", {Word::Character, 0x2022}},
        {"lquote", {Word::Character, 0x2018}},
        {"rquote", {Word::Character, 0x2019}},
        {"ldblquote", {Word::Character, 0x201C}},
        {"rdblquote", {Word::Character, 0x201D}},
        {"emspace", {Word::Character, 0x2003}},
        {"enspace", {Word::Character, 0x2002}},
        {"qmspace", {Word::Character, 0x2005}},
        {"bin", {Word::Binary}},
        {"fonttbl", {Word::FontTable}},
        {"colortbl", {Word::ColorTable}},
        {"red", {Word::Red}},
        {"green", {Word::Green}},
        {"blue", {Word::Blue}},
        {"fcharset", {Word::FontCharset}},
        {"cpg", {Word::FontCodepage}},
        {"stylesheet", {Word::Ignored}},
        {"info", {Word::Ignored}},
        {"pict", {Word::Ignored}},
        {"object", {Word::Ignored}},
        {"header", {Word::Ignored}},
        {"headerl", {Word::Ignored}},
        {"headerr", {Word::Ignored}},
        {"headerf", {Word::Ignored}},
        {"footer", {Word::Ignored}},
        {"footerl", {Word::Ignored}},
        {"footerr", {Word::Ignored}},
        {"footerf", {Word::Ignored}},
        {"footnote", {Word::Ignored}},
        {"fldinst", {Word::Ignored}},
        {"listtable", {Word::Ignored}},
        {"listoverridetable", {Word::Ignored}},
        {"revtbl", {Word::Ignored}},
        {"rsidtbl", {Word::Ignored}},
        {"filetbl", {Word::Ignored}},
        {"xe", {Word::Ignored}},
        {"tc", {Word::Ignored}},
        {"txe", {Word::Ignored}},
        {"pn", {Word::Ignored}},
        {"do", {Word::Ignored}},
        {"shp", {Word::Ignored}},
        {"nonshppict", {Word::Ignored}},
        {"themedata", {Word::Ignored}},
        {"colorschememapping", {Word::Ignored}},
        {"latentstyles", {Word::Ignored}},
        {"datastore", {Word::Ignored}},
        {"xmlnstbl", {Word::Ignored}},
        {"generator", {Word::Ignored}},
        {"author", {Word::Ignored}},
        {"operator", {Word::Ignored}},
        {"title", {Word::Ignored}},
        {"subject", {Word::Ignored}},
        {"keywords", {Word::Ignored}},
        {"comment", {Word::Ignored}},
        {"doccomm", {Word::Ignored}},
    };
    return table;
}

bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Returns -1 for a character that is not a hex digit, which is what ends the digit loop in
// readControl().
int hexValue(char c)
{
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Text keeps its lines as "\n" and carries no NUL, whatever the file spelled.
void normalizeBreaks(QString& s)
{
    if (s.contains(QChar(0)))
        s.remove(QChar(0));
    if (s.contains(u'\r')) {
        // CR LF is replaced before lone CR, or it would turn into two line breaks.
        s.replace(u"\r\n"_qs, u"\n"_qs);
        s.replace(u'\r', u'\n');
    }
}

} // namespace

std::optional<RtfDocument> RtfParser::parse()
{
    // The opening brace checked here makes the first pass of the loop push a state. state() needs
    // a non-empty stack, and the loop returns as soon as the stack empties.
    if (!m_bytes.startsWith(QByteArrayView("{\\rtf")))
        return std::nullopt;
    m_stack.reserve(64);
    while (m_pos < m_bytes.size()) {
        const char c = m_bytes[m_pos++];
        switch (c) {
        case '{':
            m_fallbackLeft = 0;
            // Waiting bytes belong to the font of the group they stand in, so they are decoded
            // before the stack changes.
            flushAll();
            if (int(m_stack.size()) >= kMaxDepth)
                return std::nullopt;
            // The new group starts as a copy of the enclosing one, so changes made inside it
            // vanish when it is popped.
            m_stack.push_back(m_stack.empty() ? State{} : state());
            break;
        case '}':
            m_fallbackLeft = 0;
            flushAll();
            closeGroup();
            if (m_stack.empty()) // the document's own group has ended; nothing after it counts
                return std::move(m_document);
            break;
        case '\\':
            if (!readControl())
                return std::nullopt;
            break;
        // Raw line breaks only wrap the source. They are neither text nor counted as fallback
        // characters.
        case '\r':
        case '\n':
            break;
        default:
            // The range test comes first, so other control bytes are dropped without using up a
            // fallback character.
            if ((uchar(c) >= 0x20 || c == '\t') && !skipFallback())
                textByte(c);
        }
    }
    // A file cut off inside its groups still shows what it holds.
    flushAll();
    return std::move(m_document);
}

bool RtfParser::readControl()
{
    // A lone backslash at the very end of the input is ignored.
    if (m_pos >= m_bytes.size())
        return true;
    const char first = m_bytes[m_pos];
    if (!isLetter(first)) {
        ++m_pos;
        if (first == '\'') {
            int value = 0;
            int digits = 0;
            // \'82 gives 8 * 16 + 2 = 130. With fewer than two digits no byte is produced, though
            // the escape still counts as one fallback character.
            while (digits < 2 && m_pos < m_bytes.size() && hexValue(m_bytes[m_pos]) >= 0)
                value = value * 16 + hexValue(m_bytes[m_pos++]), ++digits;
            if (!skipFallback() && digits == 2)
                textByte(char(value));
            return true;
        }
        if (!skipFallback())
            controlSymbol(first);
        return true;
    }
    const qsizetype start = m_pos;
    while (m_pos < m_bytes.size() && isLetter(m_bytes[m_pos]))
        ++m_pos;
    if (m_pos - start > kMaxWordLength)
        return false;
    const std::string_view word(m_bytes.data() + start, size_t(m_pos - start));
    bool negative = false;
    // The minus sign belongs to the word only when a digit follows; otherwise it is left in the
    // input as text.
    if (m_pos + 1 < m_bytes.size() && m_bytes[m_pos] == '-' && isDigit(m_bytes[m_pos + 1])) {
        negative = true;
        ++m_pos;
    }
    qint64 value = 0;
    int digits = 0;
    while (m_pos < m_bytes.size() && isDigit(m_bytes[m_pos])) {
        // Ten digits at most keep the sum far inside 64 bits, so it cannot overflow before the
        // clamp to int below.
        if (++digits > kMaxParameterDigits)
            return false;
        value = value * 10 + (m_bytes[m_pos++] - '0');
    }
    if (negative)
        value = -value;
    value =
        std::clamp<qint64>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    // One space ends the word and is swallowed; a second one is text.
    if (m_pos < m_bytes.size() && m_bytes[m_pos] == ' ')
        ++m_pos;
    // A whole control word counts as one fallback character. The data after a skipped \bin must
    // still be jumped over, or its raw bytes would be read as braces and control words.
    if (skipFallback()) {
        if (word == "bin" && digits > 0)
            skipBinary(int(value));
        return true;
    }
    controlWord(word, digits > 0, int(value));
    return true;
}

bool RtfParser::skipFallback()
{
    if (m_fallbackLeft <= 0)
        return false;
    --m_fallbackLeft;
    return true;
}

void RtfParser::skipBinary(int length)
{
    // Limits the jump to what is left, so m_pos never passes the end and never moves back.
    m_pos += std::clamp<qsizetype>(length, 0, m_bytes.size() - m_pos);
}

void RtfParser::controlSymbol(char c)
{
    switch (c) {
    case '\\':
    case '{':
    case '}':
        textByte(c);
        break;
    case '~':
        unicodeChar(0x00A0);
        break;
    case '_':
        unicodeChar(0x2011);
        break;
    // Skips the rest of the group even if the word after it is in the table, because controlWord()
    // returns early for a skipped destination.
    case '*':
        flushAll();
        state().destination = Destination::Skip;
        break;
    // A backslash before a line break means \par. Of a CR LF only the CR is taken here; parse()
    // then drops the LF.
    case '\r':
    case '\n':
        controlWord("par", false, 0);
        break;
    default: // \- \: \| and unknown symbols show nothing
        break;
    }
}

void RtfParser::closeGroup()
{
    if (m_stack.empty())
        return;
    // Catches an entry whose name lacks the closing semicolon. After a semicolon m_fontNumber is
    // already -1 and this does nothing.
    if (state().destination == Destination::FontTable)
        commitFont();
    m_stack.pop_back();
    // The enclosing style is back in force, so appendText() has to compare styles again.
    m_formatChanged = true;
}

void RtfParser::controlWord(std::string_view word, bool hasParameter, int parameter)
{
    const auto found = words().find(word);
    if (found == words().end())
        return; // paragraph, section and document controls: read and skipped
    const WordInfo info = found->second;
    if (info.word == Word::Unicode) {
        if (hasParameter) { // negative values stand for the upper half of 16 bits
            unicodeChar(char16_t(parameter < 0 ? parameter + 65536 : parameter));
            // Set in skipped groups as well, so that the fallback is consumed there in the same
            // way.
            m_fallbackLeft = state().unicodeSkip;
        }
        return;
    }
    // The word may change the font or the code page, so text read before it is decoded first under
    // the old ones.
    flushAll();
    State& s = state();
    const bool on = !hasParameter || parameter != 0;
    // These words count in any destination. \bin above all has to work inside a skipped picture,
    // whose raw data may contain braces.
    switch (info.word) {
    case Word::Binary:
        skipBinary(hasParameter ? parameter : 0);
        return;
    case Word::UnicodeSkip:
        s.unicodeSkip = std::max(0, parameter);
        return;
    case Word::AnsiCodepage:
        if (parameter > 0)
            m_documentCodepage = parameter;
        return;
    case Word::Mac:
        m_documentCodepage = 10000;
        return;
    case Word::Pc:
        m_documentCodepage = 437;
        return;
    case Word::Pca:
        m_documentCodepage = 850;
        return;
    case Word::DefaultFont:
        m_defaultFont = parameter;
        return;
    default:
        break;
    }
    if (s.destination == Destination::Skip)
        return;
    if (s.destination == Destination::FontTable) {
        if (info.word == Word::Font) {
            // A new \f also closes the entry before it. Charset 1 and code page 0 mean that
            // nothing has been given yet, which leaves the entry on the document's page.
            commitFont();
            m_fontNumber = parameter;
            m_fontCharset = 1;
            m_fontCodepage = 0;
        } else if (info.word == Word::FontCharset) {
            m_fontCharset = parameter;
        } else if (info.word == Word::FontCodepage) {
            m_fontCodepage = parameter;
        } else if (info.word == Word::Ignored) {
            // Only this nested group is skipped; once it closes, the enclosing group is still
            // reading the font table.
            s.destination = Destination::Skip;
        }
        return;
    }
    if (s.destination == Destination::ColorTable) {
        const int component = std::clamp(parameter, 0, 255);
        if (info.word == Word::Red)
            m_red = component, m_colorGiven = true;
        else if (info.word == Word::Green)
            m_green = component, m_colorGiven = true;
        else if (info.word == Word::Blue)
            m_blue = component, m_colorGiven = true;
        return;
    }
    switch (info.word) {
    case Word::FontTable:
        s.destination = Destination::FontTable;
        // No entry is open until an \f names one, and name bytes read before that are dropped.
        m_fontNumber = -1;
        return;
    case Word::ColorTable:
        s.destination = Destination::ColorTable;
        m_colors.clear();
        // Cached formats hold colours already looked up in the old table.
        m_formats.clear();
        m_colorGiven = false;
        m_red = m_green = m_blue = 0;
        return;
    case Word::Ignored:
        s.destination = Destination::Skip;
        return;
    case Word::Paragraph:
        appendText(u"\n"_qs);
        return;
    case Word::Tab:
        appendText(u"\t"_qs);
        return;
    case Word::Character:
        appendText(QString(QChar(info.value)));
        return;
    default:
        break;
    }
    // Only marks a possible change. Words that cancel out, such as \b\b0, start no new run,
    // because appendText() compares the resulting styles.
    m_formatChanged = true;
    Style& style = s.style;
    switch (info.word) {
    case Word::Bold:
        style.bold = on;
        break;
    case Word::Italic:
        style.italic = on;
        break;
    case Word::Underline:
        style.underline = on ? info.value : 0;
        break;
    case Word::UnderlineNone:
        style.underline = 0;
        break;
    case Word::Strike:
        style.strike = on;
        break;
    case Word::FontSize:
        if (hasParameter && parameter > 0) // up to the largest size writers offer
            style.size = std::min(parameter, 3276);
        break;
    case Word::Foreground:
        // An index outside the table, or one whose entry is empty, becomes -1, the editor's own
        // colour. The lookup uses the table as read so far.
        style.foreground = color(parameter).isValid() ? parameter : -1;
        break;
    case Word::Background:
        style.background = color(parameter).isValid() ? parameter : -1;
        break;
    case Word::Plain:
        style = Style();
        break;
    case Word::Font:
        style.font = parameter;
        break;
    default:
        break;
    }
}

// Falls back to the document's page for a font that is not in the table. A negative number stands
// for the default font.
int RtfParser::codepage(int font) const
{
    const auto found = m_fonts.constFind(font < 0 ? m_defaultFont : font);
    return found != m_fonts.cend() && found->codepage ? found->codepage : m_documentCodepage;
}

// Properties at their defaults are left unset in the format. The reference points into m_formats
// and holds only until that hash next changes.
const QTextCharFormat& RtfParser::format(const Style& style)
{
    const auto found = m_formats.constFind(style);
    if (found != m_formats.cend())
        return *found;
    // A full cache is emptied as a whole; formats still in use are simply built again.
    if (m_formats.size() >= kMaxFormats)
        m_formats.clear();
    QTextCharFormat f;
    const auto font = m_fonts.constFind(style.font < 0 ? m_defaultFont : style.font);
    if (font != m_fonts.cend() && !font->name.isEmpty())
        f.setFontFamilies(QStringList{font->name});
    if (style.size)
        f.setFontPointSize(style.size / 2.0);
    if (style.bold)
        f.setFontWeight(QFont::Bold);
    if (style.italic)
        f.setFontItalic(true);
    if (style.underline)
        f.setUnderlineStyle(QTextCharFormat::UnderlineStyle(style.underline));
    if (style.strike)
        f.setFontStrikeOut(true);
    if (const QColor c = color(style.foreground); c.isValid())
        f.setForeground(c);
    if (const QColor c = color(style.background); c.isValid())
        f.setBackground(c);
    return *m_formats.insert(style, f);
}

void RtfParser::textByte(char c)
{
    switch (state().destination) {
    case Destination::Text:
        // A byte after a lone high surrogate means its low half is not coming. The flush writes
        // U+FFFD first, which keeps the text in order.
        if (m_pendingHigh)
            flushAll();
        // Bytes are collected rather than decoded singly, because a character may take two:
        // \'82\'a0 in CP932 is the single character U+3042.
        m_pendingBytes += c;
        return;
    case Destination::FontTable:
        if (c == ';')
            commitFont();
        else if (m_fontNumber >= 0)
            m_fontNameBytes += c;
        return;
    // The colour values come from control words; only the semicolon matters among the bytes.
    case Destination::ColorTable:
        if (c == ';')
            commitColor();
        return;
    case Destination::Skip:
        return;
    }
}

void RtfParser::unicodeChar(char16_t c)
{
    const Destination destination = state().destination;
    if (destination == Destination::FontTable && m_fontNumber >= 0) {
        // The bytes collected so far come before this character in the name, so they are decoded
        // and appended first.
        m_fontName += m_decoder.decode(m_fontNameBytes, fontEntryCodepage());
        m_fontNameBytes.clear();
        // Surrogates are left out of font names; pairs are joined only in document text.
        if (!QChar::isSurrogate(c))
            m_fontName += QChar(c);
        return;
    }
    if (destination != Destination::Text)
        return;
    // Not flushAll(), which would also give up a high surrogate whose low half may be this very
    // character.
    flushBytes();
    if (QChar::isHighSurrogate(c)) {
        if (m_pendingHigh)
            appendText(QString(QChar(0xFFFD)));
        m_pendingHigh = c;
        return;
    }
    if (QChar::isLowSurrogate(c)) {
        // The waiting half is taken and cleared before appending. A low half with nothing before
        // it becomes U+FFFD.
        const bool paired = m_pendingHigh != 0;
        const char16_t pair[2] = {m_pendingHigh, c};
        m_pendingHigh = 0;
        appendText(paired ? QString(reinterpret_cast<const QChar*>(pair), 2)
                          : QString(QChar(0xFFFD)));
        return;
    }
    // An ordinary character follows a high half, so that half is replaced before the character
    // itself is added.
    if (m_pendingHigh) {
        m_pendingHigh = 0;
        appendText(QString(QChar(0xFFFD)));
    }
    switch (c) {
    case 0:
        return;
    case 0x0A:
    case 0x0D:
    case 0x2028:
    case 0x2029:
        appendText(u"\n"_qs);
        return;
    case 0xFFFE:
    case 0xFFFF:
        appendText(QString(QChar(0xFFFD)));
        return;
    default:
        appendText(QString(QChar(c)));
    }
}

void RtfParser::flushBytes()
{
    if (m_pendingBytes.isEmpty())
        return;
    // Uses the font of the current state, which is right only because callers flush before that
    // state changes.
    QString text =
        m_decoder.decode(m_pendingBytes, codepage(state().style.font), &m_document.invalidBytes);
    m_pendingBytes.clear();
    normalizeBreaks(text);
    appendText(text);
}

// Needed wherever text is interrupted for good. Bytes and a waiting surrogate are not held
// together, since each flushes the other on arrival.
void RtfParser::flushAll()
{
    flushBytes();
    if (m_pendingHigh) {
        m_pendingHigh = 0;
        appendText(QString(QChar(0xFFFD)));
    }
}

void RtfParser::appendText(const QString& s)
{
    if (s.isEmpty())
        return;
    // The style comparison is skipped while nothing has changed. The flag starts out true and the
    // run list empty, so the first text always creates the run that last() relies on.
    if (m_formatChanged) {
        m_formatChanged = false;
        if (m_document.runs.isEmpty() || m_runStyle != state().style) {
            m_runStyle = state().style;
            m_document.runs.append(RtfRun{QString(), format(m_runStyle)});
        }
    }
    m_document.runs.last().text += s;
}

void RtfParser::commitFont()
{
    if (m_fontNumber < 0)
        return;
    const int entryCodepage = fontEntryCodepage();
    // At the limit new numbers are ignored, but a number already in the table can still be
    // redefined.
    if (m_fonts.contains(m_fontNumber) || m_fonts.size() < kMaxFonts) {
        const QString name =
            (m_fontName + m_decoder.decode(m_fontNameBytes, entryCodepage)).trimmed();
        // The code page is settled at this point, so a later \ansicpg does not alter fonts already
        // stored.
        m_fonts.insert(m_fontNumber, Font{name, entryCodepage});
        // Cached formats may carry the old name of this font number.
        m_formats.clear();
    }
    // Marks the entry as closed, which makes a second commit at the end of its group harmless.
    m_fontNumber = -1;
    m_fontNameBytes.clear();
    m_fontName.clear();
}

int RtfParser::fontEntryCodepage() const
{
    // An explicit \cpg wins over the charset, and the charset over the document's page.
    return m_fontCodepage ? m_fontCodepage
                          : RtfDecoder::codepageForCharset(m_fontCharset, m_documentCodepage);
}

void RtfParser::commitColor()
{
    // An entry without components is stored as an invalid colour to keep the numbering. In
    // ";\red255\green0\blue0;" index 0 is empty and index 1 is red.
    if (int(m_colors.size()) < kMaxColors)
        m_colors.push_back(m_colorGiven ? QColor(m_red, m_green, m_blue) : QColor());
    m_red = m_green = m_blue = 0;
    m_colorGiven = false;
}

QColor RtfParser::color(int index) const
{
    // The sign is tested before the cast, since -1 would otherwise turn into a huge index. The
    // invalid colour returned here tells callers to use the editor's own.
    if (index < 0 || size_t(index) >= m_colors.size())
        return {};
    return m_colors[size_t(index)];
}
