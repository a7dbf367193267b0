/*
 * Drives the writer's commands through CommandFixture and compares what each one leaves behind:
 * the result, the output text, the document, its selection and its modified flag. Qt Test calls
 * the slot ending in _data first, then runs its namesake once per row, which reads the row back by
 * column name. The tests build a new fixture per run, so a row starts from a fresh editor. The
 * document is filled before anything is selected or locked, and f.run() comes last, so the checks
 * see only what the command did.
 */
#include "CommandFixture.h"
#include "core/Cp932Audit.h"
#include "core/Messages.h"
#include "platform/PlatformError.h"

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

// The writer's tools as commands, on the two editors without a window.
class TestWriterCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void checkSjis_data();
    void checkSjis();
    void countChars_data();
    void countChars();
    void convert_data();
    void convert();
    void conversionIsOneUndoStep();
    void conversionKeepsEachRunsFormat();
    void readOnlyDocumentIsRefused_data();
    void readOnlyDocumentIsRefused();
};

void TestWriterCommands::checkSjis_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("listed");
    QTest::newRow("clean") << u"吾輩は猫である。\r\n①ｱ～"_qs
                           << u"CP932 で保存できない文字はありません。\r\n"_qs << u"Empty"_qs
                           << u"(kept)"_qs;
    QTest::newRow("three problems") << u"café\r\n\r\n한국"_qs
                                  << u"CP932 で保存できない文字が 3 個あります。\r\n"_qs
                                  << u"CHECK_SJIS_NEW_FORM"_qs
                                  << u"1:4\té\tU+00E9\r\n3:1\t한\tU+D55C\r\n3:2\t국\tU+AD6D\r\n"_qs;
}

void TestWriterCommands::checkSjis()
{
    QFETCH(QString, document);
    QFETCH(QString, output);
    QFETCH(QString, result);
    QFETCH(QString, listed);
    CommandFixture f;
    // A marker set before the run: the clean row expects to find it again, so a check without
    // problems must leave ViewText alone, while one with problems replaces it with the list.
    f.core().ViewText = u"(kept)"_qs;
    f.text().setText(document);
    // The selection covers only the second and third characters, yet the rows expect problems from
    // the whole document: the check must neither limit itself to the selection nor move it.
    f.text().setSelection(1, 2);
    QCOMPARE(f.run(u"check_sjis>>"_qs), result);
    QCOMPARE(f.output(), output);
    QCOMPARE(f.core().ViewText, listed);
    // Counting changes nothing of the document.
    QCOMPARE(f.text().text(), document);
    QCOMPARE(f.text().selStart(), qsizetype(1));
    QCOMPARE(f.text().selLength(), qsizetype(2));
    QVERIFY(!f.text().isModified());
}

void TestWriterCommands::countChars_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("output");
    // Each line holds nine characters, the full-width space and the inner half-width space
    // included, which makes 18. Taking those two spaces away leaves 16, and the line breaks are in
    // neither number.
    QTest::newRow("plain") << u"　吾輩は猫である。\r\n名前は まだ無い。\r\n"_qs
                           << u"文字数 18\r\n空白と改行を除く 16\r\n原稿用紙 1 枚\r\n"_qs;
    // Ruby and notes count for nothing; the page break makes a second sheet.
    QTest::newRow("notation")
        << u"　｜吾輩《わがはい》は猫である。\r\n［＃改ページ］\r\n名前は まだ無い［＃「無い」に傍点］。\r\n"_qs
        << u"文字数 18\r\n空白と改行を除く 16\r\n原稿用紙 2 枚\r\n"_qs;
}

void TestWriterCommands::countChars()
{
    QFETCH(QString, document);
    QFETCH(QString, output);
    CommandFixture f;
    f.text().setText(document);
    // The command follows other words here, and it must still be recognised and answered with an
    // empty result.
    QCOMPARE(f.run(u"please count_chars>>"_qs), u"Empty"_qs);
    QCOMPARE(f.output(), output);
    QVERIFY(f.dialogs().requests().isEmpty());
}

void TestWriterCommands::convert_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("document");
    QTest::addColumn<qsizetype>("start");
    QTest::addColumn<qsizetype>("length");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<qsizetype>("newLength");
    // The selection runs from A up to and including the exclamation mark: 13 units with the CR LF.
    // Three kana absorb their marks, so 13 shrinks to 10, while the x and y outside stay half
    // width.
    QTest::newRow("to full width, across a break")
        << u"zenkaku>>"_qs << u"xAb 1\r\nｶﾞｷﾞﾊﾟ!y"_qs << qsizetype(1) << qsizetype(13)
        << u"xＡｂ　１\r\nガギパ！y"_qs << qsizetype(10);
    // The other direction grows: ガ becomes a kana and a separate mark, so 8 selected units become
    // 9. The brackets lie outside the selection and stay.
    QTest::newRow("to half width")
        << u"hankaku>>"_qs << u"【ガッコウ　ＡＢＣ】"_qs << qsizetype(1) << qsizetype(8)
        << u"【ｶﾞｯｺｳ ABC】"_qs << qsizetype(9);
    QTest::newRow("nothing selected changes nothing")
        << u"zenkaku>>"_qs << u"abc"_qs << qsizetype(1) << qsizetype(0) << u"abc"_qs
        << qsizetype(0);
    QTest::newRow("nothing to convert") << u"hankaku>>"_qs << u"あいう"_qs << qsizetype(0)
                                        << qsizetype(3) << u"あいう"_qs << qsizetype(3);
}

void TestWriterCommands::convert()
{
    QFETCH(QString, command);
    QFETCH(QString, document);
    QFETCH(qsizetype, start);
    QFETCH(qsizetype, length);
    QFETCH(QString, expected);
    QFETCH(qsizetype, newLength);
    CommandFixture f;
    f.text().setText(document);
    f.text().setSelection(start, length);
    QCOMPARE(f.run(command), u"Empty"_qs);
    QCOMPARE(f.text().text(), expected);
    // The selection must still start where it did and cover exactly the converted text, so a
    // second command can work on the same passage.
    QCOMPARE(f.text().selStart(), start);
    QCOMPARE(f.text().selLength(), newLength);
    // A conversion that yields the same text must not mark the document as modified.
    QCOMPARE(f.text().isModified(), expected != document);
    QCOMPARE(f.output(), QString());
}

void TestWriterCommands::conversionIsOneUndoStep()
{
    CommandFixture f;
    // Three lines, so a conversion that edited line by line would need several undo steps and fail
    // the single undo below.
    const QString before = u"ab\r\ncd\r\nｶﾞ"_qs;
    f.text().setText(before);
    f.text().moveCursor(QTextCursor::End);
    f.text().insertPlainText(u"!"_qs); // a typed change before: undo must stop after ours
    f.text().selectAllText();
    f.run(u"zenkaku>>"_qs);
    QCOMPARE(f.text().text(), u"ａｂ\r\nｃｄ\r\nガ！"_qs);
    f.text().undo();
    QCOMPARE(f.text().text(), before + u"!"_qs);
    f.text().redo();
    QCOMPARE(f.text().text(), u"ａｂ\r\nｃｄ\r\nガ！"_qs);
}

// A document read from RTF keeps its bold and its plain runs where they were.
void TestWriterCommands::conversionKeepsEachRunsFormat()
{
    CommandFixture f;
    f.text().setText(u"ab cd"_qs);
    QTextCursor c(f.text().document());
    c.setPosition(0);
    c.setPosition(2, QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.mergeCharFormat(bold);
    f.text().selectAllText();
    f.run(u"zenkaku>>"_qs);
    QCOMPARE(f.text().text(), u"ａｂ　ｃｄ"_qs);
    QStringList runs;
    // Walks the fragments of the first block, which is the whole document here. Neighbouring
    // characters of equal format share a fragment, and a star marks the bold ones.
    for (auto it = f.text().document()->begin().begin(); !it.atEnd(); ++it)
        runs << it.fragment().text() + (it.fragment().charFormat().fontWeight() == QFont::Bold
                                            ? u"*"_qs
                                            : QString());
    QCOMPARE(runs, (QStringList{u"ａｂ*"_qs, u"　ｃｄ"_qs}));
    QCOMPARE(f.text().selLength(), qsizetype(5));
}

void TestWriterCommands::readOnlyDocumentIsRefused_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("zenkaku") << u"zenkaku>>"_qs;
    QTest::newRow("hankaku") << u"hankaku>>"_qs;
}

void TestWriterCommands::readOnlyDocumentIsRefused()
{
    QFETCH(QString, command);
    CommandFixture f;
    f.text().setText(u"ｱｲ ＡＢ"_qs);
    // Locked only after the text is in place, so that the refusal comes from the command and not
    // from the setup.
    f.context().guard.setReadOnly(true);
    f.text().selectAllText();
    try {
        f.run(command);
        // Reached only if the command did not throw. QFAIL then ends the test, since the checks
        // after the catch would say nothing useful.
        QFAIL("ran");
    } catch (const PlatformError& e) {
        QCOMPARE(e.message(), Messages::ReadOnly);
    }
    QCOMPARE(f.text().text(), u"ｱｲ ＡＢ"_qs);
    // A refused command leaves its own text in the output, whereas the successful conversions
    // above expect an empty one.
    QCOMPARE(f.output(), command);
}

QTEST_MAIN(TestWriterCommands)
#include "tst_writer_commands.moc"
