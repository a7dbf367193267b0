// print, scan and read_only, driven through the command editor of a real main window.
#include "MainFormFixture.h"

#include "command/CommandContext.h"
#include "command/CommandInterpreter.h"

#include <QClipboard>
#include <QGuiApplication>

// Most tests go through runCommand(), the whole way from the typed text to the editor's new
// content. scanResults() uses interpret() instead, because the result code cannot be seen from
// outside the key handler.
class SlotCommandsTest : public QObject
{
    Q_OBJECT

    // Runs the interpreter alone, to see the result code the key handler acts on.
    QString interpret(MainFormFixture& f, const QString& command)
    {
        // No Enter key is involved here, so the editor ends up with exactly what the interpreter
        // left in it, with no break added and nothing done about the result code.
        f.command().setText(command);
        TMainForm& form = f.form();
        CommandContext context(form.context());
        return CommandInterpreter(context);
    }

private Q_SLOTS:
    void printToSlot_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("slot"); // -1: no slot may change
        QTest::addColumn<QString>("value");
        // Slots run from 0 to 11 and may be written in decimal or in hex with $ or 0x: $A is slot
        // 10 and 0X0b is slot 11. Blanks around the text are dropped, blanks inside it stay.
        QTest::newRow("inner blank kept") << "print=5>hello world>>" << 5 << "hello world";
        QTest::newRow("outer blanks trimmed") << "print=5>  hello  >>" << 5 << "hello";
        QTest::newRow("dollar hex") << "print=$A>x>>" << 10 << "x";
        QTest::newRow("0x hex, last slot") << "print=0X0b>y>>" << 11 << "y";
        QTest::newRow("first slot") << "print=0>z>>" << 0 << "z";
        QTest::newRow("> and >> share a character") << "print=3>>" << 3 << ">";
        QTest::newRow("several lines")
            << "print=4>line one\r\nline two>>" << 4 << "line one\r\nline two";
        // The ideographic space is not a blank to the trimming, so it stays on both sides.
        QTest::newRow("Japanese") << "print=6>　日本語　>>" << 6 << "　日本語　";
        // A number outside 0 to 11 is ignored without an error dialog. A target that is no number
        // at all is reported, as badSlotNumberChangesNothing() shows.
        QTest::newRow("slot 12") << "print=12>x>>" << -1 << "";
        QTest::newRow("slot -1") << "print=-1>x>>" << -1 << "";
        // The word copy inside the text keeps the print from running, so slot 3 stays empty and
        // the command stays in the editor.
        QTest::newRow("earlier keyword in the text") << "print=3>copy this>>" << -1 << "";
        // A text of blanks is empty once trimmed, and an empty text is not stored.
        QTest::newRow("empty text") << "print=3> >>" << -1 << "";
        QTest::newRow("empty target") << "print= >x>>" << -1 << "";
    }
    void printToSlot()
    {
        QFETCH(QString, command);
        QFETCH(int, slot);
        QFETCH(QString, value);
        MainFormFixture f;
        f.runCommand(command);
        // All twelve slots are checked, so a value that landed in the wrong slot, or in a second
        // one, fails the row too.
        for (int i = 0; i < 12; ++i)
            QCOMPARE(f.form().Core.MemorySlots[size_t(i)], i == slot ? value : QString());
        QVERIFY(f.dialogs().errors().isEmpty());
        // A command that ran leaves only the Enter key's break; one that did not keeps its text.
        QCOMPARE(f.output(), slot >= 0 ? QString() : command);
    }

    void badSlotNumberChangesNothing_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("argument");
        QTest::newRow("print") << "print=five>x>>"
                               << "five";
        QTest::newRow("scan this") << "scan=five>this>>"
                                   << "five";
        // The unknown mode does not hide the bad number: 3a is reported although "that" is no
        // mode. With a good number an unknown mode is passed over silently, as in scanResults().
        QTest::newRow("scan, unknown mode") << "scan=3a>that>>"
                                            << "3a";
        // A word in the wrong case is not recognised as clipboard or memo, so it is read as a slot
        // number and fails as one.
        QTest::newRow("source words are case-sensitive") << "scan=CLP>this>>"
                                                         << "CLP";
        QTest::newRow("target words are case-sensitive") << "print=Memo>x>>"
                                                         << "Memo";
    }
    void badSlotNumberChangesNothing()
    {
        QFETCH(QString, command);
        QFETCH(QString, argument);
        MainFormFixture f;
        f.form().Core.MemorySlots[5] = QStringLiteral("kept");
        f.runCommand(command);
        QCOMPARE(f.dialogs().errors(), QStringList{"'" + argument + "' は整数ではありません"});
        // After an error the Enter key's break is not inserted either, so the user finds the
        // command just as typed, ready to be corrected.
        QCOMPARE(f.command().text(), command);
        QCOMPARE(f.form().Core.MemorySlots[5], QStringLiteral("kept"));
    }

    void printToMemoAppendsEntries()
    {
        MainFormFixture f;
        f.runCommand(QStringLiteral("print=memo>x>>"));
        f.runCommand(QStringLiteral("print=memo>x>>"));
        // Each entry is closed by two bare line feeds. The second print adds behind the first and
        // replaces nothing.
        QCOMPARE(f.form().Core.MemoText, QStringLiteral("x\n\nx\n\n"));
    }

    void commandTypedOverTwoLines()
    {
        MainFormFixture f;
        f.form().Core.MemoText = QStringLiteral("old\n\n");
        RichEdit& edit = f.command();
        edit.clearText();
        QTest::keyClicks(&edit, QStringLiteral("print=memo>line one"));
        // The first Enter finds no closing >> and only breaks the line. The second one runs the
        // command over both lines.
        QTest::keyClick(&edit, Qt::Key_Return);
        QTest::keyClicks(&edit, QStringLiteral("line two>>"));
        QTest::keyClick(&edit, Qt::Key_Return);
        // The break typed inside the entry is stored as CR LF, while the entries are still
        // separated by bare line feeds.
        QCOMPARE(f.form().Core.MemoText, QStringLiteral("old\n\nline one\r\nline two\n\n"));
    }

    void printToClipboardThenScanIt()
    {
        MainFormFixture f;
        f.runCommand(QStringLiteral("print=clp>x>>"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("x"));
        f.runCommand(QStringLiteral("scan=clp>this>>"));
        QCOMPARE(f.output(), QStringLiteral("x"));
        f.runCommand(QStringLiteral("print=clp>a\r\nb>>"));
        // The clipboard gets a bare line feed where the editor has CR LF.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("a\nb"));
    }

    void printToEditReplacesSelectionOutsideUndo()
    {
        MainFormFixture f;
        f.text().setText(QStringLiteral("hello world"));
        // Selects "world", the five characters from position 6, which the print has to replace.
        f.text().setSelection(6, 5);
        f.runCommand(QStringLiteral("print=edit>there\r\nnew line>>"));
        QCOMPARE(f.document(), QStringLiteral("hello there\r\nnew line"));
        // The caret ends behind the inserted text. A break counts as two positions: 11 for "hello
        // there", 2 for the break and 8 for "new line" make 21.
        QCOMPARE(f.text().selStart(), 21);
        QCOMPARE(f.text().selLength(), 0);
        QVERIFY(f.text().isModified());
        // The insertion is not on the undo stack, so undo() must change nothing.
        f.text().undo();
        QCOMPARE(f.document(), QStringLiteral("hello there\r\nnew line"));

        f.text().setCaret(0);
        // The text printed here is a single >, which goes in at the caret without replacing
        // anything.
        f.runCommand(QStringLiteral("print=edit>>>"));
        QCOMPARE(f.document(), QStringLiteral(">hello there\r\nnew line"));
    }

    void scanResults_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("commandText"); // the command editor afterwards
        // The code tells the source (slot, memo or clipboard) and the destination. With "this" the
        // content replaces the command; with "new" the editor is emptied and the code alone says
        // that a viewer is wanted.
        QTest::newRow("slot this") << "scan=3>this>>"
                                   << "SCANM_THIS_FORM"
                                   << "three\r\nlines";
        QTest::newRow("hex slot new") << "scan=$3>new>>"
                                      << "SCANM_NEW_FORM"
                                      << "";
        // An empty slot is still a valid source: the command runs and leaves the editor empty.
        QTest::newRow("empty slot this") << "scan=4>this>>"
                                         << "SCANM_THIS_FORM"
                                         << "";
        // The memo keeps bare line feeds, which read back from the editor as CR LF.
        QTest::newRow("memo this") << "scan=memo>this>>"
                                   << "SCANMEMO_THIS_FORM"
                                   << "m\r\n\r\n";
        QTest::newRow("memo new") << "scan=memo>new>>"
                                  << "SCANMEMO_NEW_FORM"
                                  << "";
        QTest::newRow("clipboard this") << "scan=clp>this>>"
                                        << "SCANCLP_THIS_FORM"
                                        << "clip";
        QTest::newRow("clipboard new") << "scan=clp>new>>"
                                       << "SCANCLP_NEW_FORM"
                                       << "";
        // "Empty" is the code for no command having run. The command text then stays where it was.
        QTest::newRow("mode is case-sensitive") << "scan=clp>New>>"
                                                << "Empty"
                                                << "scan=clp>New>>";
        QTest::newRow("unknown mode on a slot") << "scan=3>here>>"
                                                << "Empty"
                                                << "scan=3>here>>";
        QTest::newRow("slot 12") << "scan=12>this>>"
                                 << "Empty"
                                 << "scan=12>this>>";
        QTest::newRow("slot -1") << "scan=-1>new>>"
                                 << "Empty"
                                 << "scan=-1>new>>";
    }
    void scanResults()
    {
        QFETCH(QString, command);
        QFETCH(QString, result);
        QFETCH(QString, commandText);
        MainFormFixture f;
        KorvanCore& core = f.form().Core;
        // Each source gets a different text, so a scan that read the wrong one shows up in the
        // editor. ViewText starts with a marker that tells an untouched viewer from a rewritten
        // one.
        core.MemorySlots[3] = QStringLiteral("three\r\nlines");
        core.MemoText = QStringLiteral("m\n\n");
        core.ViewText = QStringLiteral("before");
        QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
        QCOMPARE(interpret(f, command), result);
        QCOMPARE(f.command().text(), commandText);
        // Only a slot sent to a viewer replaces the viewer text.
        QCOMPARE(core.ViewText, result == QLatin1String("SCANM_NEW_FORM")
                                    ? core.MemorySlots[3]
                                    : QStringLiteral("before"));
    }

    void readOnlySwitch()
    {
        MainFormFixture f;
        f.text().setText(QStringLiteral("abc"));
        // Only lower-case true and false are understood. TRUE leaves the document writable and the
        // command in the editor.
        f.runCommand(QStringLiteral("read_only=TRUE>>"));
        QVERIFY(!f.text().isReadOnly());
        QCOMPARE(f.output(), QStringLiteral("read_only=TRUE>>"));

        f.runCommand(QStringLiteral("read_only=true>>"));
        QVERIFY(f.text().isReadOnly());
        QCOMPARE(f.output(), QString());
        // The caret stands at the end, where both typing and Backspace would change the text if
        // the keys got through.
        f.text().setCaret(3);
        QTest::keyClicks(&f.text(), QStringLiteral("xyz"));
        QTest::keyClick(&f.text(), Qt::Key_Backspace);
        QCOMPARE(f.document(), QStringLiteral("abc"));
        // The caret still moves and selects from the keyboard.
        QTest::keyClick(&f.text(), Qt::Key_Left, Qt::ShiftModifier);
        QCOMPARE(f.text().selectedText(), QStringLiteral("c"));

        f.runCommand(QStringLiteral("read_only=false>>"));
        QVERIFY(!f.text().isReadOnly());
        // Typing works again after the switch back, so the lock leaves nothing behind.
        f.text().setCaret(3);
        QTest::keyClicks(&f.text(), QStringLiteral("d"));
        QCOMPARE(f.document(), QStringLiteral("abcd"));
    }

    // One rule for every command that would change the document: refused, reported, and
    // nothing else changes either (clipboard, command editor).
    void readOnlyDocumentRefusesChangingCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::newRow("print to edit") << "print=edit>bye>>";
        QTest::newRow("cut selection") << "cut>>";
        QTest::newRow("cut all") << "cut=all>>";
        QTest::newRow("paste") << "paste>>";
        QTest::newRow("paste all") << "paste=all>>";
        QTest::newRow("delete count") << "delete=3>>";
        QTest::newRow("delete all") << "delete=all>>";
    }
    void readOnlyDocumentRefusesChangingCommands()
    {
        QFETCH(QString, command);
        MainFormFixture f;
        f.text().setText(QStringLiteral("hello world"));
        // There has to be a selection, or cut>> would have nothing to take and the row would pass
        // without testing the refusal.
        f.text().setSelection(0, 5);
        // This marker shows whether a refused cut has already put its text on the clipboard.
        QGuiApplication::clipboard()->setText(QStringLiteral("on the clipboard"));
        f.runCommand(QStringLiteral("read_only=true>>"));
        f.runCommand(command);
        QCOMPARE(f.document(), QStringLiteral("hello world"));
        QVERIFY(!f.text().isModified());
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("on the clipboard"));
        QCOMPARE(f.command().text(), command);
        // One refusal gives one dialog, and its message names the read-only state.
        QCOMPARE(f.dialogs().errors().size(), 1);
        QVERIFY(f.dialogs().errors().first().contains(QStringLiteral("読み取り専用")));
    }

    // Read-only protects the document and nothing else: copying from it, printing to a slot and
    // counting words all go on working, with no error shown.
    void readOnlyDocumentStillReadable()
    {
        MainFormFixture f;
        f.text().setText(QStringLiteral("hello world"));
        f.text().setSelection(0, 5);
        f.runCommand(QStringLiteral("read_only=true>>"));
        f.runCommand(QStringLiteral("copy>>"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("hello"));
        f.runCommand(QStringLiteral("print=2>still>>"));
        QCOMPARE(f.form().Core.MemorySlots[2], QStringLiteral("still"));
        f.runCommand(QStringLiteral("count_word=o>>"));
        QCOMPARE(f.output(), QStringLiteral("「o」は 2 個あります。\r\n"));
        QVERIFY(f.dialogs().errors().isEmpty());
    }
};

QTEST_MAIN(SlotCommandsTest)
#include "tst_slot_commands.moc"
