#include "core/WriterCounts.h"

namespace {

constexpr qsizetype kColumns = 20;
constexpr qsizetype kRows = 20;

bool hangs(char16_t c)
{
    switch (c) {
    case u'、':
    case u'。':
    case u'，':
    case u'．':
    case u'」':
    case u'』':
    case u'）':
    case u'］':
        return true;
    default:
        return false;
    }
}

bool isBlank(char16_t c)
{
    return c == u' ' || c == u'\u3000' || c == u'\t';
}

} // namespace

WriterCounts countForWriter(QStringView text)
{
    WriterCounts counts;
    qsizetype rows = 0;
    // Cells filled in the current row; -1 before the line's first character.
    qsizetype filled = -1;
    bool inLine = false;
    const auto endLine = [&] {
        if (filled < 0)
            ++rows; // an empty line takes a row; otherwise the row was counted when opened
        filled = -1;
        inLine = false;
    };
    const char16_t* d = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = d[i];
        if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && i + 1 < n && d[i + 1] == u'\n')
                ++i;
            endLine();
            continue;
        }
        inLine = true;
        if (QChar::isLowSurrogate(c) && i > 0 && QChar::isHighSurrogate(d[i - 1]))
            continue; // the second half of a character already counted
        ++counts.characters;
        if (!isBlank(c))
            ++counts.withoutBlanks;
        if (filled < 0) {
            ++rows;
            filled = 1;
        } else if (filled < kColumns) {
            ++filled;
        } else if (!hangs(c)) {
            ++rows;
            filled = 1;
        }
    }
    if (inLine)
        endLine();
    counts.manuscriptPages = (rows + kRows - 1) / kRows;
    return counts;
}

QStringList writerCountLines(const WriterCounts& counts)
{
    return {QStringLiteral("文字数 %1").arg(counts.characters),
            QStringLiteral("空白と改行を除く %1").arg(counts.withoutBlanks),
            QStringLiteral("原稿用紙 %1 枚").arg(counts.manuscriptPages)};
}
