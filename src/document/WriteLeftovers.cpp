#include "document/WriteLeftovers.h"

#include "platform/AtomicWrite.h"

#include <QStringList>

QString writeLeftoversNotice(const QString& path)
{
    const WriteLeftovers left = writeLeftoversOf(path);
    QStringList lines;
    for (const QString& copy : left.copies)
        lines += QStringLiteral("%1 の前回の保存は途中で終わっています。保存前の内容は %2 に"
                                "残っています (次に保存すると削除します)。")
                     .arg(path, copy);
    for (const QString& temporary : left.temporaries)
        lines += QStringLiteral("%1 の前回の保存は途中で終わっています。%1 は保存前のままで、"
                                "書きかけの内容は %2 に残っています (次に保存すると削除します)。")
                     .arg(path, temporary);
    return lines.join(u'\n');
}
