#include "text/AozoraText.h"
#include "text/ManuscriptIndex.h"
#include "text/ManuscriptLayout.h"
#include "core/WriterCounts.h"
#include "ManuscriptDescription.h"

#include <QRandomGenerator>
#include <QTest>

namespace {

// Every page read from its own lines equals the page of the whole-text layout, every source
// position is on the same page in both, and the counts agree.
void compareWithWholeText(const QString& source)
{
    const AozoraText parsed = parseAozora(source);
    const ManuscriptLayout whole(parsed);
    const ManuscriptIndex index(source);
    QCOMPARE(index.pageCount(), whole.pageCount());
    for (int p = 0; p < whole.pageCount(); ++p) {
        const ManuscriptPage expected = whole.page(p);
        const ManuscriptPage got = index.page(p);
        QCOMPARE(got.text, parsed.text.mid(expected.start, expected.end - expected.start));
        const QString a = describePage(got, 0), b = describePage(expected, expected.start);
        if (a != b) {
            // Where they part, rather than the long strings' heads.
            qsizetype k = 0;
            while (k < a.size() && k < b.size() && a[k] == b[k])
                ++k;
            const qsizetype from = std::max<qsizetype>(0, k - 60);
            QFAIL(qPrintable(QStringLiteral("page %1 differs:\n  read from its lines: …%2\n  "
                                            "whole text:          …%3")
                                 .arg(p)
                                 .arg(a.mid(from, 160), b.mid(from, 160))));
        }
    }
    for (qsizetype s = 0; s <= source.size(); ++s)
        if (index.pageOfSource(s) != whole.pageOf(parsed.textPosition(s)))
            QFAIL(qPrintable(QStringLiteral("source position %1: page %2, whole text says %3")
                                 .arg(s)
                                 .arg(index.pageOfSource(s))
                                 .arg(whole.pageOf(parsed.textPosition(s)))));
    const WriterCounts a = countForWriter(index), b = countForWriter(whole);
    QCOMPARE(a.characters, b.characters);
    QCOMPARE(a.withoutBlanks, b.withoutBlanks);
    QCOMPARE(a.manuscriptPages, b.manuscriptPages);
}

QString fullColumns(int columns, char16_t c = u'あ')
{
    return (QString(20, c) + u"\r\n"_qs).repeated(columns);
}

} // namespace

class TestManuscriptIndex : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pagesFromLines_data();
    void pagesFromLines();
    void randomDocuments();
    void sharesTheSource();
    void keepsTheLineAfterALoneCr();
};

// Notation where a page ends or begins: what a page's lines must carry for it to read as in
// the whole text.
void TestManuscriptIndex::pagesFromLines_data()
{
    QTest::addColumn<QString>("source");
    const QString page(400, u'あ');
    // Rubies before the cut put the text and the source out of step.
    const QString noted = u"猫《ねこ》が"_qs.repeated(150) + QString(99, u'い');
    QTest::newRow("nothing") << QString();
    QTest::newRow("a page break alone") << u"［＃改ページ］"_qs;
    QTest::newRow("implicit base cut by the page end")
        << (noted + u"漢字熟語《かんじじゅくご》の話\r\n次の行"_qs);
    QTest::newRow("explicit base cut by the page end")
        << (noted + u"｜東京都庁《とうきょうとちょう》へ\r\n"_qs);
    QTest::newRow("bar on one page, reading on the next")
        << (QString(399, u'う') + u"｜東京《とうきょう》"_qs);
    QTest::newRow("dots on a word the page end cuts")
        << (QString(397, u'え') + u"重要語句です［＃「重要語句」に傍点］。"_qs);
    QTest::newRow("dots whose word is on the page before")
        << (QString(390, u'え') + u"重要"_qs + QString(30, u'お') + u"［＃「重要」に傍点］"_qs);
    // The base's digits take cells 397..401, so the page end cuts it and the dotted あ is on
    // the next page: a ruby listed after those dots would be missing from the first page.
    QTest::newRow("dots inside an explicit base the page end cuts")
        << (QString(397, u'え') + u"｜1234567890あ［＃「あ」に傍点］《かず》"_qs);
    QTest::newRow("a line over three pages with marks")
        << (u"｜吾輩《わがはい》は猫［＃「猫」に傍点］である。"_qs.repeated(60) + u"\n終"_qs);
    QTest::newRow("page break on its own line between pages")
        << (fullColumns(3) + u"［＃改ページ］\r\n"_qs + fullColumns(2));
    QTest::newRow("page break lines after a full page")
        << (fullColumns(20) + u"［＃改ページ］\r\n［＃ここから２字下げ］\r\n次"_qs);
    QTest::newRow("page break in mid-line after ruby")
        << (u"漢字《かんじ》の前［＃改ページ］後ろ｜語《ご》\r\n"_qs.repeated(3));
    QTest::newRow("page break at a line end, then empty lines")
        << (u"終わり［＃改ページ］\r\n\r\n\r\n始め"_qs);
    QTest::newRow("notes alone at the end") << (fullColumns(21) + u"［＃改ページ］"_qs);
    QTest::newRow("half-width run across the page end")
        << (QString(397, u'か') + u"Qt 6.4 and C++20 here"_qs);
    QTest::newRow("digits across the page end, a note inside")
        << (QString(399, u'か') + u"20［＃注］26年"_qs);
    QTest::newRow("hanging at the foot of a page")
        << (fullColumns(19) + QString(20, u'き') + u"。」\r\n次の頁"_qs);
    QTest::newRow("empty lines and every kind of break")
        << (u"あ\r\n\n\r\r\n"_qs.repeated(30) + u"｜字《じ》\r"_qs + fullColumns(25, u'く'));
    QTest::newRow("a character outside the BMP at the cut")
        << (QString(399, u'け') + QString::fromUcs4(U"𠮷《しか》野"));
    QTest::newRow("a block of 字下げ across the page end")
        << (u"［＃ここから２字下げ］\r\n"_qs + (QString(30, u'さ') + u"\r\n"_qs).repeated(14) +
            u"［＃ここで字下げ終わり］\r\n終"_qs);
    QTest::newRow("字下げ of a line the page end cuts")
        << (fullColumns(19) + u"［＃３字下げ］"_qs + QString(40, u'し') + u"\r\n次"_qs);
    QTest::newRow("地付き on the first column of a page")
        << (fullColumns(20) + u"［＃地から１字上げ］署名"_qs);
    QTest::newRow("縦中横 and 傍点 kinds at the page end")
        << (QString(399, u'す') + u"!?［＃「!?」は縦中横］と語［＃「と語」の左に波線］"_qs);
    QTest::newRow("unclosed notation across the page end")
        << (QString(398, u'こ') + u"［＃閉じない《ひらく｜だけ\r\n"_qs + page);
}

void TestManuscriptIndex::pagesFromLines()
{
    QFETCH(QString, source);
    compareWithWholeText(source);
    if (QTest::currentTestFailed())
        return;

    // Read a line or so at a time: a page once settled is already the final one, and the whole
    // comes out the same.
    const ManuscriptIndex whole(source);
    ManuscriptIndex steps = ManuscriptIndex::unread(source);
    QCOMPARE(steps.pageCount(), 0);
    for (bool done = false; !done;) {
        done = steps.readMore(50);
        QCOMPARE(steps.complete(), done);
        // A copy taken half-way reads on the same.
        ManuscriptIndex copy = steps;
        copy.readMore(source.size());
        QCOMPARE(copy.pageCount(), whole.pageCount());
        for (qsizetype s = 0; s <= source.size(); ++s) {
            if (!steps.settled(s))
                continue;
            QVERIFY(steps.pageOfSource(s) < steps.pageCount() || steps.pageCount() == 0);
            QCOMPARE(steps.pageOfSource(s), whole.pageOfSource(s));
        }
    }
    QCOMPARE(steps.pageCount(), whole.pageCount());
    QCOMPARE(steps.characters(), whole.characters());
    QCOMPARE(steps.withoutBlanks(), whole.withoutBlanks());
    for (int p = 0; p < whole.pageCount(); ++p)
        QCOMPARE(describePage(steps.page(p), 0), describePage(whole.page(p), 0));
}

// Random documents, long enough for a few pages, with notation anywhere.
void TestManuscriptIndex::randomDocuments()
{
    const QStringList pool{u"あ"_qs,        u"漢"_qs,        u"。"_qs,     u"」"_qs,
                           u"ゃ"_qs,        u"\u3000"_qs,    u"a"_qs,      u"1"_qs,
                           u" "_qs,         u"\n"_qs,       u"\n"_qs,
                           u"《かな》"_qs,  u"｜"_qs,        u"［＃改ページ］"_qs,
                           u"［＃「あ」に傍点］"_qs,         u"［＃注］"_qs,
                           u"［＃ここから２字下げ］"_qs,     u"［＃ここで字下げ終わり］"_qs,
                           u"［＃地付き］"_qs,               u"［＃「1」は縦中横］"_qs,
                           QString::fromUcs4(U"𠮷")};
    // One kind of line break per document, as the editor and files give them. (With a lone CR
    // and a lone LF on either side of a line of notes only, the whole text joins them into one
    // CR LF once that line is gone, and loses a line the lines read alone keep.)
    const QStringList breaks{u"\r\n"_qs, u"\n"_qs, u"\r"_qs};
    QRandomGenerator random(3333);
    for (int round = 0; round < 300; ++round) {
        const QString& lineBreak = breaks[round % 3];
        QString source;
        const int length = int(random.bounded(200, 2500));
        while (source.size() < length) {
            const QString& piece = pool[random.bounded(int(pool.size()))];
            const int repeat = random.bounded(6) == 0 ? int(random.bounded(1, 90)) : 1;
            source += (piece == u"\n" ? lineBreak : piece).repeated(piece.size() > 2 ? 1 : repeat);
        }
        compareWithWholeText(source);
        if (QTest::currentTestFailed())
            QFAIL(qPrintable(QStringLiteral("round %1: %2").arg(round).arg(source)));
    }
}

// The index keeps the text it was given, not a copy, and a page's text is only its lines.
void TestManuscriptIndex::sharesTheSource()
{
    const QString source = u"｜吾輩《わがはい》は猫である。\r\n"_qs.repeated(500);
    const ManuscriptIndex index(source);
    QVERIFY(dynamic_cast<const StringLines&>(index.lines()).text().isSharedWith(source));
    QVERIFY(index.pageCount() > 2);
    QVERIFY(index.page(1).text.size() <= 20 * 20 + 20 * 2);
}

// A lone CR, a line of notes only, then an empty LF line: read line by line, the empty line
// stays an empty column (the whole text, once the note line is out, reads CR and LF as one).
void TestManuscriptIndex::keepsTheLineAfterALoneCr()
{
    const ManuscriptIndex index(u"あ\r［＃注］\n\nい"_qs);
    QCOMPARE(index.pageCount(), 1);
    const ManuscriptPage page = index.page(0);
    QCOMPARE(page.columnCount, 3);
    QCOMPARE(page.cells.size(), 2);
    QCOMPARE(page.cells[1].column, 2);
}

QTEST_GUILESS_MAIN(TestManuscriptIndex)
#include "tst_manuscript_index.moc"
