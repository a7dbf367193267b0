/*
 * Runs the copy, cut, paste, delete, alignment and wrap commands as typed text and checks what
 * they do to the document, selection, clipboard, output and error boxes. The tests are
 * table-driven: a _data slot fills the rows and the slot of the same name runs once for each, with
 * a new window every time. The clipboard belongs to the application and outlives those windows, so
 * tests that depend on it set it themselves, usually to "CLIP", to tell an untouched clipboard
 * from a written one. Document positions count CR LF as two, while clipboard text is compared with
 * a bare LF.
 */
#include "MainFormFixture.h"

#include <QClipboard>
#include <QGuiApplication>

// The layout and clipboard commands, typed into the command editor of a real main window.
class TestEditCommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ranges_data();
    void ranges();
    void badCount_data();
    void badCount();
    void pasteText_data();
    void pasteText();
    void undo_data();
    void undo();
    void readOnlyDocument_data();
    void readOnlyDocument();
    void alignment_data();
    void alignment();
    void wrap_data();
    void wrap();

private:
    static void setClipboard(const QString& s) { QGuiApplication::clipboard()->setText(s); }
    static QString clipboard() { return QGuiApplication::clipboard()->text(); }
};

// A count is measured from the start of the selection, forward when positive and backward when
// negative, and the resulting range replaces the selection. After an accepted command the output
// shows the clipboard's text, so that column follows clipboardAfter with CR LF for each LF.
void TestEditCommands::ranges_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("documentAfter");
    QTest::addColumn<int>("selStartAfter");
    QTest::addColumn<int>("selLengthAfter");
    QTest::addColumn<QString>("clipboardAfter"); // the clipboard holds "CLIP" before
    QTest::addColumn<QString>("output");

    const QString abc = QStringLiteral("abcdef");
    // Positions: a 0, b 1, CR 2, LF 3, c 4, d 5, so the text is 6 long and position 3 lies inside
    // the line break.
    const QString two = QStringLiteral("ab\r\ncd");
    QTest::newRow("copy forward from the caret")
        << abc << 2 << 0 << "copy=3>>" << abc << 2 << 3 << "cde"
        << "cde";
    // From 2 back by 2 gives the range 0 to 2, and the selection then starts at its lower end.
    QTest::newRow("copy backward from the caret")
        << abc << 2 << 0 << "copy=-2>>" << abc << 0 << 2 << "ab"
        << "ab";
    QTest::newRow("cut backward") << abc << 2 << 0 << "cut=-1>>"
                                  << "acdef" << 1 << 0 << "b"
                                  << "b";
    // "cd" is selected, but only the start at 2 counts: one character from there is "c".
    QTest::newRow("a count replaces the selection's length")
        << abc << 2 << 2 << "copy=1>>" << abc << 2 << 1 << "c"
        << "c";
    // The range runs back from the start of the selection, 2 to 1, not from its end, so neither
    // "c" nor "d" is in it.
    QTest::newRow("a negative count leaves the old selection out")
        << abc << 2 << 2 << "copy=-1>>" << abc << 1 << 1 << "b"
        << "b";
    QTest::newRow("two at a line end take the line break")
        << two << 2 << 0 << "copy=2>>" << two << 2 << 2 << "\n"
        << "\r\n";
    // 2 + 1 = 3 falls between CR and LF, so the end moves on to 4. A break is never split, and the
    // selection becomes 2 long although 1 was asked for.
    QTest::newRow("a count ending between CR and LF takes the whole break")
        << two << 2 << 0 << "copy=1>>" << two << 2 << 2 << "\n"
        << "\r\n";
    // 4 - 1 = 3 is again inside the break, and a start there moves forward to 4. That leaves an
    // empty range, and copying nothing keeps "CLIP" on the clipboard instead of clearing it.
    QTest::newRow("a count starting between CR and LF starts after the break")
        << two << 4 << 0 << "copy=-1>>" << two << 4 << 0 << "CLIP"
        << "CLIP";
    // 5 - 3 = 2, so CR, LF and "c" go. "ab" and "d" join up, with the caret where the cut text
    // began.
    QTest::newRow("cut across a line break") << two << 5 << 0 << "cut=-3>>"
                                             << "abd" << 2 << 0 << "\nc"
                                             << "\r\nc";
    // 2 - 5 = -3 is clipped to 0, so the two characters before the caret are copied.
    QTest::newRow("a negative count reaching before the text is clipped at its start")
        << abc << 2 << 0 << "copy=-5>>" << abc << 0 << 2 << "ab"
        << "ab";
    // This number has no positive counterpart in a 32-bit int, so code that negates the count or
    // adds it to a position must not overflow.
    QTest::newRow("the most negative count is clipped too")
        << abc << 2 << 0 << "copy=-2147483648>>" << abc << 0 << 2 << "ab"
        << "ab";
    // 4 + 10 = 14 is clipped to the length 6, which leaves "ef".
    QTest::newRow("a count past the end stops at the end")
        << abc << 4 << 0 << "copy=10>>" << abc << 4 << 2 << "ef"
        << "ef";
    QTest::newRow("bare form takes the selection")
        << abc << 1 << 3 << "copy>>" << abc << 1 << 3 << "bcd"
        << "bcd";
    QTest::newRow("empty argument takes the selection")
        << abc << 1 << 3 << "copy=>>" << abc << 1 << 3 << "bcd"
        << "bcd";
    QTest::newRow("blank argument takes the selection")
        << abc << 1 << 3 << "copy = >>" << abc << 1 << 3 << "bcd"
        << "bcd";
    QTest::newRow("copy all") << two << 1 << 0 << "copy=all>>" << two << 0 << 6 << "ab\ncd"
                              << "ab\r\ncd";
    // Counts may be written in hexadecimal: 0x2 takes two characters.
    QTest::newRow("cut with a hex count") << abc << 0 << 0 << "cut=0x2>>"
                                          << "cdef" << 0 << 0 << "ab"
                                          << "ab";
    // The caret ends up behind the pasted text, at 3 + 4 = 7, with nothing selected.
    QTest::newRow("paste at the caret") << abc << 3 << 0 << "paste>>"
                                        << "abcCLIPdef" << 7 << 0 << "CLIP"
                                        << "CLIP";
    // The count marks what the paste replaces: positions 1 to 3, "bc", make way for the
    // clipboard's text, and the caret goes to 1 + 4 = 5.
    QTest::newRow("paste over a count") << abc << 1 << 0 << "paste=2>>"
                                        << "aCLIPdef" << 5 << 0 << "CLIP"
                                        << "CLIP";
    QTest::newRow("paste all") << two << 0 << 0 << "paste=all>>"
                               << "CLIP" << 4 << 0 << "CLIP"
                               << "CLIP";
    // The output is the clipboard's text here too, not the deleted "bc".
    QTest::newRow("delete a count, clipboard untouched") << abc << 1 << 0 << "delete=2>>"
                                                         << "adef" << 1 << 0 << "CLIP"
                                                         << "CLIP";
    QTest::newRow("delete all") << two << 0 << 0 << "delete=all>>"
                                << "" << 0 << 0 << "CLIP"
                                << "CLIP";
    // An empty range removes nothing; delete does not fall back to the character behind the caret
    // as the Delete key would.
    QTest::newRow("delete with nothing selected removes nothing")
        << abc << 2 << 0 << "delete>>" << abc << 2 << 0 << "CLIP"
        << "CLIP";
    // With text behind the >> the line is not taken as a command: it appears unchanged in the
    // output, and the selection stays.
    QTest::newRow("an equals sign after the command does nothing")
        << abc << 1 << 2 << "copy>> x=1" << abc << 1 << 2 << "CLIP"
        << "copy>> x=1";
    // Each Japanese letter is one position, so 3 from position 2 takes 語 and both halves of the
    // line break.
    QTest::newRow("Japanese text")
        << QStringLiteral("日本語\r\nです") << 2 << 0 << "cut=3>>" << QStringLiteral("日本です")
        << 2 << 0 << QStringLiteral("語\n") << QStringLiteral("語\r\n");
}

void TestEditCommands::ranges()
{
    QFETCH(QString, document);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, command);
    QFETCH(QString, documentAfter);
    QFETCH(int, selStartAfter);
    QFETCH(int, selLengthAfter);
    QFETCH(QString, clipboardAfter);
    QFETCH(QString, output);

    MainFormFixture f;
    f.text().setText(document);
    f.text().setSelection(selStart, selLength);
    // Set before the command, so a row that expects "CLIP" afterwards proves that the command did
    // not write to the clipboard.
    setClipboard(QStringLiteral("CLIP"));
    f.runCommand(command);

    QCOMPARE(f.document(), documentAfter);
    QCOMPARE(f.text().selStart(), selStartAfter);
    QCOMPARE(f.text().selLength(), selLengthAfter);
    QCOMPARE(clipboard(), clipboardAfter);
    QCOMPARE(f.output(), output);
    QVERIFY(f.dialogs().errors().isEmpty());
}

// Only a lowercase "all" or a whole number that fits an int is accepted as a count; the message
// quotes the argument as typed.
void TestEditCommands::badCount_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("error");
    QTest::newRow("ALL is not all") << "copy=ALL>>"
                                    << "'ALL' は整数ではありません";
    QTest::newRow("cut") << "cut=x>>"
                         << "'x' は整数ではありません";
    QTest::newRow("paste") << "paste=1.5>>"
                           << "'1.5' は整数ではありません";
    QTest::newRow("delete") << "delete=all!>>"
                            << "'all!' は整数ではありません";
    // One more than the largest 32-bit int, 2147483647. It is refused as not being an integer,
    // whereas a count that fits but reaches past the text is clipped.
    QTest::newRow("out of range") << "delete=2147483648>>"
                                  << "'2147483648' は整数ではありません";
}

void TestEditCommands::badCount()
{
    QFETCH(QString, command);
    QFETCH(QString, error);
    MainFormFixture f;
    f.text().setText(QStringLiteral("abcdef"));
    f.text().setSelection(1, 2);
    setClipboard(QStringLiteral("CLIP"));
    f.runCommand(command);

    // The list must hold exactly this one message. The checks after it show that the argument is
    // rejected before the selection, document or clipboard is touched.
    QCOMPARE(f.dialogs().errors(), QStringList{error});
    QCOMPARE(f.document(), QStringLiteral("abcdef"));
    QCOMPARE(f.text().selStart(), 1);
    QCOMPARE(f.text().selLength(), 2);
    QCOMPARE(clipboard(), QStringLiteral("CLIP"));
    // The refused command stays in the editor, where the user can correct it.
    QCOMPARE(f.command().text(), command);
}

// Whichever line break the clipboard brings, the document and the output get CR LF.
void TestEditCommands::pasteText_data()
{
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("documentAfter");
    QTest::addColumn<QString>("output");
    QTest::newRow("CR LF") << "x\r\ny"
                           << "abx\r\nycd"
                           << "x\r\ny";
    QTest::newRow("LF") << "x\ny"
                        << "abx\r\nycd"
                        << "x\r\ny";
    QTest::newRow("CR") << "x\ry"
                        << "abx\r\nycd"
                        << "x\r\ny";
    // Pasting an empty clipboard leaves the document as it is and is no error.
    QTest::newRow("empty clipboard") << ""
                                     << "abcd"
                                     << "";
}

// Text other programs put on the clipboard, pasted at the caret after "ab".
void TestEditCommands::pasteText()
{
    // This local hides the static clipboard() of the class, so within this test the name means the
    // row's text.
    QFETCH(QString, clipboard);
    QFETCH(QString, documentAfter);
    QFETCH(QString, output);
    MainFormFixture f;
    f.text().setText(QStringLiteral("abcd"));
    f.text().setCaret(2);
    setClipboard(clipboard);
    f.runCommand(QStringLiteral("paste>>"));
    QCOMPARE(f.document(), documentAfter);
    QCOMPARE(f.output(), output);
}

void TestEditCommands::undo_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("afterUndo");
    QTest::newRow("cut is undone") << "cut=-1>>"
                                   << "abcdef";
    QTest::newRow("paste is undone") << "paste=all>>"
                                     << "abcdef";
    // Cut and paste can be undone but delete cannot: after undo() the document is still empty.
    QTest::newRow("delete stays deleted") << "delete=all>>"
                                          << "";
}

void TestEditCommands::undo()
{
    QFETCH(QString, command);
    QFETCH(QString, afterUndo);
    MainFormFixture f;
    f.text().setText(QStringLiteral("abcdef"));
    f.text().setCaret(2);
    setClipboard(QStringLiteral("CLIP"));
    f.runCommand(command);
    // Makes sure the command did change the document; otherwise "abcdef" after undo() would prove
    // nothing.
    QVERIFY(f.text().isModified());
    f.text().undo();
    QCOMPARE(f.document(), afterUndo);
}

// Copy changes no text and stays allowed. Cut is refused as a whole, so it does not even copy its
// range to the clipboard.
void TestEditCommands::readOnlyDocument_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QString>("clipboardAfter");
    QTest::newRow("copy still copies") << "copy=2>>" << false << "cd";
    QTest::newRow("cut") << "cut=2>>" << true << "CLIP";
    QTest::newRow("paste") << "paste=all>>" << true << "CLIP";
    QTest::newRow("delete") << "delete=all>>" << true << "CLIP";
}

void TestEditCommands::readOnlyDocument()
{
    QFETCH(QString, command);
    QFETCH(bool, refused);
    QFETCH(QString, clipboardAfter);
    MainFormFixture f;
    f.text().setText(QStringLiteral("abcdef"));
    f.text().setCaret(2);
    // The text is set first and then locked by the command itself, so the test covers the same
    // path a user takes.
    f.runCommand(QStringLiteral("read_only=true>>"));
    setClipboard(QStringLiteral("CLIP"));
    f.runCommand(command);
    QCOMPARE(f.document(), QStringLiteral("abcdef"));
    QVERIFY(!f.text().isModified());
    QCOMPARE(clipboard(), clipboardAfter);
    if (refused) {
        // Nothing moved, and the user is told why.
        QCOMPARE(f.dialogs().errors().size(), 1);
        // The message must name the command that unlocks the document, so the user can get out of
        // this state.
        QVERIFY(f.dialogs().errors().first().contains(QStringLiteral("read_only=false>>")));
        QCOMPARE(f.text().selStart(), 2);
        QCOMPARE(f.text().selLength(), 0);
        QCOMPARE(f.command().text(), command);
    } else {
        QVERIFY(f.dialogs().errors().isEmpty());
        // For copy the output again shows the clipboard's text, "cd", the two characters from the
        // caret at 2.
        QCOMPARE(f.output(), clipboardAfter);
    }
}

void TestEditCommands::alignment_data()
{
    QTest::addColumn<QStringList>("commands");
    QTest::addColumn<int>("alignment");
    QTest::addColumn<QString>("output");
    QTest::newRow("center") << QStringList{"alignment=center>>"} << int(Qt::AlignHCenter) << "";
    QTest::newRow("right") << QStringList{"alignment=right>>"} << int(Qt::AlignRight) << "";
    QTest::newRow("back to left") << QStringList{"alignment=right>>", "alignment=left>>"}
                                  << int(Qt::AlignLeft) << "";
    QTest::newRow("center twice clears both times")
        << QStringList{"alignment=center>>", "alignment=center>>"} << int(Qt::AlignHCenter) << "";
    // An unknown word is no error: the alignment stays left and the line itself appears in the
    // output, while an accepted command leaves the output empty.
    QTest::newRow("centre is no word of it")
        << QStringList{"alignment=centre>>"} << int(Qt::AlignLeft) << "alignment=centre>>";
    QTest::newRow("words are case-sensitive")
        << QStringList{"alignment=Right>>"} << int(Qt::AlignLeft) << "alignment=Right>>";
}

void TestEditCommands::alignment()
{
    QFETCH(QStringList, commands);
    QFETCH(int, alignment);
    QFETCH(QString, output);
    MainFormFixture f;
    f.text().setText(QStringLiteral("abc\r\ndef"));
    for (const QString& command : commands) {
        f.runCommand(command);
        // Checked after every command and not just the last, so that each one in a sequence has to
        // clear the output.
        QCOMPARE(f.output(), output);
    }
    QCOMPARE(int(f.text().alignment()), alignment);
    // Alignment is layout only and must not alter the text or its line breaks.
    QCOMPARE(f.document(), QStringLiteral("abc\r\ndef"));
}

// Both editors start with the same setting and each command names one of them, so the other column
// shows that its neighbour was left alone.
void TestEditCommands::wrap_data()
{
    QTest::addColumn<bool>("wrapBefore"); // both editors
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("textWrap");
    QTest::addColumn<bool>("commandWrap");
    QTest::addColumn<QString>("output");
    QTest::newRow("text on") << false << "wrap_t=auto>>" << true << false << "";
    QTest::newRow("text off") << true << "wrap_t=manual>>" << false << true << "";
    QTest::newRow("command on") << false << "wrap_c=auto>>" << false << true << "";
    QTest::newRow("command off") << true << "wrap_c=manual>>" << true << false << "";
    QTest::newRow("already on") << true << "wrap_t=auto>>" << true << true << "";
    // The words are case-sensitive: "Auto" changes neither editor, and the line is shown in the
    // output.
    QTest::newRow("other word") << false << "wrap_c=Auto>>" << false << false << "wrap_c=Auto>>";
}

void TestEditCommands::wrap()
{
    QFETCH(bool, wrapBefore);
    QFETCH(QString, command);
    QFETCH(bool, textWrap);
    QFETCH(bool, commandWrap);
    QFETCH(QString, output);
    MainFormFixture f;
    f.text().setWordWrap(wrapBefore);
    f.command().setWordWrap(wrapBefore);
    f.runCommand(command);
    QCOMPARE(f.text().wordWrap(), textWrap);
    QCOMPARE(f.command().wordWrap(), commandWrap);
    QCOMPARE(f.output(), output);
}

// Supplies a main() that creates the application object, which the windows and the clipboard need.
// Q_OBJECT is used in this .cpp, so the moc output has to be included after the class.
QTEST_MAIN(TestEditCommands)
#include "tst_editcommands.moc"
