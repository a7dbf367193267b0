#include "core/FoldedFind.h"

#include "core/KanaFold.h"
#include "core/LineLocator.h"
#include "core/ListingText.h"
#include "platform/Migemo.h"

#include <QStringMatcher>

FoldedFind::FoldedFind(QStringView needle) : m_needle(foldForSearch(needle).text) {}

namespace {

// Only ASCII means anything to the pattern; kana and kanji stay readable.
QString escaped(QStringView literal)
{
    QString out;
    for (const QChar c : literal) {
        const char16_t u = c.unicode();
        if (u == 0) {
            out += QLatin1String("\\x{0}");
        } else if (u < 0x80 && !c.isLetterOrNumber() && u != u'_') {
            out += u'\\';
            out += c;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace

QString readingsPattern(QStringView readings)
{
    QString out;
    QString literal;
    const auto flush = [&] {
        if (!literal.isEmpty())
            out += escaped(foldForSearch(literal).text);
        literal.clear();
    };
    for (const QChar c : readings) {
        const char* op = nullptr;
        switch (c.unicode()) {
        case Migemo::Or:
            op = "|";
            break;
        case Migemo::GroupOpen:
            op = "(?:";
            break;
        case Migemo::GroupClose:
            op = ")";
            break;
        case Migemo::ClassOpen:
            op = "[";
            break;
        case Migemo::ClassClose:
            op = "]";
            break;
        default:
            literal += c;
            continue;
        }
        flush();
        out += QLatin1String(op);
    }
    flush();
    return out;
}

bool FoldedFind::addReadings(QStringView readings)
{
    if (m_needle.isEmpty() || readings.isEmpty())
        return false;
    // The needle comes first so that it, not a shorter reading, wins where both match.
    QRegularExpression re(escaped(m_needle) + QStringLiteral("|(?:") + readingsPattern(readings) +
                              u')',
                          QRegularExpression::DontCaptureOption);
    if (!re.isValid())
        return false;
    re.optimize();
    m_readings = std::move(re);
    m_hasReadings = true;
    return true;
}

std::vector<TextMatch> FoldedFind::matches(QStringView text) const
{
    std::vector<TextMatch> found;
    if (m_needle.isEmpty())
        return found;
    FoldedText folded = foldForSearch(text);
    std::size_t hint = 0;
    const auto add = [&](qsizetype start, qsizetype end) {
        const qsizetype from = folded.original(start, hint);
        found.push_back({from, folded.original(end, hint) - from});
    };
    if (m_hasReadings) {
        // The expression matches nothing at all in text that is not valid UTF-16; a lone
        // surrogate (never read from CP932, but it can be pasted) stands aside as U+FFFD.
        QChar* c = folded.text.data();
        const qsizetype n = folded.text.size();
        for (qsizetype i = 0; i < n; ++i) {
            if (c[i].isHighSurrogate() && i + 1 < n && c[i + 1].isLowSurrogate())
                ++i;
            else if (c[i].isSurrogate())
                c[i] = QChar::ReplacementCharacter;
        }
        QRegularExpressionMatchIterator it = m_readings.globalMatch(folded.text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            if (m.capturedLength() > 0)
                add(m.capturedStart(), m.capturedEnd());
        }
        return found;
    }
    const QStringMatcher matcher(m_needle, Qt::CaseSensitive);
    for (qsizetype at = matcher.indexIn(folded.text, 0); at >= 0;
         at = matcher.indexIn(folded.text, at + m_needle.size()))
        add(at, at + m_needle.size());
    return found;
}

QString findListing(QStringView text, const std::vector<TextMatch>& matches)
{
    QString out = cutListingNote(qsizetype(matches.size()), u"個");
    LineLocator lines(text);
    const qsizetype listed = listedOf(qsizetype(matches.size()));
    for (qsizetype i = 0; i < listed; ++i) {
        const TextMatch& m = matches[size_t(i)];
        const LineLocator::Place p = lines.place(m.start);
        appendNumber(out, p.line);
        out += u':';
        appendNumber(out, p.column);
        out += u'\t';
        // A long line is cut around its match: a line of a whole document with thousands of
        // matches would otherwise be listed thousands of times.
        const QStringView line = lines.line();
        out += line.size() <= LongLine ? line : lines.around(m.start, m.length, LongLine / 4);
        out += QLatin1String("\r\n");
    }
    return out;
}
