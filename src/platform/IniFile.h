#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// A settings file in the classic profile format, edited in place.
//
// Section and key names match regardless of case; a value is the text after the first "=",
// trimmed, and cut to its first 2047 bytes in CP932 on reading. Writing a key changes only
// its own line: comments, unknown keys and the order of everything else stay as they were.
class IniFile
{
public:
    static constexpr qsizetype MaxValueBytes = 2047;

    IniFile() = default;
    // CP932 text; CR LF, LF or CR line ends.
    static IniFile fromBytes(QByteArrayView bytes);
    // CP932 with CR LF line ends; std::nullopt when a character has no CP932 form.
    std::optional<QByteArray> toBytes() const;

    std::optional<QString> value(const QString& section, const QString& key) const;
    QString readString(const QString& section, const QString& key, const QString& fallback) const;
    // Decimal or "$"/"0x" hex; anything else gives the fallback.
    qint32 readInteger(const QString& section, const QString& key, qint32 fallback) const;
    // An integer, 0 meaning false; text that is not an integer gives the fallback.
    bool readBool(const QString& section, const QString& key, bool fallback) const;

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, qint32 value);
    void writeBool(const QString& section, const QString& key, bool value);

    const QStringList& lines() const { return m_lines; }

private:
    struct Range
    {
        qsizetype header = -1; // line of "[section]"; -1 when the section is missing
        qsizetype end = 0;     // one past its last line
    };
    Range findSection(const QString& section) const;
    qsizetype findKey(const Range& range, const QString& key) const;

    QStringList m_lines;
};
