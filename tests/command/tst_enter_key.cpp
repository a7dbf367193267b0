// Enter in the command editor: whatever modifier is held, it runs the command and then breaks
// the line at the caret, as the control's own Enter.
#include "MainFormFixture.h"

class EnterKeyTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The seven key combinations give two rows apiece, fourteen in all: one with a command and one
    // with plain text. For count_all_lines>> the command is first replaced by the line count of
    // the two-line document, 2\r\n, and the Enter then adds the second \r\n.
    void everyEnterBreaksTheLine_data()
    {
        // Key and modifiers are stored as int, which needs no meta-type registration, and cast
        // back for the key click.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("after");
        const struct
        {
            const char* name;
            Qt::Key key;
            Qt::KeyboardModifiers modifiers;
        } enters[] = {
            {"Enter", Qt::Key_Return, Qt::NoModifier},
            {"Shift+Enter", Qt::Key_Return, Qt::ShiftModifier},
            {"Ctrl+Enter", Qt::Key_Return, Qt::ControlModifier},
            {"Alt+Enter", Qt::Key_Return, Qt::AltModifier},
            {"Ctrl+Shift+Enter", Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier},
            {"keypad Enter", Qt::Key_Enter, Qt::KeypadModifier},
            {"Ctrl+keypad Enter", Qt::Key_Enter, Qt::KeypadModifier | Qt::ControlModifier},
        };
        for (const auto& e : enters) {
            QTest::addRow("%s, a command", e.name)
                << int(e.key) << int(e.modifiers) << "count_all_lines>>" << "2\r\n\r\n";
            QTest::addRow("%s, no command", e.name)
                << int(e.key) << int(e.modifiers) << "abc" << "abc\r\n";
        }
    }

    void everyEnterBreaksTheLine()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, command);
        QFETCH(QString, after);
        MainFormFixture f;
        f.text().setText(QStringLiteral("one\r\ntwo"));
        f.command().setText(command);
        // The break goes in at the caret, so the caret must stand behind the text: from the start,
        // abc would become \r\nabc.
        f.command().moveCursor(QTextCursor::End);
        QTest::keyClick(&f.command(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(f.command().text(), after);
        // A break or result that landed in the wrong editor would show up here.
        QCOMPARE(f.document(), QStringLiteral("one\r\ntwo"));
        QVERIFY(f.dialogs().requests().isEmpty());
    }
};

QTEST_MAIN(EnterKeyTest)
#include "tst_enter_key.moc"
