/*
 * Keeps a profile file as a list of raw lines and scans it anew for each read or write, so there
 * is no index to keep in step. Reads pass through findSection, findKey and value, with the typed
 * readers converting what value returns. The typed writers end in writeString, which replaces one
 * line or adds new ones. Where a section or key occurs twice, the first one is used and the later
 * ones are left alone.
 */
#include "platform/IniFile.h"

#include "platform/Cp932.h"
#include "platform/StrToInt.h"

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView trimBlanks(QStringView s)
{
    qsizetype begin = 0, end = s.size();
    while (begin < end && isBlank(s[begin]))
        ++begin;
    while (end > begin && isBlank(s[end - 1]))
        --end;
    return s.sliced(begin, end - begin);
}

// The name of a "[name]" line; std::nullopt for any other line.
std::optional<QStringView> sectionName(QStringView line)
{
    const QStringView t = trimBlanks(line);
    if (!t.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = t.indexOf(u']');
    // A missing "]" is tolerated. "[View]" has close at 5 and "[View" has size 5, so both take 4
    // characters from index 1 and give "View". Text behind the bracket is ignored.
    return trimBlanks(t.sliced(1, (close < 0 ? t.size() : close) - 1));
}

bool isComment(QStringView line)
{
    const QStringView t = trimBlanks(line);
    return t.startsWith(u';');
}

// The key of a "key=value" line; empty for lines without "=".
QStringView keyOf(QStringView line)
{
    const qsizetype eq = line.indexOf(u'=');
    // A comment gives no key even with "=" in it, so "; size=3" is neither read nor overwritten as
    // a setting.
    return eq < 0 || isComment(line) ? QStringView() : trimBlanks(line.first(eq));
}

bool sameName(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The longest start of value that fits into maxBytes, cut between whole characters. With a limit
// of 3, two kana of two bytes each keep only the first, since the second would make 4.
QString cutToBytes(QStringView value, qsizetype maxBytes)
{
    qsizetype bytes = 0, i = 0;
    while (i < value.size()) {
        const qsizetype step = value[i].isHighSurrogate() && i + 1 < value.size() ? 2 : 1;
        const qsizetype size = Cp932::byteLength(value.sliced(i, step));
        if (bytes + size > maxBytes)
            break;
        bytes += size;
        i += step;
    }
    return value.first(i).toString();
}

} // namespace

IniFile IniFile::fromBytes(QByteArrayView bytes)
{
    IniFile ini;
    const QString text = Cp932::decode(bytes).text;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] != u'\r' && text[i] != u'\n')
            continue;
        ini.m_lines << text.sliced(start, i - start);
        // CR LF is one line end; without this skip the LF would add an empty line.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    // Only a last line without a line end is left here; text that ends in one gets no extra empty
    // line.
    if (start < text.size())
        ini.m_lines << text.sliced(start);
    return ini;
}

std::optional<QByteArray> IniFile::toBytes() const
{
    QString text;
    // The last line gets an ending too, even if the file was read without one.
    for (const QString& line : m_lines)
        text += line + QStringLiteral("\r\n");
    Cp932::Encoded encoded = Cp932::encode(text);
    if (encoded.badIndex >= 0)
        return std::nullopt;
    return std::move(encoded.bytes);
}

IniFile::Range IniFile::findSection(const QString& section) const
{
    Range range;
    for (qsizetype i = 0; i < m_lines.size(); ++i) {
        const auto name = sectionName(m_lines[i]);
        if (!name)
            continue;
        // The next header of whatever name closes the section, even one that repeats the same
        // name.
        if (range.header >= 0) {
            range.end = i;
            return range;
        }
        if (sameName(*name, section))
            range.header = i;
    }
    // Reached when the section runs to the end of the file, or is missing; then header is still
    // -1, which callers must test before using the range.
    range.end = m_lines.size();
    return range;
}

qsizetype IniFile::findKey(const Range& range, const QString& key) const
{
    if (range.header < 0)
        return -1;
    for (qsizetype i = range.header + 1; i < range.end; ++i) {
        // A line such as "=5" also has an empty key and is passed over.
        const QStringView k = keyOf(m_lines[i]);
        if (!k.isEmpty() && sameName(k, key))
            return i;
    }
    return -1;
}

std::optional<QString> IniFile::value(const QString& section, const QString& key) const
{
    const qsizetype line = findKey(findSection(section), key);
    if (line < 0)
        return std::nullopt;
    const QStringView text = m_lines[line];
    // findKey returns only lines with "=", so indexOf cannot fail here. The first one splits the
    // line: "a=b=c" gives "b=c".
    return cutToBytes(trimBlanks(text.sliced(text.indexOf(u'=') + 1)), MaxValueBytes);
}

QString IniFile::readString(const QString& section, const QString& key,
                            const QString& fallback) const
{
    return value(section, key).value_or(fallback);
}

qint32 IniFile::readInteger(const QString& section, const QString& key, qint32 fallback) const
{
    const auto text = value(section, key);
    if (!text)
        return fallback;
    return tryStrToInt(*text).value_or(fallback);
}

bool IniFile::readBool(const QString& section, const QString& key, bool fallback) const
{
    return readInteger(section, key, fallback ? 1 : 0) != 0;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    // A line break would end the line and start a line of its own.
    QString flat = value;
    flat.remove(u'\r').remove(u'\n');
    const QString line = key + u'=' + flat;

    const Range range = findSection(section);
    if (range.header < 0) {
        m_lines << u'[' + section + u']' << line;
        return;
    }
    const qsizetype existing = findKey(range, key);
    if (existing >= 0) {
        // The key keeps the spelling it has in the file, but blanks around it go: " Size = 1"
        // written as "size" with 2 becomes "Size=2".
        m_lines[existing] = keyOf(m_lines[existing]).toString() + u'=' + flat;
        return;
    }
    // After the section's last non-blank line, so a blank separator stays below it.
    qsizetype at = range.end;
    // With the header at 0, a key at 1, a blank at 2 and end 3, the new line goes in at 2. The
    // lower bound keeps it below the header when the section holds only blanks.
    while (at > range.header + 1 && trimBlanks(m_lines[at - 1]).isEmpty())
        --at;
    m_lines.insert(at, line);
}

void IniFile::writeInteger(const QString& section, const QString& key, qint32 value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
