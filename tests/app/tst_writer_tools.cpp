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
};

namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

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
    QCOMPARE(titles, (QStringList{u"ファイル"_qs, u"表示"_qs, u"ツール"_qs}));
    QCOMPARE(f.form().Tools->actions().size(), 5);
}

void TestWriterTools::menuItemsRunTheTools_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("afterwards");
    QTest::addColumn<QString>("output");
    QTest::newRow("check") << u"CheckSjis"_qs << u"ok"_qs << u"ok"_qs
                           << u"CP932 で保存できない文字はありません。"_qs;
    QTest::newRow("count") << u"CountChars"_qs << u"a b"_qs << u"a b"_qs
                           << u"文字数 3\r\n空白と改行を除く 2\r\n原稿用紙 1 枚"_qs;
    QTest::newRow("zenkaku") << u"Zenkaku"_qs << u"a b"_qs << u"ａ　ｂ"_qs << QString();
    QTest::newRow("hankaku") << u"Hankaku"_qs << u"ａ　ｂ"_qs << u"a b"_qs << QString();
}

void TestWriterTools::menuItemsRunTheTools()
{
    QFETCH(QString, item);
    QFETCH(QString, document);
    QFETCH(QString, afterwards);
    QFETCH(QString, output);
    MainFormFixture f;
    f.text().setText(document);
    f.text().selectAllText();
    f.command().setText(u"typed"_qs);
    QAction* action = f.form().findChild<QAction*>(item);
    QVERIFY(action);
    action->trigger();
    QCOMPARE(f.document(), afterwards);
    QCOMPARE(f.output(), output);
    QVERIFY(f.dialogs().requests().isEmpty());
}

void TestWriterTools::auditOpensAViewerWithTheList()
{
    MainFormFixture f;
    f.text().setText(u"ok\r\nnaïve 😀"_qs);
    TNewForm* hidden = f.form().NewForm;
    f.runCommand(u"check_sjis>>"_qs);
    QCOMPARE(f.output(), u"CP932 で保存できない文字が 2 個あります。\r\n"_qs);
    QVERIFY(f.form().NewForm != hidden);
    QVERIFY(f.form().NewForm->isVisible());
    QCOMPARE(f.form().NewForm->NewEdit->text(),
             u"2:3\tï\tU+00EF\r\n2:7\t😀\tU+1F600\r\n"_qs);

    // The menu opens another, the same.
    TNewForm* first = f.form().NewForm;
    f.form().CheckSjis->trigger();
    QVERIFY(f.form().NewForm != first);
    QCOMPARE(f.form().NewForm->NewEdit->text(), first->NewEdit->text());
}

void TestWriterTools::refusedSaveCountsTheOthers()
{
    MainFormFixture f;
    const QString path = f.folder() + u"doc.txt"_qs;
    writeFile(path, "old");
    f.form().Core.FileName = path;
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
    const QByteArray utf8 = u"吾輩は猫である。\r\n〜"_qs.toUtf8();
    QTest::newRow("UTF-8, yes") << utf8 << u"UTF-8"_qs << Dialogs::Answer::Yes
                                << u"吾輩は猫である。\r\n～"_qs;
    // As before: each byte CP932 cannot read is kept.
    QTest::newRow("UTF-8, no") << utf8 << u"UTF-8"_qs << Dialogs::Answer::No
                               << Cp932::decode(utf8).text;
    QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
    QTest::newRow("UTF-16") << QByteArray(utf16.encode(u"猫\r\n"_qs)) << u"UTF-16"_qs
                            << Dialogs::Answer::Yes << u"猫\r\n"_qs;
    QTest::newRow("EUC-JP") << QByteArray("\xC6\xFC\xCB\xDC\xB8\xEC") << u"EUC-JP"_qs
                            << Dialogs::Answer::Yes << u"日本語"_qs;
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
    f.dialogs().answer(answer);
    f.form().openAtStart(path);
    QCOMPARE(f.dialogs().questions(),
             QStringList{u"他所.txt は "_qs + encoding + u" のファイルのようです。"_qs + encoding +
                         u" として読み込みますか?"_qs});
    QCOMPARE(f.document(), document);
    QCOMPARE(f.form().Core.FileName, path);
    QVERIFY(!f.text().isModified());
    if (answer == Dialogs::Answer::Yes) {
        // The next save writes CP932.
        f.form().SaveButton->click();
        QVERIFY(f.dialogs().errors().isEmpty());
        QCOMPARE(readFile(path), Cp932::encode(document).bytes);
    }
}

void TestWriterTools::cp932FileIsNotAskedAbout()
{
    MainFormFixture f;
    const QString path = f.folder() + u"ja.txt"_qs;
    writeFile(path, Cp932::encode(u"吾輩は猫である。\r\n"_qs).bytes);
    f.form().openAtStart(path);
    QVERIFY(f.dialogs().questions().isEmpty());
    QCOMPARE(f.document(), u"吾輩は猫である。\r\n"_qs);
}

QTEST_MAIN(TestWriterTools)
#include "tst_writer_tools.moc"
