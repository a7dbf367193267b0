// A listing of findings in a viewer leads back to them: Enter or a double-click on a line puts
// the text editor's caret on its finding, selected, with the main window in front.
#include "MainFormFixture.h"

#include "core/ListingFollow.h"
#include "tools/TNewForm.h"

#include <QApplication>

namespace {

// The editor position where line `index` (from 0) of text starts.
qsizetype lineStart(const QString& text, int index)
{
    qsizetype at = 0;
    // Each pass finds the next "\r\n" and steps over its two characters, so index 0 runs no pass
    // and gives 0, and index 1 of "ab\r\ncd" gives 4. The text must hold at least `index` line
    // breaks.
    for (int i = 0; i < index; ++i)
        at = text.indexOf(QStringLiteral("\r\n"), at) + 2;
    return at;
}

} // namespace

// follows() drives the real windows from command to selection, otherViewersDoNotFollow() is its
// negative, and listedPlaces() calls the parsing functions directly, without a form.
class TestListingFollow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void follows_data()
    {
        QTest::addColumn<QString>("document");
        QTest::addColumn<QString>("command");
        QTest::addColumn<int>("listingLine");  // from 0
        QTest::addColumn<bool>("doubleClick"); // else Enter
        // Counted in UTF-16 units over the whole document, with a line break as two and a
        // surrogate pair as two.
        QTest::addColumn<qsizetype>("start");
        QTest::addColumn<QString>("selected");
        const QString sjis = u"一行目\r\n二行目に😀とéがある"_qs;
        // The first line takes 0 to 4 with its break and 二行目に 5 to 8, so the emoji starts at 9. It
        // fills 9 and 10, which puts é at 12 in the next row.
        QTest::newRow("check_sjis: a surrogate pair")
            << sjis << "check_sjis>>" << 0 << false << qsizetype(9) << u"😀"_qs;
        QTest::newRow("check_sjis: after it, double-click")
            << sjis << "check_sjis>>" << 1 << true << qsizetype(12) << u"é"_qs;
        const QString kana = u"abc\r\nカンジとかんじ\r\nまたｶﾝｼﾞ"_qs;
        // The search matches across kana kinds, so the listing has カンジ at 5, かんじ at 9 and ｶﾝｼﾞ at
        // 16. The half-width match is four units long though the term is three, so the selection
        // must take its length from the text found.
        QTest::newRow("find: the match, half width")
            << kana << "find=かんじ>>" << 2 << false << qsizetype(16) << u"ｶﾝｼﾞ"_qs;
        QTest::newRow("find: the second in a line, double-click")
            << kana << "find=かんじ>>" << 1 << true << qsizetype(9) << u"かんじ"_qs;
        const QString style =
            u"　本当！嘘だ。\r\n　ｶﾀｶﾅだ。\r\n　サーバーとサーバー、サーバで。"_qs;
        QTest::newRow("check_style: a mark without its space")
            << style << "check_style>>" << 0 << false << qsizetype(3) << u"！"_qs;
        QTest::newRow("check_style: half-width kana")
            << style << "check_style>>" << 1 << true << qsizetype(10) << u"ｶﾀｶﾅ"_qs;
        // サーバ is also the beginning of both サーバー, at 19 and 24. Only the one at 29 stands alone,
        // so a plain search for the word would stop too early.
        QTest::newRow("check_style: the rarer spelling, not the longer one")
            << style << "check_style>>" << 2 << false << qsizetype(29) << u"サーバ"_qs;
        // There is no character to select for something absent: the caret goes to the start of the
        // third line, 5 + 5 = 10.
        QTest::newRow("check_style: a missing indent, the caret only")
            << u"　一。\r\n　二。\r\n三。"_qs << "check_style>>" << 0 << true << qsizetype(10)
            << QString();
    }

    void follows()
    {
        QFETCH(QString, document);
        QFETCH(QString, command);
        QFETCH(int, listingLine);
        QFETCH(bool, doubleClick);
        QFETCH(qsizetype, start);
        QFETCH(QString, selected);
        MainFormFixture f;
        f.form().show();
        f.text().setText(document);
        f.runCommand(command);
        TNewForm* viewer = f.form().NewForm;
        QVERIFY(viewer && viewer->isVisible());
        RichEdit& listing = *viewer->NewEdit;
        const QString listed = listing.text();
        viewer->activateWindow();
        QTRY_VERIFY(viewer->isActiveWindow());

        // One character into the line, so following has to work from inside a line and not just
        // from its start. The double-click below aims at this caret's rectangle, so it hits the
        // same line.
        listing.setCaret(lineStart(listed, listingLine) + 1);
        if (doubleClick)
            QTest::mouseDClick(listing.viewport(), Qt::LeftButton, {},
                               listing.cursorRect().center());
        else
            QTest::keyClick(&listing, Qt::Key_Return);

        QCOMPARE(f.text().selStart(), start);
        QCOMPARE(f.text().selectedText(), selected);
        // The caret ends behind the selection, or at the start itself when nothing is selected.
        QCOMPARE(f.text().caretPosition(), start + selected.size());
        // Enter must not put a line break into the listing, and following must leave the document
        // as it was.
        QCOMPARE(listing.text(), listed);
        QCOMPARE(f.document(), document);
        // Window activation arrives asynchronously, so this waits where the checks above compare
        // at once.
        QTRY_VERIFY(f.form().isActiveWindow());
        QVERIFY(f.text().hasFocus());
        QVERIFY(f.dialogs().errors().isEmpty());
    }

    // A viewer of other text is no listing, even where a line looks like one.
    void otherViewersDoNotFollow()
    {
        MainFormFixture f;
        f.form().show();
        f.text().setText(u"一行目\r\n二行目"_qs);
        // A caret away from both the start and the place 2:2, which is position 6 here, so that a
        // jump would show.
        f.text().setCaret(1);
        f.form().Core.MemorySlots[3] = u"2:2\t二"_qs;
        f.runCommand(QStringLiteral("scan=3>new>>"));
        TNewForm* viewer = f.form().NewForm;
        QVERIFY(viewer);
        viewer->NewEdit->setCaret(1);
        QTest::keyClick(viewer->NewEdit, Qt::Key_Return);
        QTest::mouseDClick(viewer->NewEdit->viewport(), Qt::LeftButton, {},
                           viewer->NewEdit->cursorRect().center());
        QCOMPARE(f.text().selStart(), qsizetype(1));
        QCOMPARE(f.text().selLength(), qsizetype(0));
        QCOMPARE(viewer->NewEdit->text(), u"2:2\t二"_qs);
    }

    // The place a line names; one past its line (a listing older than the text) stays in it.
    void listedPlaces_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("place");
        QTest::addColumn<qsizetype>("lineNumber");
        QTest::addColumn<qsizetype>("column");
        // Compared only for rows that have a place; the zeros in the others are fillers.
        QTest::addColumn<qsizetype>("start"); // in the line 「あ😀い」
        // Column 34 is past the line's four units, so the start is held at its end, 4.
        QTest::newRow("a place") << "12:34\tx" << true << qsizetype(12) << qsizetype(34)
                                 << qsizetype(4);
        // Columns count characters from 1, not units: あ is 1, the emoji 2 and い 3, and い lies at
        // unit 1 + 2 = 3.
        QTest::newRow("column after a surrogate pair")
            << "1:3\tx" << true << qsizetype(1) << qsizetype(3) << qsizetype(3);
        QTest::newRow("no place") << "件数: 3" << false << qsizetype(0) << qsizetype(0)
                                  << qsizetype(0);
        // Lines are numbered from 1, so 0 names no place.
        QTest::newRow("line 0") << "0:1" << false << qsizetype(0) << qsizetype(0) << qsizetype(0);
        // Twenty digits exceed a 64-bit qsizetype; the line is then refused as a place.
        QTest::newRow("too many digits")
            << "12345678901234567890:1" << false << qsizetype(0) << qsizetype(0) << qsizetype(0);
    }

    void listedPlaces()
    {
        QFETCH(QString, line);
        QFETCH(bool, place);
        QFETCH(qsizetype, lineNumber);
        QFETCH(qsizetype, column);
        QFETCH(qsizetype, start);
        const std::optional<ListedPlace> found = listedPlace(line);
        QCOMPARE(found.has_value(), place);
        // Without a place there is no value to read below.
        if (!place)
            return;
        QCOMPARE(found->line, lineNumber);
        QCOMPARE(found->column, column);
        const LineSpan span =
            listedFinding(Listing::Characters, {}, line, u"あ😀い"_qs, found->column);
        QCOMPARE(span.start, start);
    }
};

QTEST_MAIN(TestListingFollow)
#include "tst_listing_follow.moc"
