#include "FuzzCheck.h"
#include "core/Cp932Audit.h"
#include "core/WidthConversion.h"
#include "core/WriterCounts.h"
#include "document/EncodingDetection.h"
#include "platform/Cp932.h"

#include <cstdint>

// The input is read both as a file being opened and, as UTF-16, as the text of a document.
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
    FUZZ_CHECK(auditListing(problems).count(QLatin1String("\r\n")) == qsizetype(problems.size()));

    const WriterCounts counts = countForWriter(text);
    FUZZ_CHECK(counts.withoutBlanks <= counts.characters && counts.characters <= text.size());
    FUZZ_CHECK((counts.manuscriptPages == 0) == text.isEmpty());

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
