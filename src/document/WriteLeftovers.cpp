/*
 * Puts what unfinished saves left beside a file into words for the user. writeLeftoversNotice only
 * looks and reports, while keepKilledSaveCopies has the old copies kept before a save and gathers
 * a line for each in s_keptNotices, which takeKeptCopiesNotice hands over and empties.
 */
#include "document/WriteLeftovers.h"

#include "core/Messages.h"
#include "platform/AtomicWrite.h"
#include "platform/PlatformError.h"

#include <QStringList>

namespace {

QStringList s_keptNotices;

} // namespace

QString writeLeftoversNotice(const QString& path)
{
    const WriteLeftovers left = writeLeftoversOf(path);
    QStringList lines;
    for (const QString& copy : left.copies)
        lines += QStringLiteral("%1 の前回の保存は途中で終わっています。保存前の内容は %2 に"
                                "残っています (次に保存すると別の名前で残します)。")
                     .arg(path, copy);
    for (const QString& temporary : left.temporaries)
        lines += QStringLiteral("%1 の前回の保存は途中で終わっています。%1 は保存前のままで、"
                                "書きかけの内容は %2 に残っています (次に保存すると削除します)。")
                     .arg(path, temporary);
    return lines.join(u'\n');
}

void keepKilledSaveCopies(const QString& path)
{
    QStringList kept;
    const bool all = keepKilledWriteCopies(path, kept);
    // Gathered before the throw below, so copies that were kept are still told when another one
    // could not be.
    for (const QString& name : std::as_const(kept))
        s_keptNotices += QStringLiteral("%1 の前回の保存は途中で終わっていました。保存前の内容は "
                                        "%2 に残してあります。")
                             .arg(path, name);
    if (!all)
        throw PlatformError(Messages::cannotWrite(path) +
                            QStringLiteral("\n前回の保存前の内容は %1 に残っています。")
                                .arg(writeLeftoversOf(path).copies.join(QStringLiteral("、"))));
}

QString takeKeptCopiesNotice()
{
    return std::exchange(s_keptNotices, QStringList()).join(u'\n');
}
