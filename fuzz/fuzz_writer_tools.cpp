#include "FuzzCheck.h"
#include "text/AozoraText.h"
#include "core/Cp932Audit.h"
#include "core/ListingText.h"
#include "text/ManuscriptIndex.h"
#include "text/ManuscriptLayout.h"
#include "core/WidthConversion.h"
#include "core/WriterCounts.h"
#include "document/EncodingDetection.h"
#include "platform/Cp932.h"

#include <QRegularExpression>
#include <cstdint>

// A listing's lines: a line a finding up to the cut, and the line that says it was cut.
static qsizetype listedLines(qsizetype n)
{
    return listedOf(n) + (n > ListedFindings ? 1 : 0);
}

// The input is read both as a file being opened and, as UTF-16, as the text of a document.
// A cell holds one character (a pair of half-width ones), and after it only the combining marks
// and variation selectors that stay with it; a 縦中横 note's text may be longer.
bool onlyMarksBeyondBase(QStringView cell, CellKind kind)
{
    if (kind == CellKind::DigitPair)
        return true;
    qsizetype i = kind == CellKind::TurnedLatin ? std::min<qsizetype>(2, cell.size())
                  : cell.size() >= 2 && cell[0].isHighSurrogate() && cell[1].isLowSurrogate() ? 2
                                                                                              : 1;
    while (i < cell.size()) {
        char32_t u = cell[i].unicode();
        qsizetype n = 1;
        if (cell[i].isHighSurrogate() && i + 1 < cell.size() && cell[i + 1].isLowSurrogate()) {
            u = QChar::surrogateToUcs4(cell[i], cell[i + 1]);
            n = 2;
        }
        const QChar::Category category = QChar::category(u);
        const bool mark = (u >= 0xFE00 && u <= 0xFE0F) || (u >= 0xE0100 && u <= 0xE01EF) ||
                          category == QChar::Mark_NonSpacing ||
                          category == QChar::Mark_SpacingCombining ||
                          category == QChar::Mark_Enclosing;
        if (!mark)
            return false;
        i += n;
    }
    return true;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));

    // A file taken for another encoding always reads cleanly in it.
    const ForeignEncoding encoding = detectForeignEncoding(bytes);
    if (encoding != ForeignEncoding::None)
        FUZZ_CHECK(decodeForeign(encoding, bytes).has_value());
    // A start that rules the file out is right whatever follows it.
    for (qsizetype cut = 0; cut <= bytes.size(); cut += 1 + cut / 2)
        if (ruledOutByStart(bytes.first(cut)))
            FUZZ_CHECK(encoding == ForeignEncoding::None);

    const QString text(reinterpret_cast<const QChar*>(data), qsizetype(size / 2));

    // The audit starts where the writer stops, and is empty exactly when the writer takes all.
    const std::vector<AuditProblem> problems = auditCp932(text);
    const Cp932::Encoded encoded = Cp932::encode(text);
    FUZZ_CHECK(problems.empty() == (encoded.badIndex < 0));
    FUZZ_CHECK(qsizetype(problems.size()) == Cp932::refusalCount(text));
    if (!problems.empty()) {
        FUZZ_CHECK(problems.front().keptByte == encoded.joinsNext);
        qsizetype previousLine = 0, previousColumn = 0;
        for (const AuditProblem& p : problems) {
            FUZZ_CHECK(p.line > previousLine || (p.line == previousLine && p.column > previousColumn));
            previousLine = p.line;
            previousColumn = p.column;
        }
    }
    FUZZ_CHECK(auditListing(problems).count(QLatin1String("\r\n")) ==
               listedLines(qsizetype(problems.size())));

    const WriterCounts counts = countForWriter(text);
    FUZZ_CHECK(counts.withoutBlanks <= counts.characters && counts.characters <= text.size());
    // Every character of the text without notation is in exactly one cell, in order, on the
    // page pageOf names.
    const ManuscriptLayout layout(parseAozora(text));
    const QString& bare = layout.text().text;
    // count_chars reads through the page index, line by line; the whole-text layout, an
    // independent reading, agrees with it sheet for sheet. The whole text joins a lone CR and
    // an LF into one CR LF where a line of notes only between them is taken out, so it reads
    // the same lines with every lone CR made CR LF.
    static const QRegularExpression loneCr(QStringLiteral("\r(?!\n)"));
    const ManuscriptLayout whole =
        loneCr.match(text).hasMatch()
            ? ManuscriptLayout(parseAozora(QString(text).replace(loneCr, QStringLiteral("\r\n"))))
            : layout;
    FUZZ_CHECK(counts.manuscriptPages == whole.pageCount());
    // The window reads the index a few lines at a time.
    ManuscriptIndex index = ManuscriptIndex::unread(text);
    while (!index.readMore(1 + qsizetype(size % 13)))
        FUZZ_CHECK(index.pageCount() <= whole.pageCount());
    FUZZ_CHECK(index.pageCount() == whole.pageCount());
    FUZZ_CHECK(index.characters() == counts.characters);
    for (int p = 0; p < index.pageCount(); ++p)
        FUZZ_CHECK(index.page(p).cells.size() == whole.page(p).cells.size());
    FUZZ_CHECK((layout.pageCount() == 0) == bare.isEmpty());
    qsizetype next = 0;
    for (int p = 0; p < layout.pageCount(); ++p) {
        const ManuscriptPage page = layout.page(p);
        FUZZ_CHECK(page.columnCount >= 1 && page.columnCount <= manuscript::Columns);
        for (const ManuscriptCell& c : page.cells) {
            for (; next < c.start; ++next)
                FUZZ_CHECK(bare[next] == u'\n' || bare[next] == u'\r');
            FUZZ_CHECK(c.length >= 1 && c.column < page.columnCount);
            FUZZ_CHECK(onlyMarksBeyondBase(QStringView(bare).mid(c.start, c.length), c.kind));
            FUZZ_CHECK(c.row < manuscript::Rows || c.kind == CellKind::Hanging);
            FUZZ_CHECK(layout.pageOf(c.start) == p);
            next = c.start + c.length;
        }
    }
    for (; next < bare.size(); ++next)
        FUZZ_CHECK(bare[next] == u'\n' || bare[next] == u'\r');

    // Going to one width twice changes nothing more; half width of full width keeps the length
    // or grows by the marks split off.
    const QString full = toFullWidth(text);
    FUZZ_CHECK(toFullWidth(full) == full);
    const QString half = toHalfWidth(text);
    FUZZ_CHECK(toHalfWidth(half) == half);
    FUZZ_CHECK(full.size() <= text.size());
    FUZZ_CHECK(half.size() >= text.size());
    return 0;
}
