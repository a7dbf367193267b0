// The writer's tools in the real window: the "ツール" menu, the audit's viewer, the note in a
// refused save's error box, and the question for files in another encoding.
#include "MainFormFixture.h"

#include "platform/Cp932.h"
#include "tools/TNewForm.h"

#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QStringEncoder>
#include <QToolButton>

// addColumn and QFETCH pass a column's values through the meta-type system, which is how a row can
// say which answer the user gives.
Q_DECLARE_METATYPE(Dialogs::Answer)

class TestWriterTools : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void toolsMenuFollowsShow();
    void menuItemsRunTheTools_data();
    void menuItemsRunTheTools();
    void auditOpensAViewerWithTheList();
    void refusedSaveCountsTheOthers();
    void foreignFileIsOfferedInItsEncoding_data();
    void foreignFileIsOfferedInItsEncoding();
    void cp932FileIsNotAskedAbout();
    void titleShowsTheConversionUntilSaved_data();
    void titleShowsTheConversionUntilSaved();
};

namespace {

// The QFile destructor closes the file on return, so the bytes are on disk before the caller lets
// the window open or replace it. A failed QVERIFY marks the test as failed but returns from this
// helper only, not from the test.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// A file that cannot be opened and an empty file both give an empty array, so a comparison tells
// something only when the expected bytes are not empty, as they are in the tests here.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

void TestWriterTools::toolsMenuFollowsShow()
{
    MainFormFixture f;
    QStringList titles;
    for (QAction* a : f.form().MainMenu1->actions())
        titles << a->text();
    // The whole list is compared, so a menu added, removed or moved fails here as well as a
    // renamed one.
    QCOMPARE(titles, (QStringList{u"ファイル"_qs, u"表示"_qs, u"ツール"_qs}));
    // QMenu::actions() lists separators too, so the 8 covers every entry of the menu and not just
    // those that run a tool.
    QCOMPARE(f.form().Tools->actions().size(), 8);
}

// The item column holds the object name of a menu action, not its visible text, because the test
// looks the action up with findChild.
void TestWriterTools::menuItemsRunTheTools_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("afterwards");
    QTest::addColumn<QString>("output");
    QTest::newRow("check") << u"CheckSjis"_qs << u"ok"_qs << u"ok"_qs
                           << u"CP932 で保存できない文字はありません。"_qs;
    // "a b" has 3 characters, 2 once the blank is left out, and fills one manuscript sheet, since
    // a started sheet counts.
    QTest::newRow("count") << u"CountChars"_qs << u"a b"_qs << u"a b"_qs
                           << u"文字数 3\r\n空白と改行を除く 2\r\n原稿用紙 1 枚"_qs;
    // The blank is converted along with the letters: it becomes the ideographic space U+3000 here,
    // and the next row turns it back.
    QTest::newRow("zenkaku") << u"Zenkaku"_qs << u"a b"_qs << u"ａ　ｂ"_qs << QString();
    QTest::newRow("hankaku") << u"Hankaku"_qs << u"ａ　ｂ"_qs << u"a b"_qs << QString();
    // find looks for the selection: all of it here, so it finds itself.
    QTest::newRow("find") << u"Find"_qs << u"ｶﾝｼﾞ"_qs << u"ｶﾝｼﾞ"_qs
                          << u"「ｶﾝｼﾞ」が 1 個見つかりました。"_qs;
    // Two half-width letters standing together give one remark, not two.
    QTest::newRow("style") << u"CheckStyle"_qs << u"ｶﾅ"_qs << u"ｶﾅ"_qs
                           << u"文体の指摘が 1 件あります。"_qs;
}

void TestWriterTools::menuItemsRunTheTools()
{
    QFETCH(QString, item);
    QFETCH(QString, document);
    QFETCH(QString, afterwards);
    QFETCH(QString, output);
    MainFormFixture f;
    f.text().setText(document);
    // Selecting everything gives find its word and puts the whole document in the range the
    // converting tools may work on.
    f.text().selectAllText();
    // Some text in the command editor shows that a menu item runs its own tool whatever has been
    // typed there.
    f.command().setText(u"typed"_qs);
    QAction* action = f.form().findChild<QAction*>(item);
    // findChild returns null when no action has that name, so this must come before the trigger.
    QVERIFY(action);
    action->trigger();
    QCOMPARE(f.document(), afterwards);
    // Started from the menu, the report has no line break at its end; the same audit typed as a
    // command leaves a closing CR LF in the output, as the next test expects.
    QCOMPARE(f.output(), output);
    QVERIFY(f.dialogs().requests().isEmpty());
}

void TestWriterTools::auditOpensAViewerWithTheList()
{
    MainFormFixture f;
    f.text().setText(u"ok\r\nnaïve 😀"_qs);
    // The form already owns a viewer before the audit runs. Keeping its pointer lets the test see
    // that the audit put a new one in its place.
    TNewForm* hidden = f.form().NewForm;
    f.runCommand(u"check_sjis>>"_qs);
    QCOMPARE(f.output(), u"CP932 で保存できない文字が 2 個あります。\r\n"_qs);
    QVERIFY(f.form().NewForm != hidden);
    QVERIFY(f.form().NewForm->isVisible());
    // Each entry is line:column, counted from 1, then the character and its code point. In "naïve
    // 😀" the ï is third and the emoji seventh. The emoji takes two UTF-16 units but gets one entry
    // with its full code point.
    QCOMPARE(f.form().NewForm->NewEdit->text(),
             u"2:3\tï\tU+00EF\r\n2:7\t😀\tU+1F600\r\n"_qs);

    // The menu opens another, the same.
    TNewForm* first = f.form().NewForm;
    f.form().CheckSjis->trigger();
    QVERIFY(f.form().NewForm != first);
    // The first viewer's text is read after the second has opened, so opening another must not
    // destroy the earlier one.
    QCOMPARE(f.form().NewForm->NewEdit->text(), first->NewEdit->text());
}

void TestWriterTools::refusedSaveCountsTheOthers()
{
    MainFormFixture f;
    const QString path = f.folder() + u"doc.txt"_qs;
    // The old content is there to be compared at the end: a refused save must leave the file as it
    // was, neither emptied nor partly written.
    writeFile(path, "old");
    f.form().Core.FileName = path;
    // Three characters are missing from CP932: é is the first and is named with its line, and the
    // two Hangul syllables make up the "2" in the closing note.
    f.text().setText(u"é\r\n한국"_qs);
    f.form().SaveButton->click();
    QCOMPARE(f.dialogs().errors().size(), 1);
    const QString error = f.dialogs().errors().first();
    QVERIFY2(error.startsWith(u"1 行目の文字「é」(U+00E9)"_qs), qPrintable(error));
    QVERIFY2(error.endsWith(u"\nほかにも保存できない文字が 2 個あります。"
                            "一覧は check_sjis>> で表示できます。"_qs),
             qPrintable(error));
    QCOMPARE(readFile(path), QByteArray("old"));
}

void TestWriterTools::foreignFileIsOfferedInItsEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("encoding");
    QTest::addColumn<Dialogs::Answer>("answer");
    QTest::addColumn<QString>("document");
    // The text ends in the wave dash U+301C, while the document expected after Yes ends in U+FF5E,
    // the character CP932 has for that sign. Without this replacement the converted text could not
    // be saved.
    const QByteArray utf8 = u"吾輩は猫である。\r\n〜"_qs.toUtf8();
    QTest::newRow("UTF-8, yes") << utf8 << u"UTF-8"_qs << Dialogs::Answer::Yes
                                << u"吾輩は猫である。\r\n～"_qs;
    // As before: each byte CP932 cannot read is kept.
    QTest::newRow("UTF-8, no") << utf8 << u"UTF-8"_qs << Dialogs::Answer::No
                               << Cp932::decode(utf8).text;
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    // The encoder puts a byte order mark in front, and the expected document starts with the
    // letter itself, so the mark must not end up in the text.
    QTest::newRow("UTF-16") << QByteArray(utf16.encode(u"猫\r\n"_qs)) << u"UTF-16"_qs
                            << Dialogs::Answer::Yes << u"猫\r\n"_qs;
    QTest::newRow("EUC-JP") << QByteArray("\xC6\xFC\xCB\xDC\xB8\xEC") << u"EUC-JP"_qs
                            << Dialogs::Answer::Yes << u"日本語"_qs;
    // These bytes are all below 0x80 and would also pass as plain ASCII; only the escape sequences
    // show that the file is Japanese text.
    QTest::newRow("ISO-2022-JP") << QByteArray("\x1B$B$3$s$K$A$O\x1B(B") << u"ISO-2022-JP"_qs
                                 << Dialogs::Answer::Yes << u"こんにちは"_qs;
}

void TestWriterTools::foreignFileIsOfferedInItsEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, encoding);
    QFETCH(Dialogs::Answer, answer);
    QFETCH(QString, document);
    MainFormFixture f;
    const QString path = f.folder() + u"他所.txt"_qs;
    writeFile(path, bytes);
    // The answer has to be queued first, because the question comes up while openAtStart is still
    // running.
    f.dialogs().answer(answer);
    f.form().openAtStart(path);
    // Comparing the full list also proves that the user is asked just once, whichever answer is
    // given.
    QCOMPARE(f.dialogs().questions(),
             QStringList{u"他所.txt は "_qs + encoding + u" のファイルのようです。"_qs + encoding +
                         u" として読み込みますか?\n保存すると CP932 で書き込みます。"_qs});
    QCOMPARE(f.document(), document);
    QCOMPARE(f.form().Core.FileName, path);
    // Converting while loading does not count as an edit. The save further down therefore also
    // shows that Save writes a document that has no changes.
    QVERIFY(!f.text().isModified());
    const bool converted = answer == Dialogs::Answer::Yes;
    QCOMPARE(f.form().windowTitle(),
             converted ? u"Korvan - 他所.txt（"_qs + encoding + u" から変換）"_qs
                       : u"Korvan - 他所.txt"_qs);
    if (converted) {
        // The next save writes CP932, and the title says no more about the other encoding.
        f.form().SaveButton->click();
        QVERIFY(f.dialogs().errors().isEmpty());
        QCOMPARE(readFile(path), Cp932::encode(document).bytes);
        QCOMPARE(f.form().windowTitle(), u"Korvan - 他所.txt"_qs);
    }
}

// The counterpart of the offers above: valid CP932 Japanese has bytes above 0x7F too, and must
// open without a question.
void TestWriterTools::cp932FileIsNotAskedAbout()
{
    MainFormFixture f;
    const QString path = f.folder() + u"ja.txt"_qs;
    writeFile(path, Cp932::encode(u"吾輩は猫である。\r\n"_qs).bytes);
    f.form().openAtStart(path);
    QVERIFY(f.dialogs().questions().isEmpty());
    QCOMPARE(f.document(), u"吾輩は猫である。\r\n"_qs);
}

// Every way the document reaches its file as CP932 takes the note off the title; a save
// refused for a character CP932 lacks writes nothing and leaves the note.
void TestWriterTools::titleShowsTheConversionUntilSaved_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("written");
    const QString plain = u"吾輩は猫である。"_qs;
    QTest::newRow("save") << u"save"_qs << plain << true;
    QTest::newRow("autosave tick") << u"tick"_qs << plain << true;
    QTest::newRow("exit, saved, then stay") << u"exit"_qs << plain << true;
    QTest::newRow("new, saved") << u"new"_qs << plain << true;
    QTest::newRow("save as") << u"save as"_qs << plain << true;
    QTest::newRow("save of a letter CP932 lacks") << u"save"_qs << u"café au lait"_qs << false;
    QTest::newRow("tick with a letter CP932 lacks") << u"tick"_qs << u"café au lait"_qs << false;
}

void TestWriterTools::titleShowsTheConversionUntilSaved()
{
    QFETCH(QString, how);
    QFETCH(QString, text);
    QFETCH(bool, written);
    MainFormFixture f;
    const QString path = f.folder() + u"u8.txt"_qs;
    const QByteArray utf8 = text.toUtf8();
    writeFile(path, utf8);
    // Answers are used up in the order they are queued, so this one goes to the encoding question
    // and those queued later go to the questions about leaving the document.
    f.dialogs().answer(Dialogs::Answer::Yes);
    f.form().openAtStart(path);
    const QString converted = u"Korvan - u8.txt（UTF-8 から変換）"_qs;
    QCOMPARE(f.form().windowTitle(), converted);
    // The caret is at the start after loading, so the x lands in front of the text. The edit also
    // gives the exit and new rows changes to ask about.
    QTest::keyClicks(&f.text(), u"x"_qs);
    QVERIFY(f.text().isModified());
    if (how == u"save"_qs) {
        f.form().SaveButton->click();
    } else if (how == u"tick"_qs) {
        // The timer's tick is set off directly, so the test does not wait for the autosave
        // interval.
        tick(f.form().SaveTimer);
    } else if (how == u"save as"_qs) {
        f.dialogs().answerFile(f.folder() + u"other.txt"_qs);
        f.form().SaveAs->trigger();
    } else if (how == u"exit"_qs) {
        f.dialogs().answer(Dialogs::Answer::Yes); // save the changes
        // Staying keeps the window and its document, so the title can still be checked after the
        // save.
        f.dialogs().answer(Dialogs::Answer::No);  // and do not quit after all
        f.form().Exit->trigger();
    } else {
        f.dialogs().answer(Dialogs::Answer::Yes);
        f.form().NewButton->click();
    }
    const QString saved = u"x"_qs + text;
    if (written) {
        const bool saveAs = how == u"save as"_qs;
        QVERIFY(f.dialogs().errors().isEmpty());
        QCOMPARE(readFile(saveAs ? f.folder() + u"other.txt"_qs : path),
                 Cp932::encode(saved).bytes);
        // New saves the old document first and then starts an unnamed one, hence "Undef"; save as
        // takes the new file's name.
        QCOMPARE(f.form().windowTitle(), how == u"new"_qs ? u"Korvan - Undef"_qs
                                         : saveAs          ? u"Korvan - other.txt"_qs
                                                           : u"Korvan - u8.txt"_qs);
    } else {
        QCOMPARE(f.dialogs().errors().size(), 1);
        QVERIFY2(f.dialogs().errors().constFirst().contains(
                     u"「é」(U+00E9) は CP932 で保存できない文字です。"_qs),
                 qPrintable(f.dialogs().errors().constFirst()));
        // The file still holds its UTF-8 bytes without the typed x, so the note in the title
        // remains true.
        QCOMPARE(readFile(path), utf8);
        QCOMPARE(f.form().windowTitle(), converted);
    }
}

QTEST_MAIN(TestWriterTools)
#include "tst_writer_tools.moc"
