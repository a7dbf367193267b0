/*
 * Turns the places CP932 refuses into problems with a line, a column and a code, then words them
 * as a listing or a one-line summary. The audit walks the text once alongside the refusals, which
 * must come in rising order because the walk does not go back. The listing depends on keptByte to
 * tell whether a code is a raw byte or a character.
 */
#include "core/Cp932Audit.h"

#include "core/ListingText.h"
#include "platform/Cp932.h"

std::vector<AuditProblem> auditCp932(QStringView text)
{
    const std::vector<Cp932::Refusal> refusals = Cp932::refusals(text);
    std::vector<AuditProblem> problems;
    problems.reserve(refusals.size());
    // One walk from each problem to the next keeps the line and column without a line table.
    qsizetype line = 1;
    qsizetype column = 1;
    qsizetype at = 0;
    for (const Cp932::Refusal& r : refusals) {
        for (; at < r.index; ++at) {
            const QChar c = text[at];
            if (c == u'\n' || (c == u'\r' && (at + 1 >= text.size() || text[at + 1] != u'\n'))) {
                ++line;
                column = 1;
            } else if (c != u'\r' && !c.isLowSurrogate()) {
                // A surrogate pair counts once, through its high half.
                ++column;
            } else if (c.isLowSurrogate() && (at == 0 || !text[at - 1].isHighSurrogate())) {
                ++column; // a lone low surrogate is a character of its own
            }
        }
        AuditProblem p;
        p.line = line;
        p.column = column;
        const QChar c = text[r.index];
        // For a kept byte the value is the low eight bits of its code unit.
        if (r.joinsNext) {
            p.code = c.unicode() & 0xFF;
            p.keptByte = true;
        } else if (c.isHighSurrogate() && r.index + 1 < text.size() &&
                   text[r.index + 1].isLowSurrogate()) {
            // The pair D842 DFB7 becomes 20BB7; a surrogate without its partner falls to the
            // branch below and is reported under its own code.
            p.code = QChar::surrogateToUcs4(c, text[r.index + 1]);
        } else {
            p.code = c.unicode();
        }
        problems.push_back(p);
    }
    return problems;
}

namespace {

bool showsNothing(char32_t code)
{
    switch (QChar::category(code)) {
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_Surrogate:
    case QChar::Other_NotAssigned:
    case QChar::Separator_Line:
    case QChar::Separator_Paragraph:
        return true;
    default:
        return false;
    }
}

void appendHex(QString& out, char32_t code, int digits)
{
    static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
    // Here digits is a minimum. With 4, E9 prints as 00E9, while 20BB7 raises the shift from 12 to
    // 16 and prints five digits. The limit of 28 keeps the test from shifting a 32-bit value by
    // 32, which is undefined.
    int shift = 4 * (digits - 1);
    while (shift < 28 && (code >> (shift + 4)) != 0)
        shift += 4;
    for (; shift >= 0; shift -= 4)
        out += QChar(kDigits[(code >> shift) & 0xF]);
}

} // namespace

QString auditListing(const std::vector<AuditProblem>& problems)
{
    const qsizetype listed = listedOf(qsizetype(problems.size()));
    QString out = cutListingNote(qsizetype(problems.size()), u"個");
    // The 24 characters a line are an estimate; longer lines just make the string grow.
    out.reserve(out.size() + listed * 24);
    // Built by hand: a list of thousands of lines should not take a formatted string per line.
    for (qsizetype i = 0; i < listed; ++i) {
        const AuditProblem& p = problems[size_t(i)];
        appendNumber(out, p.line);
        out += u':';
        appendNumber(out, p.column);
        out += u'\t';
        if (p.keptByte) {
            out += QLatin1String("0x");
            appendHex(out, p.code, 2);
            out += QStringLiteral("\t読めなかったバイト。後ろの文字と続けて別の文字として"
                                  "読まれてしまいます");
        } else {
            // A control character or line separator written out here could break the one-line
            // layout.
            if (!showsNothing(p.code)) {
                if (QChar::requiresSurrogates(p.code)) {
                    out += QChar(QChar::highSurrogate(p.code));
                    out += QChar(QChar::lowSurrogate(p.code));
                } else {
                    out += QChar(char16_t(p.code));
                }
            }
            out += QLatin1String("\tU+");
            appendHex(out, p.code, 4);
        }
        out += QLatin1String("\r\n");
    }
    return out;
}

QString auditSummary(qsizetype problems)
{
    if (problems == 0)
        return QStringLiteral("CP932 で保存できない文字はありません。");
    return QStringLiteral("CP932 で保存できない文字が %1 個あります。").arg(problems);
}
