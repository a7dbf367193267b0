/*
 * Gathers a writer's character and sheet counts from a plain text, an index or a finished layout,
 * and words them for display; a plain text is indexed first.
 */
#include "core/WriterCounts.h"

#include "text/AozoraText.h"
#include "text/ManuscriptIndex.h"
#include "text/ManuscriptLayout.h"

WriterCounts countForWriter(const QString& text)
{
    return countForWriter(ManuscriptIndex(text));
}

WriterCounts countForWriter(const ManuscriptIndex& index)
{
    // Filled by position: the three fields share one type, so a changed order would compile and
    // swap the figures.
    return {index.characters(), index.withoutBlanks(), index.pageCount()};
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
