/*
 * Types the two size commands into the command editor of a real main window and reads the number
 * they write back. count_all_lines>> counts lines as displayed, so wrapping matters to it;
 * count_all_words>> counts bytes and ignores wrapping. The other tests make sure that counting
 * leaves document, selection and modified flag alone, and that a name in the wrong case runs
 * nothing.
 */
#include "MainFormFixture.h"

#include <QSplitter>
#include <QTest>

class TestSizeCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void countAllLines_data();
    void countAllLines();
    void countAllWords_data();
    void countAllWords();
    void wrappedLineCountsEachDisplayLine();
    void sizeCommandsLeaveTheDocumentAlone();
    void noCommandKeepsTheText();
};

void TestSizeCommands::countAllLines_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("expected");
    // A final break does not open another line: "abc" with one break is 1 line, with two breaks 2.
    QTest::newRow("empty") << "" << "0";
    QTest::newRow("one line") << "abc" << "1";
    QTest::newRow("final break") << "abc\r\n" << "1";
    QTest::newRow("two breaks") << "abc\r\n\r\n" << "2";
    QTest::newRow("double-byte") << "あいう\r\nえお" << "2";
}

void TestSizeCommands::countAllLines()
{
    QFETCH(QString, document);
    QFETCH(QString, expected);
    MainFormFixture f;
    f.text().setWordWrap(false);
    f.text().setText(document);
    f.runCommand(QStringLiteral("count_all_lines>>"));
    QCOMPARE(f.output(), expected + QStringLiteral("\r\n"));
    QCOMPARE(f.dialogs().requests().size(), 0);
}

void TestSizeCommands::countAllWords_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("expected");
    // The expected numbers are the bytes with breaks included, less two for each line, whether or
    // not the last line has a break. "abc" and "de" with two breaks make 9 - 4 = 5; without the
    // final break they make 7 - 4 = 3.
    QTest::newRow("empty") << "" << "0";
    QTest::newRow("two lines with final break") << "abc\r\nde\r\n" << "5";
    QTest::newRow("two lines without final break") << "abc\r\nde" << "3";
    QTest::newRow("double-byte counts two") << "あい\r\n" << "4";
    QTest::newRow("half-width kana counts one") << "ｱｲ\r\n" << "2";
}

void TestSizeCommands::countAllWords()
{
    QFETCH(QString, document);
    QFETCH(QString, expected);
    MainFormFixture f;
    f.text().setText(document);
    f.runCommand(QStringLiteral("count_all_words>>"));
    QCOMPARE(f.output(), expected + QStringLiteral("\r\n"));
}

void TestSizeCommands::wrappedLineCountsEachDisplayLine()
{
    MainFormFixture f;
    // The window has to be shown first, so that the viewport has its laid-out width when the text
    // is measured.
    f.form().show();
    RichEdit& text = f.text();
    text.setWordWrap(true);
    const int available = text.viewport()->width() - 2 * int(text.document()->documentMargin());
    const int perLine = available / text.fontMetrics().horizontalAdvance(u'x');
    QVERIFY(perLine > 4);
    // Two and a half display lines. With 40 letters to a line that is 100 letters, 3 display lines
    // and a byte count of 98: two are taken off once, as for a single line.
    text.setText(QString(perLine * 2 + perLine / 2, u'x'));
    f.runCommand(QStringLiteral("count_all_lines>>"));
    QCOMPARE(f.output(), QStringLiteral("3\r\n"));
    // The byte count does not depend on how the window wraps the line.
    f.runCommand(QStringLiteral("count_all_words>>"));
    QCOMPARE(f.output(), QString::number(perLine * 2 + perLine / 2 - 2) + QStringLiteral("\r\n"));
}

void TestSizeCommands::sizeCommandsLeaveTheDocumentAlone()
{
    MainFormFixture f;
    f.text().setText(QStringLiteral("abc\r\ndef"));
    f.text().setSelection(1, 2);
    // The command is found among other words. The document has 8 bytes in two lines, so 8 - 4 = 4.
    f.runCommand(QStringLiteral("please count_all_words>> now"));
    QCOMPARE(f.output(), QStringLiteral("4\r\n"));
    QCOMPARE(f.document(), QStringLiteral("abc\r\ndef"));
    QCOMPARE(f.text().selStart(), 1);
    QCOMPARE(f.text().selLength(), 2);
    QVERIFY(!f.text().isModified());
}

void TestSizeCommands::noCommandKeepsTheText()
{
    MainFormFixture f;
    f.runCommand(QStringLiteral("COUNT_ALL_LINES>>"));
    // Nothing ran: the Enter key's break goes in at the caret, behind the text.
    QCOMPARE(f.command().text(), QStringLiteral("COUNT_ALL_LINES>>\r\n"));
}

QTEST_MAIN(TestSizeCommands)
#include "tst_sizecommands.moc"
