/*
 * Checks the figures a writer is shown for a text: characters, characters without blanks, and
 * manuscript sheets of 20 rows with 20 characters each. A table takes countForWriter through its
 * limits one at a time, mostly where a sheet is exactly full. A random test then compares the
 * sheet count with modelLayout, which lays the parsed text out row by row, so the quick count and
 * the full layout have to agree.
 */
#include "core/WriterCounts.h"
#include "ManuscriptReference.h"

#include <QRandomGenerator>
#include <QTest>

class TestWriterCounts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void counts_data();
    void counts();
    void lines();
    void pagesAgreeWithLaidOutRows();
};

void TestWriterCounts::counts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qsizetype>("characters");
    QTest::addColumn<qsizetype>("withoutBlanks");
    QTest::addColumn<qsizetype>("pages");
    // Exactly one full row. Twenty of them fill a sheet, so one more character or break shows
    // whether a new sheet begins.
    const QString row(20, u'あ');
    QTest::newRow("empty") << QString() << qsizetype(0) << qsizetype(0) << qsizetype(0);
    QTest::newRow("one line") << u"吾輩は猫"_qs << qsizetype(4) << qsizetype(4) << qsizetype(1);
    // CRLF, a lone \n and a lone \r are each one break and count in neither figure, which leaves
    // the seven letters.
    QTest::newRow("breaks are not characters")
        << u"ab\r\ncd\nef\rg\r\n"_qs << qsizetype(7) << qsizetype(7) << qsizetype(1);
    QTest::newRow("blanks: space, ideographic space, tab")
        << u"\u3000a b\tc "_qs << qsizetype(7) << qsizetype(3) << qsizetype(1);
    QTest::newRow("other spaces count as letters")
        << u"a\u00A0b"_qs << qsizetype(3) << qsizetype(3) << qsizetype(1);
    // The first character takes two UTF-16 units, so the string has a size of 4 but a count of 3.
    QTest::newRow("character outside the BMP counts once")
        << QString::fromUcs4(U"𠮷野家") << qsizetype(3) << qsizetype(3) << qsizetype(1);
    QTest::newRow("400 characters fill one sheet")
        << QString(400, u'あ') << qsizetype(400) << qsizetype(400) << qsizetype(1);
    QTest::newRow("the 401st starts a second") << QString(401, u'あ') << qsizetype(401)
                                               << qsizetype(401) << qsizetype(2);
    // 21 characters would fit in two rows, but each line takes a row of its own, and the 21st row
    // is on a second sheet.
    QTest::newRow("every line starts a row")
        << QString(u"あ\r\n"_qs).repeated(21) << qsizetype(21) << qsizetype(21) << qsizetype(2);
    // あ takes row 1, the 19 empty lines take rows 2 to 20, and い opens row 21.
    QTest::newRow("empty lines take a row")
        << (u"あ"_qs + QString(u"\r\n"_qs).repeated(20) + u"い"_qs) << qsizetype(2)
        << qsizetype(2) << qsizetype(2);
    // The last break ends row 20 without opening row 21; otherwise this would be two sheets.
    QTest::newRow("a final break starts no row")
        << QString(row + u"\r\n"_qs).repeated(20) << qsizetype(400) << qsizetype(400)
        << qsizetype(1);
    QTest::newRow("only a break is one empty line")
        << u"\r\n"_qs << qsizetype(0) << qsizetype(0) << qsizetype(1);
    // The full stop stands beyond the twentieth character of row 20 instead of opening row 21, so
    // 401 characters still fit on one sheet.
    QTest::newRow("full stop hangs at the end of a full row")
        << (row.repeated(20) + u"。"_qs) << qsizetype(401) << qsizetype(401) << qsizetype(1);
    // Just one mark may hang. Row 20 gives up its last あ, and row 21 begins with あ。」, as a closing
    // mark may not begin a row.
    QTest::newRow("two closers do not both hang: the last character moves on with them")
        << (row.repeated(20) + u"。」"_qs) << qsizetype(402) << qsizetype(402) << qsizetype(2);
    QTest::newRow("a closing mark that may not hang takes the last character to a new sheet")
        << (row.repeated(20) + u"！"_qs) << qsizetype(401) << qsizetype(401) << qsizetype(2);
    QTest::newRow("a letter after the closers starts the row")
        << (row.repeated(20) + u"」あ"_qs) << qsizetype(402) << qsizetype(402) << qsizetype(2);
    QTest::newRow("opening brackets do not hang")
        << (row.repeated(20) + u"「"_qs) << qsizetype(401) << qsizetype(401) << qsizetype(2);
    QTest::newRow("half-width stops do not hang")
        << (row.repeated(20) + u"."_qs) << qsizetype(401) << qsizetype(401) << qsizetype(2);
    // After a break the bracket belongs to a new line, so it can neither hang nor pull a character
    // along: 19 rows and one more make 20.
    QTest::newRow("a closer that starts a line takes a row")
        << (row.repeated(19) + u"\r\n」"_qs) << qsizetype(381) << qsizetype(381)
        << qsizetype(1);
    QTest::newRow("closer at the start of a line after a full sheet")
        << (row.repeated(20) + u"\r\n」"_qs) << qsizetype(401) << qsizetype(401)
        << qsizetype(2);
}

void TestWriterCounts::counts()
{
    QFETCH(QString, text);
    QFETCH(qsizetype, characters);
    QFETCH(qsizetype, withoutBlanks);
    QFETCH(qsizetype, pages);
    const WriterCounts c = countForWriter(text);
    QCOMPARE(c.characters, characters);
    QCOMPARE(c.withoutBlanks, withoutBlanks);
    QCOMPARE(c.manuscriptPages, pages);
}

void TestWriterCounts::lines()
{
    WriterCounts c;
    c.characters = 12345;
    c.withoutBlanks = 12000;
    c.manuscriptPages = 31;
    // Numbers are shown without a thousands separator, and the three lines come in this order.
    QCOMPARE(writerCountLines(c), (QStringList{u"文字数 12345"_qs, u"空白と改行を除く 12000"_qs,
                                               u"原稿用紙 31 枚"_qs}));
}

// Random lines of marks and brackets laid out on paper by the long-hand rules: the pages agree.
void TestWriterCounts::pagesAgreeWithLaidOutRows()
{
    // Marks that may hang, closing marks that may not, an opening bracket, blanks and plain
    // letters, so rows often end at one of the special cases. No character here opens Aozora
    // notation, so the parser sees plain text.
    const QList<QChar> pool{u'あ', u'。', u'」', u'a', u'\u3000', u'「', u'、', u'！', u'…'};
    QRandomGenerator random(7);
    for (int round = 0; round < 2000; ++round) {
        QStringList lines;
        const int lineCount = int(random.bounded(1, 50));
        // Up to 49 lines of 0 to 69 characters, so a line takes at most a few rows while the whole
        // text can run over several sheets.
        for (int l = 0; l < lineCount; ++l) {
            QString line;
            const int length = int(random.bounded(0, 70));
            for (int i = 0; i < length; ++i)
                line += pool[random.bounded(int(pool.size()))];
            lines << line;
        }
        // An empty last line leaves a break at the end of the text, so the final break is tried as
        // well.
        const QString text = lines.join(u"\r\n"_qs);
        int expected = 0;
        // The number of sheets comes back through the pointer; the layout itself is not needed.
        modelLayout(parseAozora(text), &expected);
        QCOMPARE(countForWriter(text).manuscriptPages, qsizetype(expected));
    }
}

QTEST_GUILESS_MAIN(TestWriterCounts)
#include "tst_writer_counts.moc"
