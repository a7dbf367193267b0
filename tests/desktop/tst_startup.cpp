/*
 * Checks what a user meets right after starting: a document opened through openAtStart, the fonts
 * of the windows, and text composed with an input method. Each test works on a MainFormFixture and
 * reads the outcome from its form, its editors and the dialogs it recorded. Composition is played
 * by sending QInputMethodEvents straight to an editor, first one with preedit text and then one
 * with a commit string, so no input method has to be running.
 */
#include "MainFormFixture.h"

#include "app/JapaneseFonts.h"
#include "tools/TNewForm.h"
#include "tools/TPrintForm.h"
#include "tools/TSearchForm.h"

#include <QApplication>
#include <QDir>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

// A file named at start, Japanese fonts in every window, input method composition.
class TestStartup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fileNamedAtStartOpens_data();
    void fileNamedAtStartOpens();
    void fileThatCannotBeOpenedLeavesAnUntitledDocument_data();
    void fileThatCannotBeOpenedLeavesAnUntitledDocument();
    void everyWindowRendersJapanese();
    void compositionIsNotACommand_data();
    void compositionIsNotACommand();
    void preeditShowsInTheTextEditor();
};

void TestStartup::fileNamedAtStartOpens_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("messages");
    // Two bytes stand for each Japanese character: six for the first line, then the line break,
    // then two for the last character.
    QTest::newRow("CP932 text") << QByteArray("\x93\xfa\x96\x7b\x8c\xea\r\n\x82\xa0")
                                << QStringLiteral("日本語\r\nあ") << QStringList();
    // Bytes that are not CP932 are told about as when the file is chosen in the dialog.
    QTest::newRow("bytes that are not CP932")
        << QByteArray("a\x80z") << QString()
        << QStringList{
               QStringLiteral("このファイルには CP932 として読めないバイトが 1 個あります。"
                              "そのバイトは保存するときに元のまま書き戻します。")};
}

void TestStartup::fileNamedAtStartOpens()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, shown);
    QFETCH(QStringList, messages);
    MainFormFixture f;
    const QString path = f.folder() + QStringLiteral("手紙.txt");
    writeFileBytes(path, bytes);
    // A relative name, as typed in a terminal, is taken from the current folder.
    const QString savedCurrent = QDir::currentPath();
    QDir::setCurrent(f.folder());
    f.form().openAtStart(QStringLiteral("手紙.txt"));
    // Put back before the save below, which therefore reaches the file only if openAtStart kept
    // the full path.
    QDir::setCurrent(savedCurrent);

    QCOMPARE(f.form().Core.FileName, path);
    // The title shows the file's name without its folder.
    QCOMPARE(f.form().windowTitle(), QStringLiteral("Korvan - 手紙.txt"));
    // A null text means that the row does not fix how the document is displayed.
    if (!shown.isNull())
        QCOMPARE(f.document(), shown);
    // Filling the editor from a file must not count as an edit, or closing would ask about changes
    // nobody made.
    QVERIFY(!f.text().isModified());
    QCOMPARE(f.dialogs().messages(), messages);
    QVERIFY(f.dialogs().errors().isEmpty());

    // It is the document now: saving writes it back unchanged.
    f.form().SaveButtonClick();
    // In the row with the unreadable byte this also proves the promise in the message, that the
    // byte is written back as it was.
    QCOMPARE(readFileBytes(path), bytes);
}

void TestStartup::fileThatCannotBeOpenedLeavesAnUntitledDocument_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing") << QStringLiteral("missing.txt");
    QTest::newRow("a folder") << QStringLiteral("folder");
}

void TestStartup::fileThatCannotBeOpenedLeavesAnUntitledDocument()
{
    QFETCH(QString, name);
    MainFormFixture f;
    // Made for both rows, though only the second one names it.
    QDir(f.folder()).mkdir(QStringLiteral("folder"));
    const QString path = f.folder() + name;
    f.form().openAtStart(path);
    QCOMPARE(f.dialogs().errors(),
             QStringList{QStringLiteral("ファイル %1 は開けません").arg(path)});
    // The name that failed is not kept, so a later save cannot go to it.
    QCOMPARE(f.form().Core.FileName, QStringLiteral("Undef"));
    QCOMPARE(f.form().windowTitle(), QStringLiteral("Korvan - Undef"));
    QVERIFY(f.document().isEmpty());
}

void TestStartup::everyWindowRendersJapanese()
{
    // Called before the fixture exists, so that the form and its child windows are created with
    // these fonts already set.
    useJapaneseFonts();
    MainFormFixture f;
    TMainForm& w = f.form();
    const QList<QWidget*> windows{
        &w,        w.TextEdit,         w.CommandEdit, w.SearchForm, w.SearchForm->SearchMemo,
        w.NewForm, w.NewForm->NewEdit, w.PrintForm};
    QWidget dialogLike; // a message box or file dialog takes the application's font
    for (QWidget* window : windows + QList<QWidget*>{&dialogLike}) {
        // QFontInfo tells which font is really used, while window->font() holds just the request.
        // A missing font would show up here as some other family.
        const QFontInfo info(window->font());
        QVERIFY2(info.family() == QLatin1String("IPAPGothic") ||
                     info.family() == QLatin1String("Noto Sans CJK JP"),
                 qPrintable(window->objectName() + u' ' + info.family()));
        const QFontMetrics metrics(window->font());
        // A kanji, a hiragana, a katakana and the wave dash: the family's name alone does not
        // prove that these glyphs are there.
        for (const char32_t c : {U'日', U'あ', U'ア', U'〜'})
            QVERIFY2(metrics.inFontUcs4(c), qPrintable(window->objectName()));
    }
}

void TestStartup::compositionIsNotACommand_data()
{
    QTest::addColumn<bool>("enterWhileComposing");
    // An input method takes Enter itself and commits; some let the key through as well.
    QTest::newRow("commit only") << false;
    QTest::newRow("Enter reaches the editor while composing") << true;
}

void TestStartup::compositionIsNotACommand()
{
    QFETCH(bool, enterWhileComposing);
    MainFormFixture f;
    RichEdit& command = f.command();
    command.setFocus();
    QVERIFY(command.testAttribute(Qt::WA_InputMethodEnabled));
    QVERIFY(command.inputMethodQuery(Qt::ImEnabled).toBool());
    // A complete command stands in front of the caret, so an Enter wrongly taken as a command
    // would have something to run.
    command.setText(QStringLiteral("count_all_lines>>"));
    command.moveCursor(QTextCursor::End);

    // Preedit text without a commit string: composing has begun and nothing is entered yet.
    QInputMethodEvent preedit(QStringLiteral("にほんご"), {});
    QApplication::sendEvent(&command, &preedit);
    QVERIFY(command.isComposing());
    // Qt keeps preedit text in the layout of the caret's block, not in the document.
    QCOMPARE(command.textCursor().block().layout()->preeditAreaText(), QStringLiteral("にほんご"));
    if (enterWhileComposing)
        QTest::keyClick(&command, Qt::Key_Return);
    // Just the 17 characters of the command are compared. Had it run, its output would stand there
    // instead.
    QCOMPARE(command.text().left(17), QStringLiteral("count_all_lines>>"));

    // An empty preedit together with a commit string ends the composition.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("日本語"));
    QApplication::sendEvent(&command, &commit);
    QVERIFY(!command.isComposing());
    // The commit adds text to the line but must not run the command on it either.
    QVERIFY2(command.text().startsWith(QStringLiteral("count_all_lines>>")),
             qPrintable(command.text()));
    QVERIFY(command.text().contains(QStringLiteral("日本語")));

    // With the composition done, Enter runs the command again.
    f.text().setText(QStringLiteral("one\r\ntwo"));
    // The text has one line break and so two lines, which gives the 2 expected below.
    f.runCommand(QStringLiteral("count_all_lines>>"));
    QCOMPARE(f.output(), QStringLiteral("2\r\n"));
}

void TestStartup::preeditShowsInTheTextEditor()
{
    MainFormFixture f;
    RichEdit& text = f.text();
    text.setText(QStringLiteral("前"));
    text.moveCursor(QTextCursor::End);
    QVERIFY(text.testAttribute(Qt::WA_InputMethodEnabled));
    QInputMethodEvent preedit(QStringLiteral("かな"), {});
    QApplication::sendEvent(&text, &preedit);
    QCOMPARE(text.textCursor().block().layout()->preeditAreaText(), QStringLiteral("かな"));
    // The composed text is visible but not yet part of the document, so a save at this moment
    // would not contain it.
    QCOMPARE(f.document(), QStringLiteral("前"));
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("仮名"));
    QApplication::sendEvent(&text, &commit);
    // Committed at the caret, which stands behind the first character.
    QCOMPARE(f.document(), QStringLiteral("前仮名"));
    QVERIFY(text.isModified());
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
