/*
 * Tests text search and replacement at two levels. The plain functions findForward and replaceAll
 * are called with strings from data tables, while the other tests drive a whole main form built by
 * MainFormFixture, mostly through the search window's buttons, and read back the document, the
 * caret and the recorded dialogs. A test that needs the form builds its own for each run, so
 * nothing carries over between tests or table rows. The document text has to be set before the
 * caret or selection, and those before the click, because a search starts from where they stand.
 * Positions count a line break as two units, CR and LF.
 */
#include "MainFormFixture.h"
#include "tools/ReplaceAll.h"
#include "tools/TSearchForm.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QPlainTextEdit>
#include <QToolButton>

using P = qsizetype;

// Qt Test runs the private slots in the order declared here. A slot whose name ends in _data is
// not a test itself: it fills the table for the slot of the same name without the suffix, which
// then runs once per row. Renaming one of a pair without the other leaves the test without its
// rows.
class SearchTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void findForward_data();
    void findForward();
    void replaceAll_data();
    void replaceAll();

    void forwardSearchStepsThroughMatches();
    void japaneseMatchIsSelectedExactly();
    void lookAlikeFromTheInputMethodFindsTheFilesCharacter_data();
    void lookAlikeFromTheInputMethodFindsTheFilesCharacter();
    void replaceOneGoesOnBehindTheSelection();
    void replaceAllIsOneChangeOutsideUndo();
    void replaceAllWithItselfLeavesDocumentAlone();
    void failuresChangeNothing_data();
    void failuresChangeNothing();
    void windowKeepsItsStoredPosition();
    void readOnlyDocumentIsNotReplaced_data();
    void readOnlyDocumentIsNotReplaced();

private:
    static void setTexts(MainFormFixture& f, const QString& search, const QString& replacement);
};

// Overwrites both memos, so passing QString() as the replacement empties that field. Breaks are
// given as a plain \n, the form a QPlainTextEdit holds, while the document counts \r\n; tests with
// breaks therefore also check that the two forms are brought together.
void SearchTest::setTexts(MainFormFixture& f, const QString& search, const QString& replacement)
{
    f.form().SearchForm->SearchMemo->setPlainText(search);
    f.form().SearchForm->NewMemo->setPlainText(replacement);
}

void SearchTest::findForward_data()
{
    // Row values are streamed in the order of these columns and must have exactly the column's
    // type. That is why numbers are wrapped in P(): a bare 7 would be an int and not fit a
    // qsizetype column.
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("selStart");
    QTest::addColumn<qsizetype>("selLength");
    QTest::addColumn<QString>("search");
    QTest::addColumn<qsizetype>("expected");

    // The search does not wrap round: from 7, the length of the text, the matches at 0 and 4 are
    // out of reach.
    QTest::newRow("caret at the end finds nothing earlier")
        << "abc abc" << P(7) << P(0) << "abc" << P(-1);
    QTest::newRow("from the caret") << "abc abc" << P(1) << P(0) << "abc" << P(4);
    // The selection covers 0 to 5, so the search starts at 5. The match at 4 begins before that
    // and is passed over, which leaves the one at 8.
    QTest::newRow("from the end of the selection")
        << "abc abc abc" << P(0) << P(5) << "abc" << P(8);
    // "aa" also matches at 1, but the selection ends at 2, and a match has to begin at or behind
    // that end.
    QTest::newRow("overlap with the selected match is skipped")
        << "aaa" << P(0) << P(2) << "aa" << P(-1);
    QTest::newRow("letter case counts") << "Abc" << P(0) << P(0) << "abc" << P(-1);
    QTest::newRow("start of text finds the first") << "xabcabc" << P(0) << P(0) << "abc" << P(1);
    // The two characters take 0 and 1, the break 2 and 3, so the second line begins at 4.
    QTest::newRow("positions count a break as two")
        << "改行\r\n日本語" << P(0) << P(0) << "日本語" << P(4);
    QTest::newRow("search across a break") << "一\r\n二\r\n" << P(0) << P(0) << "\r\n二" << P(1);
    QTest::newRow("empty search never matches") << "abc" << P(0) << P(0) << "" << P(-1);
}

void SearchTest::findForward()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, selStart);
    QFETCH(qsizetype, selLength);
    QFETCH(QString, search);
    QFETCH(qsizetype, expected);
    // The leading :: is needed because this member function has the same name and would hide the
    // free function.
    QCOMPARE(::findForward(text, selStart, selLength, search), expected);
}

void SearchTest::replaceAll_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("selStart");
    QTest::addColumn<qsizetype>("selLength");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<qsizetype>("caret");     // selection start afterwards
    QTest::addColumn<qsizetype>("selection"); // selection length afterwards
    QTest::addColumn<qsizetype>("count");

    // The caret is given in positions of the new text: "Z xZ Z" is 6 long and its last Z ends at
    // 6.
    QTest::newRow("every match from the start, caret behind the last")
        << "abc xabc abc" << P(0) << P(0) << "abc"
        << "Z"
        << "Z xZ Z" << P(6) << P(0) << P(3);
    // The match at 0 begins before the caret at 1 and stays. Those at 4 and 8 are replaced.
    QTest::newRow("only matches behind the caret") << "abc abc abc" << P(1) << P(0) << "abc"
                                                   << "Z"
                                                   << "abc Z Z" << P(7) << P(0) << P(2);
    QTest::newRow("caret at the end replaces nothing") << "abcabc" << P(6) << P(0) << "abc"
                                                       << "X"
                                                       << "abcabc" << P(6) << P(0) << P(0);
    // After the match at 0 the search goes on at 2, not at 1, so a single pair is replaced and the
    // third "a" remains.
    QTest::newRow("overlapping matches") << "aaa" << P(0) << P(0) << "aa"
                                         << "b"
                                         << "ba" << P(1) << P(0) << P(1);
    QTest::newRow("letter case counts") << "Abc abc" << P(0) << P(0) << "abc"
                                        << "x"
                                        << "Abc x" << P(5) << P(0) << P(1);
    // With nothing inserted, the caret stands where the last removed match was: between b and c,
    // at 2.
    QTest::newRow("empty replacement deletes") << "a,b,c" << P(0) << P(0) << ","
                                               << ""
                                               << "abc" << P(2) << P(0) << P(2);
    // The second x moves to 0 once the first is gone. It must still be found, so the count is 2.
    QTest::newRow("deleting adjacent matches deletes them all") << "xxa" << P(0) << P(0) << "x"
                                                                << ""
                                                                << "a" << P(0) << P(0) << P(2);
    // The selection ends at 7, the end of the text. With no match behind it nothing is replaced,
    // not even the matches at 0 and 4, and the selection stays as it was.
    QTest::newRow("nothing behind the selection keeps it and the match inside")
        << "abc abc" << P(4) << P(3) << "abc"
        << "X"
        << "abc abc" << P(4) << P(3) << P(0);
    // Matches lie at 0, 2, 4 and 7, and the selection covers 0 to 5. The one at 0 stays and three
    // are replaced. Just one match lies behind the selection, and the caret ends at 4, behind the
    // last replacement made inside it, not behind the X at 5.
    QTest::newRow("match at the selection start stays, later ones inside go")
        << "ababab-ab" << P(0) << P(5) << "ab"
        << "X"
        << "abXX-X" << P(4) << P(0) << P(3);
    // The same text with one more match at 10. Now two lie behind the selection, and the caret
    // ends behind the last of them, at 8.
    QTest::newRow("with matches behind the first one the caret ends at the far one")
        << "ababab-ab-ab" << P(0) << P(5) << "ab"
        << "X"
        << "abXX-X-X" << P(8) << P(0) << P(4);
    // Here no further match lies inside the selection, so the caret ends behind the sole
    // replacement, at 4.
    QTest::newRow("selected match stays when the only other is behind")
        << "abXab" << P(0) << P(2) << "ab"
        << "Y"
        << "abXY" << P(4) << P(0) << P(1);
    QTest::newRow("replacement equal to the search text") << "abab" << P(0) << P(0) << "ab"
                                                          << "ab"
                                                          << "abab" << P(4) << P(0) << P(2);
    // The new text contains the search text again. Searching it too would never end; three matches
    // give three replacements.
    QTest::newRow("growing replacement ends") << "aaa" << P(0) << P(0) << "a"
                                              << "ba"
                                              << "bababa" << P(6) << P(0) << P(3);
    // Replacing the "ab" at 1 gives "aab", where the new "a" and the old "b" form another "ab" at
    // 1. It must be left alone, so the count is 1.
    QTest::newRow("text formed with a replacement is not searched")
        << "aabb" << P(0) << P(0) << "ab"
        << "a"
        << "aab" << P(2) << P(0) << P(1);
    // The first replacement takes 3 and 4, the break 5 and 6, the second replacement 7 and 8, so
    // the caret lands on 9.
    QTest::newRow("Japanese, breaks count two")
        << "吾輩は猫\r\n猫である" << P(0) << P(0) << "猫"
        << "ねこ"
        << "吾輩はねこ\r\nねこである" << P(9) << P(0) << P(2);
    QTest::newRow("search and replacement span breaks")
        << "一\r\n二\r\n三" << P(0) << P(0) << "\r\n"
        << "、\r\n"
        << "一、\r\n二、\r\n三" << P(8) << P(0) << P(2);
    // An empty search text would match at any position. It counts as no match, and the selection
    // of length 1 is kept.
    QTest::newRow("empty search does nothing") << "abc" << P(1) << P(1) << ""
                                               << "x"
                                               << "abc" << P(1) << P(1) << P(0);
}

void SearchTest::replaceAll()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, selStart);
    QFETCH(qsizetype, selLength);
    QFETCH(QString, search);
    QFETCH(QString, replacement);
    QFETCH(QString, expected);
    QFETCH(qsizetype, caret);
    QFETCH(qsizetype, selection);
    QFETCH(qsizetype, count);

    const ReplaceAllResult r = ::replaceAll(text, selStart, selLength, search, replacement);
    // The result describes the change; appliedTo turns it into the new text and needs the same
    // text that was searched.
    QCOMPARE(r.appliedTo(text), expected);
    QCOMPARE(r.selStart, caret);
    QCOMPARE(r.selLength, selection);
    QCOMPARE(r.count, count);
}

void SearchTest::forwardSearchStepsThroughMatches()
{
    MainFormFixture f;
    f.text().setText(QStringLiteral("abc Abc abc"));
    setTexts(f, QStringLiteral("abc"), QString());
    f.text().setCaret(5);
    // From caret 5 this button goes back to 0, so the next search meets the first match.
    f.form().SearchForm->SpeedButton3->click(); // 頭出し
    QCOMPARE(f.text().selStart(), P(0));

    TSearchForm& w = *f.form().SearchForm;
    w.SpeedButton1->click();
    QCOMPARE(f.text().selStart(), P(0));
    QCOMPARE(f.text().selLength(), P(3));
    // "Abc" at 4 differs in case and is stepped over, so the second click lands on 8.
    w.SpeedButton1->click();
    QCOMPARE(f.text().selStart(), P(8));
    QVERIFY(f.dialogs().messages().isEmpty());

    // A search without a result reports it and leaves the last match selected.
    w.SpeedButton1->click();
    QCOMPARE(f.dialogs().messages(),
             QStringList{QStringLiteral("「abc」は見つかりませんでした。")});
    QCOMPARE(f.text().selStart(), P(8));
    QCOMPARE(f.text().selLength(), P(3));
}

void SearchTest::japaneseMatchIsSelectedExactly()
{
    MainFormFixture f;
    f.text().setText(QStringLiteral("一行目\r\n吾輩は猫である。\r\n名前はまだ無い。"));
    // The search text crosses a break written as \n. The match starts at 8: three characters, two
    // for the break, then three more.
    setTexts(f, QStringLiteral("猫である。\n名前"), QString());
    f.text().setCaret(0);
    f.form().SearchForm->SpeedButton1->click();
    QCOMPARE(f.text().selectedText(), QStringLiteral("猫である。\r\n名前"));
    QCOMPARE(f.text().selStart(), P(8));
}

void SearchTest::lookAlikeFromTheInputMethodFindsTheFilesCharacter_data()
{
    QTest::addColumn<QString>("committed");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("found");
    // An input method commits the JIS forms; CP932 reads the same bytes as the full-width ones.
    QTest::newRow("wave dash, 81 60") << u"〜"_qs << QByteArray("\x82\xa0\x81\x60\x82\xa2") << u"～"_qs;
    QTest::newRow("minus sign, 81 7C") << u"−"_qs << QByteArray("\x82\xa0\x81\x7c\x82\xa2") << u"－"_qs;
}

// The character is sent as input method events and not through setTexts, because setPlainText
// would bypass the path on which a committed character is handled. The preedit comes first and the
// commit second, as in real composition. The document must hold the full-width form, and the
// search must select exactly that.
void SearchTest::lookAlikeFromTheInputMethodFindsTheFilesCharacter()
{
    QFETCH(QString, committed);
    QFETCH(QByteArray, file);
    QFETCH(QString, found);
    MainFormFixture f;
    const QString path = f.folder() + u"doc.txt"_qs;
    writeFileBytes(path, file);
    f.form().openDocument(path);
    QCOMPARE(f.document(), u"あ"_qs + found + u"い"_qs);
    QPlainTextEdit* memo = f.form().SearchForm->SearchMemo;
    QInputMethodEvent preedit(committed, {});
    QApplication::sendEvent(memo, &preedit);
    QInputMethodEvent commit;
    commit.setCommitString(committed);
    QApplication::sendEvent(memo, &commit);
    f.text().setCaret(0);
    f.form().SearchForm->SpeedButton1->click();
    QVERIFY(f.dialogs().messages().isEmpty());
    QCOMPARE(f.text().selectedText(), found);
    QCOMPARE(f.text().selStart(), P(1));
}

// The matches lie at 0, 2 and 4. Replacing goes on from the end of the selection, so the one
// selected by the search is never replaced itself. The first replacement leaves an empty selection
// at 3, from which the second click reaches 4. The third finds nothing, reports the end and
// changes nothing.
void SearchTest::replaceOneGoesOnBehindTheSelection()
{
    MainFormFixture f;
    f.text().setText(QStringLiteral("猫と猫と猫"));
    setTexts(f, QStringLiteral("猫"), QStringLiteral("犬"));
    TSearchForm& w = *f.form().SearchForm;
    f.text().setCaret(0);
    w.SpeedButton1->click(); // selects the first
    w.SpeedButton2->click(); // replaces the second
    QCOMPARE(f.document(), QStringLiteral("猫と犬と猫"));
    QCOMPARE(f.text().selStart(), P(3));
    QCOMPARE(f.text().selLength(), P(0));
    QVERIFY(f.text().isModified());
    w.SpeedButton2->click();
    QCOMPARE(f.document(), QStringLiteral("猫と犬と犬"));
    QVERIFY(f.dialogs().messages().isEmpty());

    w.SpeedButton2->click();
    QCOMPARE(f.dialogs().messages(),
             QStringList{QStringLiteral("「猫」から「犬」への置換は完了しました。")});
    QCOMPARE(f.document(), QStringLiteral("猫と犬と犬"));
}

// Replacing everything drops the undo history, including the "x" inserted before it, and shows no
// dialog. Each \n of the replacement becomes \r\n, so a replacement is 4 units long. They begin at
// 1, 7 and 11, which puts the caret at 15.
void SearchTest::replaceAllIsOneChangeOutsideUndo()
{
    MainFormFixture f;
    f.text().setText(QStringLiteral("猫\r\n猫猫\r\nabc"));
    f.text().textCursor().insertText(QStringLiteral("x")); // something undo could bring back
    QVERIFY(f.text().document()->isUndoAvailable());
    setTexts(f, QStringLiteral("猫"), QStringLiteral("ねこ\n"));
    f.text().setCaret(0);
    f.form().SearchForm->SpeedButton4->click();

    QCOMPARE(f.document(), QStringLiteral("xねこ\r\n\r\nねこ\r\nねこ\r\n\r\nabc"));
    QCOMPARE(f.text().selStart(), P(15));
    QVERIFY(f.text().isModified());
    QVERIFY(!f.text().document()->isUndoAvailable());
    QVERIFY(f.dialogs().requests().isEmpty());
}

// Matches are found and the caret moves behind the last one, to 5, yet the document must not be
// marked as modified when the text comes out the same.
void SearchTest::replaceAllWithItselfLeavesDocumentAlone()
{
    MainFormFixture f;
    f.text().setText(QStringLiteral("ab ab"));
    setTexts(f, QStringLiteral("ab"), QStringLiteral("ab"));
    f.text().setCaret(0);
    f.form().SearchForm->SpeedButton4->click();
    QCOMPARE(f.document(), QStringLiteral("ab ab"));
    QVERIFY(!f.text().isModified());
    QCOMPARE(f.text().selStart(), P(5));
}

void SearchTest::failuresChangeNothing_data()
{
    QTest::addColumn<QString>("search");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<int>("button"); // 1 順方向検索, 2 個別置換, 4 一括置換
    QTest::addColumn<QString>("message");

    QTest::newRow("search from the end") << "abc"
                                         << "" << 1 << "「abc」は見つかりませんでした。";
    QTest::newRow("empty search") << ""
                                  << "" << 1 << "「」は見つかりませんでした。";
    // "c\nd" does match across the break at 2, but that lies before the selection, which ends at
    // 10. The message shows the search text with its break as typed.
    QTest::newRow("replace one past the last match")
        << "c\nd"
        << "x" << 2 << "「c\nd」から「x」への置換は完了しました。";
    QTest::newRow("replace one, empty search")
        << ""
        << "x" << 2 << "「」から「x」への置換は完了しました。";
    // An empty message stands for no dialog at all.
    QTest::newRow("replace all reports nothing") << "abc"
                                                 << "x" << 4 << "";
}

void SearchTest::failuresChangeNothing()
{
    QFETCH(QString, search);
    QFETCH(QString, replacement);
    QFETCH(int, button);
    QFETCH(QString, message);

    MainFormFixture f;
    const QString text = QStringLiteral("abc\r\nd abc");
    f.text().setText(text);
    // The selection reaches the end of the text, so no row can find a match behind it, whichever
    // button is pressed.
    f.text().setSelection(7, 3); // the last abc
    setTexts(f, search, replacement);
    TSearchForm& w = *f.form().SearchForm;
    QToolButton* pressed = button == 1   ? w.SpeedButton1
                           : button == 2 ? w.SpeedButton2
                                         : w.SpeedButton4;
    pressed->click();

    QCOMPARE(f.dialogs().messages(), message.isEmpty() ? QStringList() : QStringList{message});
    QCOMPARE(f.document(), text);
    QCOMPARE(f.text().selStart(), P(7));
    QCOMPARE(f.text().selLength(), P(3));
    QVERIFY(!f.text().isModified());
}

void SearchTest::readOnlyDocumentIsNotReplaced_data()
{
    QTest::addColumn<int>("button"); // 2 個別置換, 4 一括置換
    QTest::newRow("replace one") << 2;
    QTest::newRow("replace all") << 4;
}

// Both replace buttons must refuse with exactly one error, which names the command that lifts the
// lock. It is looked up among the errors, a separate list from the messages the failed searches
// use.
void SearchTest::readOnlyDocumentIsNotReplaced()
{
    QFETCH(int, button);
    MainFormFixture f;
    f.text().setText(QStringLiteral("abc abc"));
    f.runCommand(QStringLiteral("read_only=true>>"));
    QVERIFY(f.text().isReadOnly());
    setTexts(f, QStringLiteral("abc"), QStringLiteral("x"));
    TSearchForm& w = *f.form().SearchForm;
    (button == 2 ? w.SpeedButton2 : w.SpeedButton4)->click();
    QCOMPARE(f.document(), QStringLiteral("abc abc"));
    QVERIFY(!f.text().isModified());
    QCOMPARE(f.dialogs().errors().size(), 1);
    QVERIFY(f.dialogs().errors().constFirst().contains(QStringLiteral("read_only=false>>")));
}

// Two buttons named SpeedButton4 exist: the main form's, clicked here, opens the search window,
// while the window's own replaces everything. Moving the window does not store its place; closing
// it does. That is why the click after the first move returns it to 140, 160, and the one after
// closing brings it back at 300, 320.
void SearchTest::windowKeepsItsStoredPosition()
{
    MainFormFixture f;
    TMainForm& m = f.form();
    TSearchForm& w = *m.SearchForm;
    m.State.SearchFormLeft = 140;
    m.State.SearchFormTop = 160;
    m.SpeedButton4->click();
    QVERIFY(w.isVisible());
    QCOMPARE(w.pos(), QPoint(140, 160));

    w.move(300, 320);
    m.SpeedButton4->click(); // already open: back to the stored place
    QCOMPARE(w.pos(), QPoint(140, 160));

    w.move(300, 320);
    w.close(); // closing only hides and stores the place
    QVERIFY(!w.isVisible());
    QCOMPARE(m.State.SearchFormLeft, 300);
    QCOMPARE(m.State.SearchFormTop, 320);
    m.SpeedButton4->click();
    QCOMPARE(w.pos(), QPoint(300, 320));
}

// QTEST_MAIN creates the application object that the widgets need before the slots run. Since a
// class with Q_OBJECT is defined in this source file, the generated moc file has to be included
// below it.
QTEST_MAIN(SearchTest)
#include "tst_search.moc"
