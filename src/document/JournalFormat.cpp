/*
 * Builds journal records as bytes and reads them back. Each record function chains calls on a
 * Writer, whose done() puts length and checksum in front. Going the other way, read() checks one
 * record at a time and passes its payload to readRecord, which decodes it with a Reader and folds
 * it into JournalContents, mostly through the apply functions. Nothing in the bytes names a field,
 * so the order of the calls in a record function and in the matching case of readRecord must stay
 * the same.
 */
#include "document/JournalFormat.h"

#include <QtEndian>
#include <array>
#include <cstring>

namespace journal {

namespace {

const QByteArray kHeader = QByteArrayLiteral("KORVAN-JOURNAL-1\n");

// These numbers are stored in the files: renumbering one would make existing journals read
// wrongly. A number not listed here ends the reading at that record.
enum Type : quint8 { Name = 1, FileBase = 2, TextBase = 3, Edit = 4, Caret = 5, Mark = 6, Left = 7 };

// Records: length of type and payload (u32), CRC-32 of them (u32), type (u8), payload.
constexpr qsizetype kRecordHead = 8;
// The decodings a base may have gone through: ForeignEncoding's values, None (CP932) to
// Iso2022Jp.
constexpr qint64 kLastEncoding = 5;
// No record is larger: a length beyond it is a torn or foreign one.
constexpr quint32 kMaxRecord = quint32(1) << 31;

// Good for one record: done() moves the bytes out, so a Writer is not used again after it.
class Writer
{
public:
    // Eight zero bytes hold the place of length and checksum, which are known only once the
    // payload is complete.
    explicit Writer(Type type) { m_bytes.append(QByteArray(kRecordHead, '\0')).append(char(type)); }
    Writer& i64(qint64 v)
    {
        const qint64 le = qToLittleEndian(v);
        m_bytes.append(reinterpret_cast<const char*>(&le), sizeof le);
        return *this;
    }
    Writer& bytes(QByteArrayView b)
    {
        // The count is in bytes, also for text: "ab" is stored as 4 and then four bytes.
        i64(b.size());
        m_bytes.append(b.data(), b.size());
        return *this;
    }
    Writer& text(const QString& s)
    {
        // UTF-16 as it is: no conversion cost, and every code unit kept, lone surrogates too.
        return bytes(QByteArrayView(reinterpret_cast<const char*>(s.utf16()), s.size() * 2));
    }
    QByteArray done()
    {
        // Length and checksum cover the type byte and the payload, not the head. A caret record
        // has length 1 + 8 = 9 and takes 17 bytes in the file.
        const quint32 length = quint32(m_bytes.size() - kRecordHead);
        const quint32 crc = crc32(QByteArrayView(m_bytes).sliced(kRecordHead));
        qToLittleEndian(length, m_bytes.data());
        qToLittleEndian(crc, m_bytes.data() + 4);
        // A member is not moved by a plain return; without the move a large text base would be
        // copied.
        return std::move(m_bytes);
    }

private:
    QByteArray m_bytes;
};

// A failed read is remembered and never cleared, so a caller can read all fields in a row and test
// ok() once at the end. The views it returns point into the bytes it was given, which must outlive
// them.
class Reader
{
public:
    explicit Reader(QByteArrayView b) : m_b(b) {}
    bool ok() const { return m_ok; }
    qint64 i64()
    {
        if (m_at + 8 > m_b.size()) {
            m_ok = false;
            return 0;
        }
        const qint64 v = qFromLittleEndian<qint64>(m_b.data() + m_at);
        m_at += 8;
        return v;
    }
    QByteArrayView bytes()
    {
        const qint64 n = i64();
        // Compared with what remains, not as m_at + n, which could overflow for a huge n. A length
        // of 0 is valid and gives an empty view.
        if (!m_ok || n < 0 || n > m_b.size() - m_at) {
            m_ok = false;
            return {};
        }
        const QByteArrayView v = m_b.sliced(m_at, n);
        m_at += n;
        return v;
    }
    QString text()
    {
        const QByteArrayView b = textBytes();
        if (!m_ok)
            return {};
        return text(b);
    }
    static QString text(QByteArrayView b)
    {
        QString s(b.size() / 2, Qt::Uninitialized);
        // Copied bytewise, since a text may start at an odd address in the journal. The size must
        // be even, which textBytes() has checked.
        memcpy(s.data(), b.data(), b.size());
        return s;
    }
    // A text's bytes, checked as text() checks them, left where they are.
    QByteArrayView textBytes()
    {
        const QByteArrayView b = bytes();
        if (b.size() % 2 != 0)
            m_ok = false;
        return m_ok ? b : QByteArrayView();
    }
    bool atEnd() const { return m_at == m_b.size(); }

private:
    QByteArrayView m_b;
    qsizetype m_at = 0;
    bool m_ok = true;
};

// One record's payload into contents; false when it does not read as its type says.
bool readRecord(JournalContents& c, Type type, QByteArrayView payload, Reading reading)
{
    Reader r(payload);
    const bool summary = reading == Reading::Summary;
    switch (type) {
    case Name: {
        const QString name = r.text();
        if (r.ok() && r.atEnd())
            applyName(c, name);
        break;
    }
    case FileBase: {
        JournalFileRef ref;
        ref.path = r.text();
        ref.size = r.i64();
        ref.modifiedNs = r.i64();
        ref.hash = r.bytes().toByteArray();
        const qint64 time = r.i64();
        // Journals of earlier runs end here: their bases were read as CP932.
        if (!r.atEnd())
            ref.encoding = r.i64();
        // The number is later cast to ForeignEncoding, so one out of range refuses the record. A
        // record without the field keeps the default 0 and passes.
        if (ref.encoding < 0 || ref.encoding > kLastEncoding)
            return false;
        if (r.ok() && r.atEnd())
            applyFileBase(c, ref, time);
        break;
    }
    case TextBase: {
        const QByteArrayView bytes = r.textBytes();
        const qint64 time = r.i64();
        if (r.ok() && r.atEnd()) {
            applyTextBase(c, summary ? QString() : r.text(bytes), time);
            // Set after applyTextBase, which takes the count from the text it is given and so
            // leaves 0 in a summary. 10 bytes of text give 5 here.
            c.baseChars = bytes.size() / 2;
        }
        break;
    }
    case Edit: {
        JournalEdit e;
        e.position = r.i64();
        e.removed = r.i64();
        const QByteArrayView inserted = r.textBytes();
        const qint64 time = r.i64();
        if (!r.ok() || !r.atEnd())
            break;
        // Does what applyEdit does, apart from keeping the edit: a field that applyEdit comes to
        // change must be changed here too, or summary and whole read disagree.
        if (summary) {
            c.lastChangeMs = time;
            ++c.editRecords;
            c.left = JournalLeft::Unsaid;
        } else {
            e.inserted = r.text(inserted);
            applyEdit(c, std::move(e), time);
        }
        break;
    }
    case Mark: {
        JournalMark mark;
        mark.path = r.text();
        mark.hash = r.bytes().toByteArray();
        if (r.ok() && r.atEnd())
            applyMark(c, mark);
        break;
    }
    case Caret: {
        const qint64 caret = r.i64();
        if (r.ok() && r.atEnd())
            c.caret = caret;
        break;
    }
    case Left: {
        const qint64 left = r.i64();
        // Checked before the cast, so that only 0 to 2 become a JournalLeft.
        if (left < qint64(JournalLeft::Unsaid) || left > qint64(JournalLeft::ByOpen))
            return false;
        if (r.ok() && r.atEnd())
            applyLeft(c, JournalLeft(left));
        break;
    }
    default:
        return false;
    }
    return r.ok() && r.atEnd();
}

} // namespace

// The result can be passed back as crc to go on with more bytes: the inversion at the end is
// undone by the one at the start.
quint32 crc32(QByteArrayView bytes, quint32 crc)
{
    // Eight bytes a step (slicing by 8): a restore checks every byte of a journal before its
    // question is asked, and a text base may be many megabytes.
    static const std::array<std::array<quint32, 256>, 8> table = [] {
        std::array<std::array<quint32, 256>, 8> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        // Row k holds the effect of a byte followed by k zero bytes. Each row is made from the one
        // before, so row 0 must be complete first.
        for (quint32 i = 0; i < 256; ++i)
            for (size_t k = 1; k < 8; ++k)
                t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
        return t;
    }();
    crc = ~crc;
    const uchar* p = reinterpret_cast<const uchar*>(bytes.data());
    qsizetype n = bytes.size();
    for (; n >= 8; n -= 8, p += 8) {
        // The checksum so far only reaches into the first four bytes. The first byte has seven
        // more after it in the step and so uses row 7, the last uses row 0.
        const quint32 low = qFromLittleEndian<quint32>(p) ^ crc;
        const quint32 high = qFromLittleEndian<quint32>(p + 4);
        crc = table[7][low & 0xFF] ^ table[6][(low >> 8) & 0xFF] ^ table[5][(low >> 16) & 0xFF] ^
              table[4][low >> 24] ^ table[3][high & 0xFF] ^ table[2][(high >> 8) & 0xFF] ^
              table[1][(high >> 16) & 0xFF] ^ table[0][high >> 24];
    }
    // The up to seven bytes left over: 19 bytes take two steps above and three here.
    for (; n > 0; --n, ++p)
        crc = table[0][(crc ^ *p) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

QByteArray header()
{
    return kHeader;
}

QByteArray nameRecord(const QString& fileName)
{
    return Writer(Name).text(fileName).done();
}

// The encoding stays last, because readRecord takes a record that ends after the time as one
// without it.
QByteArray fileBaseRecord(const JournalFileRef& ref, qint64 timeMs)
{
    return Writer(FileBase)
        .text(ref.path)
        .i64(ref.size)
        .i64(ref.modifiedNs)
        .bytes(ref.hash)
        .i64(timeMs)
        .i64(ref.encoding)
        .done();
}

QByteArray textBaseRecord(const QString& text, qint64 timeMs)
{
    return Writer(TextBase).text(text).i64(timeMs).done();
}

QByteArray editRecord(const JournalEdit& edit, qint64 timeMs)
{
    return Writer(Edit).i64(edit.position).i64(edit.removed).text(edit.inserted).i64(timeMs).done();
}

QByteArray caretRecord(qsizetype caret)
{
    return Writer(Caret).i64(caret).done();
}

QByteArray markRecord(const JournalMark& mark)
{
    return Writer(Mark).text(mark.path).bytes(mark.hash).done();
}

QByteArray leftRecord(JournalLeft left)
{
    return Writer(Left).i64(qint64(left)).done();
}

// Needs contents from a whole read, as a summary has no base text or edits to write. The base must
// come before mark, edits, caret and reason, since reading a base resets them all. Contents keep a
// single time, so each record with a time gets that of the last change.
QByteArray compacted(const JournalContents& c)
{
    QByteArray out = header();
    out += nameRecord(c.fileName);
    if (c.fileBase)
        out += fileBaseRecord(*c.fileBase, c.lastChangeMs);
    else
        out += textBaseRecord(c.textBase, c.lastChangeMs);
    // Runs one past the last edit so that a mark after all edits is written too. With three edits
    // and editsBeforeMark 1 the order is edit, mark, edit, edit; with 3 the mark follows the
    // third.
    for (qsizetype i = 0; i <= c.edits.size(); ++i) {
        if (c.mark && i == c.editsBeforeMark)
            out += markRecord(*c.mark);
        if (i < c.edits.size())
            out += editRecord(c.edits[i], c.lastChangeMs);
    }
    out += caretRecord(c.caret);
    if (c.left != JournalLeft::Unsaid)
        out += leftRecord(c.left);
    return out;
}

std::optional<JournalContents> read(QByteArrayView bytes, Reading reading)
{
    if (!bytes.startsWith(kHeader))
        return std::nullopt;
    JournalContents c;
    qsizetype at = kHeader.size();
    c.wholeBytes = at;
    while (at < bytes.size()) {
        // A head and at least the type byte must be there before the length and checksum can be
        // read.
        if (bytes.size() - at < kRecordHead + 1)
            break;
        const quint32 length = qFromLittleEndian<quint32>(bytes.data() + at);
        const quint32 crc = qFromLittleEndian<quint32>(bytes.data() + at + 4);
        // Must come before the slice and the look at record[0]: it keeps both inside bytes.
        if (length < 1 || length > kMaxRecord || length > bytes.size() - at - kRecordHead)
            break;
        const QByteArrayView record = bytes.sliced(at + kRecordHead, length);
        if (crc32(record) != crc)
            break;
        // A record that passes its checksum yet does not read is not ours: stop there too. Each
        // type changes contents only once its payload has read whole.
        if (!readRecord(c, Type(quint8(record[0])), record.sliced(1), reading))
            break;
        at += kRecordHead + length;
        c.wholeBytes = at;
    }
    // Also true when a complete record was refused for its checksum, type or payload, not only
    // when the end is cut off.
    c.tornTail = c.wholeBytes < bytes.size();
    return c;
}

void applyName(JournalContents& c, const QString& fileName)
{
    c.fileName = fileName;
}

// Drops all that belonged to the previous base, but keeps the file name, which has its own record.
// textBase is emptied, so only one kind of base is set at a time.
void applyFileBase(JournalContents& c, const JournalFileRef& ref, qint64 timeMs)
{
    c.mark.reset();
    c.editsBeforeMark = 0;
    c.fileBase = ref;
    c.textBase.clear();
    c.baseChars = 0;
    c.edits.clear();
    c.editRecords = 0;
    c.caret = 0;
    c.hasBase = true;
    c.lastChangeMs = timeMs;
    c.left = JournalLeft::Unsaid;
}

void applyTextBase(JournalContents& c, const QString& text, qint64 timeMs)
{
    c.mark.reset();
    c.editsBeforeMark = 0;
    c.fileBase.reset();
    c.textBase = text;
    c.baseChars = text.size();
    c.edits.clear();
    c.editRecords = 0;
    c.caret = 0;
    c.hasBase = true;
    c.lastChangeMs = timeMs;
    c.left = JournalLeft::Unsaid;
}

void applyEdit(JournalContents& c, JournalEdit edit, qint64 timeMs)
{
    // Edits on either side of a mark stay apart: a restore may start at the mark.
    if (c.mark && c.edits.size() == c.editsBeforeMark)
        c.edits.append(std::move(edit));
    else
        appendJournalEdit(c.edits, std::move(edit));
    // Counts the edit even when it was folded into the one before, so this can be larger than
    // edits.size().
    ++c.editRecords;
    c.lastChangeMs = timeMs;
    c.left = JournalLeft::Unsaid;
}

void applyMark(JournalContents& c, const JournalMark& mark)
{
    c.mark = mark;
    // A later mark replaces the earlier one. In a summary edits stays empty, so the count is 0
    // there and only a whole read gives the real place.
    c.editsBeforeMark = c.edits.size();
}

void applyLeft(JournalContents& c, JournalLeft left)
{
    c.left = left;
}

} // namespace journal
