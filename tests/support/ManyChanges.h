#pragma once

#include "Typing.h"
#include "platform/RichEdit.h"

#include <QStringList>
#include <QTest>

// Lines of a document, each with its number. Typed, sixty of them are more than the crash
// journal folds later changes into.
inline QStringList numberedLines(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("行%1 の本文です。").arg(i) +
                     QStringLiteral("吾輩は猫である。").repeated(10);
    return lines;
}

// Changes at many separate places, more than a restore applies in the editor one by one: a
// character typed into every line, from the last up, and a line break into every seventh.
inline void changeEveryLine(RichEdit& edit)
{
    const QString text = edit.text();
    QList<qsizetype> starts{0};
    for (qsizetype at = text.indexOf(QStringLiteral("\r\n")); at >= 0;
         at = text.indexOf(QStringLiteral("\r\n"), at + 2))
        starts << at + 2;
    for (qsizetype i = starts.size() - 1; i >= 0; --i) {
        edit.setCaret(starts[i] + 2);
        typeText(&edit, QStringLiteral("変"));
        if (i % 7 == 3)
            QTest::keyClick(&edit, Qt::Key_Return);
    }
    edit.setCaret(9);
}
