/*
 * Checks a finished dialog script against the requests recorded, and on a mismatch fails the
 * running test with the list of questions asked.
 */
#include "DialogScript.h"

#include "platform/ScriptedDialogs.h"

#include <QTest>

namespace {

QString asked(const ScriptedDialogs& dialogs)
{
    QStringList lines;
    for (const ScriptedDialogs::Request& r : dialogs.requests())
        lines << r.kind + QStringLiteral(": ") + r.text;
    return lines.isEmpty() ? QStringLiteral("(nothing)") : lines.join(u'\n');
}

} // namespace

void verifyScriptUsedUp(const ScriptedDialogs& dialogs)
{
    if (!QTest::currentTestFunction() || QTest::currentTestFailed())
        return;
    // QVERIFY2 returns on failure, so an overrun is reported alone and unused answers are not
    // looked at.
    QVERIFY2(!dialogs.overrun(),
             qPrintable(QStringLiteral("a question had no scripted answer; asked:\n") +
                        asked(dialogs)));
    QVERIFY2(dialogs.unusedAnswers() == 0,
             qPrintable(QStringLiteral("%1 scripted answer(s) never asked for; asked:\n")
                            .arg(dialogs.unusedAnswers()) +
                        asked(dialogs)));
}
