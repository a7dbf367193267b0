#include "core/WriterCounts.h"

#include "core/AozoraText.h"
#include "core/ManuscriptIndex.h"
#include "core/ManuscriptLayout.h"

WriterCounts countForWriter(const QString& text)
{
    return countForWriter(ManuscriptIndex(text));
}

WriterCounts countForWriter(const ManuscriptIndex& index)
{
    return {index.characters(), index.withoutBlanks(), index.pageCount()};
}

void addCharacters(QStringView text, qsizetype& characters, qsizetype& withoutBlanks)
{
    const char16_t* d = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = d[i];
        if (c == u'\n' || c == u'\r')
            continue;
        if (QChar::isLowSurrogate(c) && i > 0 && QChar::isHighSurrogate(d[i - 1]))
            continue; // the second half of a character already counted
        ++characters;
        if (c != u' ' && c != u'\u3000' && c != u'\t')
            ++withoutBlanks;
    }
}

WriterCounts countForWriter(const ManuscriptLayout& layout)
{
    WriterCounts counts;
    addCharacters(layout.text().text, counts.characters, counts.withoutBlanks);
    counts.manuscriptPages = layout.pageCount();
    return counts;
}

QStringList writerCountLines(const WriterCounts& counts)
{
    return {QStringLiteral("文字数 %1").arg(counts.characters),
            QStringLiteral("空白と改行を除く %1").arg(counts.withoutBlanks),
            QStringLiteral("原稿用紙 %1 枚").arg(counts.manuscriptPages)};
}
