/*
 * Checks the parser of Aozora Bunko notation by comparing, for each source row, the text left
 * after parsing, its annotations and its page breaks. describe() turns the annotations into one
 * short string, so a row can state them in readable form and a failure shows them. Further tests
 * cover the sharing of text without notation, the mapping from source positions to text positions,
 * and which characters may carry ruby without a bar. All positions and lengths count UTF-16 units,
 * in the parsed text unless a row says source.
 */
#include "text/AozoraText.h"

#include <QTest>

// Annotations written as "R3+2:かんじ" (ruby on 2 units from 3), "D3+2" (傍点), "D3+2/丸傍点"
// (another mark, "/左/" on the left) or "U3+2" (縦中横), joined by spaces, so a row reads like
// the text it describes.
static QString describe(const AozoraText& parsed)
{
    // Indexed by the value of MarkStyle, so the order must follow that enum. The plain 傍点 has an
    // empty name, which is why one on the left reads "D5+1/左/" with nothing after it.
    static const QStringList styles{u""_qs,       u""_qs,       u"白ゴマ傍点"_qs, u"丸傍点"_qs,
                                    u"白丸傍点"_qs, u"黒三角傍点"_qs, u"白三角傍点"_qs,
                                    u"二重丸傍点"_qs, u"蛇の目傍点"_qs, u"ばつ傍点"_qs,
                                    u"傍線"_qs,   u"二重傍線"_qs, u"鎖線"_qs,     u"破線"_qs,
                                    u"波線"_qs};
    QStringList parts;
    for (const Annotation& a : parsed.annotations) {
        const char16_t kind = a.kind == Annotation::Ruby ? u'R' : a.kind == Annotation::Dots ? u'D' : u'U';
        QString s = QStringLiteral("%1%2+%3").arg(QChar(kind)).arg(a.start).arg(a.length);
        if (a.kind == Annotation::Ruby)
            s += u':' + parsed.ruby(a).toString();
        // A plain 傍点 on the right gets no suffix, so the commonest mark stays as short as "D3+2".
        if (a.kind == Annotation::Dots && (a.left || a.mark != MarkStyle::Sesame))
            s += (a.left ? u"/左/"_qs : u"/"_qs) + styles[int(a.mark)];
        parts << s;
    }
    return parts.join(u' ');
}

class TestAozoraText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void parse_data();
    void parse();
    void textWithoutNotationIsShared();
    void textPosition_data();
    void textPosition();
    void rubyBaseCharacters();
};

void TestAozoraText::parse_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("annotations");
    QTest::addColumn<QList<qsizetype>>("breaks");
    const QList<qsizetype> none;

    QTest::newRow("plain") << u"吾輩は猫である。\r\n名前はまだ無い。"_qs
                           << u"吾輩は猫である。\r\n名前はまだ無い。"_qs << QString() << none;
    QTest::newRow("explicit base")
        << u"これは｜漢字《かんじ》です"_qs << u"これは漢字です"_qs << u"R3+2:かんじ"_qs << none;
    QTest::newRow("explicit base of kana")
        << u"｜ひらがな《平仮名》"_qs << u"ひらがな"_qs << u"R0+4:平仮名"_qs << none;
    // Only the bar that starts the base is taken out; the earlier one stays as text and counts,
    // which puts 漢 at 3 (a, ｜, b, 漢).
    QTest::newRow("the bar nearest the reading")
        << u"a｜b｜漢《かん》"_qs << u"a｜b漢"_qs << u"R3+1:かん"_qs << none;
    // Without a bar the base runs back from the reading over the kanji and ends at the first kana:
    // ひらがな fills 0 to 3, so 東京 is 4+2.
    QTest::newRow("implicit base: kanji before the reading")
        << u"ひらがな東京《とうきょう》へ"_qs << u"ひらがな東京へ"_qs << u"R4+2:とうきょう"_qs
        << none;
    QTest::newRow("implicit base with 々 and ヶ")
        << u"の人々《ひとびと》と三ヶ月《さんかげつ》"_qs << u"の人々と三ヶ月"_qs
        << u"R1+2:ひとびと R4+3:さんかげつ"_qs << none;
    // 𠮷 is a surrogate pair, so the two characters 𠮷野 are three units long. A base walked back
    // unit by unit without joining pairs would stop at 野.
    QTest::newRow("implicit base outside the BMP")
        << QString::fromUcs4(U"の𠮷野《よしの》") << QString::fromUcs4(U"の𠮷野")
        << u"R1+3:よしの"_qs << none;
    // Nothing but the end of the first base separates 漢 from 字 in the parsed text, so the parser
    // has to remember where the last ruby ended; otherwise じ would cover both.
    QTest::newRow("an implicit base stops at the ruby before")
        << u"漢《かん》字《じ》"_qs << u"漢字"_qs << u"R0+1:かん R1+1:じ"_qs << none;
    QTest::newRow("an implicit base stops at the explicit one before")
        << u"｜日本《にほん》語《ご》"_qs << u"日本語"_qs << u"R0+2:にほん R2+1:ご"_qs << none;
    QTest::newRow("no kanji before the reading: text")
        << u"かな《かな》"_qs << u"かな《かな》"_qs << QString() << none;
    QTest::newRow("an implicit base stays on its line")
        << u"漢\r\n《かん》"_qs << u"漢\r\n《かん》"_qs << QString() << none;
    QTest::newRow("unclosed reading: text")
        << u"漢字《かんじ"_qs << u"漢字《かんじ"_qs << QString() << none;
    QTest::newRow("reading closed on the next line: text")
        << u"｜漢字《かん\nじ》"_qs << u"｜漢字《かん\nじ》"_qs << QString() << none;
    QTest::newRow("empty reading: text") << u"漢字《》"_qs << u"漢字《》"_qs << QString() << none;
    QTest::newRow("a bar without a reading: text")
        << u"a｜b｜"_qs << u"a｜b｜"_qs << QString() << none;
    QTest::newRow("a reading that opens twice takes the inner")
        << u"漢《字《じ》"_qs << u"漢《字"_qs << u"R2+1:じ"_qs << none;
    // The bar goes and the brackets stay: 《はい》と fills 0 to 4, so the real ruby after it starts at
    // 5.
    QTest::newRow("bar before 《 writes a plain 《")
        << u"｜《はい》と漢字《かんじ》"_qs << u"《はい》と漢字"_qs << u"R5+2:かんじ"_qs << none;
    // The note's line goes together with its line break, and the page begins at い: あ, CR and LF
    // fill 0 to 2, so the break is at 3.
    QTest::newRow("page break on a line of its own")
        << u"あ\r\n［＃改ページ］\r\nい"_qs << u"あ\r\nい"_qs << QString() << QList<qsizetype>{3};
    QTest::newRow("page break in mid-line")
        << u"あ［＃改ページ］い"_qs << u"あい"_qs << QString() << QList<qsizetype>{1};
    // A break may lie at the very end of the text: あ and LF are two units, and the break is at 2.
    QTest::newRow("page break at the end, LF")
        << u"あ\n［＃改ページ］"_qs << u"あ\n"_qs << QString() << QList<qsizetype>{2};
    QTest::newRow("dots on the text before")
        << u"これは重要［＃「重要」に傍点］です"_qs << u"これは重要です"_qs << u"D3+2"_qs << none;
    // The search goes backwards from the note: 重要 stands at 0 and at 3, and the one at 3 is
    // marked.
    QTest::newRow("dots on the nearest of two")
        << u"重要で重要だ［＃「重要」に傍点］"_qs << u"重要で重要だ"_qs << u"D3+2"_qs << none;
    QTest::newRow("dots look on their own line only")
        << u"重要\n本［＃「重要」に傍点］"_qs << u"重要\n本"_qs << QString() << none;
    // Two annotations may cover the same place; with equal starts the ruby is listed before the
    // dots.
    QTest::newRow("dots on a ruby's base") << u"｜漢字《かんじ》［＃「漢字」に傍点］"_qs
                                           << u"漢字"_qs << u"R0+2:かんじ D0+2"_qs << none;
    // The dots note is complete before the reading that closes the ruby, yet the ruby is listed
    // first because it starts at 0 and the dots at 3.
    QTest::newRow("dots inside an explicit base, in start order")
        << u"｜漢字と仮名［＃「仮名」に傍点］《かんじとかな》"_qs << u"漢字と仮名"_qs
        << u"R0+5:かんじとかな D3+2"_qs << none;
    // A heading note and a plain one vanish without an annotation. The ※ before a note with no
    // usable character code is text and stays.
    QTest::newRow("other notes are dropped")
        << u"第一章［＃「第一章」は大見出し］\n※［＃「口＋世」、110-7］［＃注］"_qs
        << u"第一章\n※"_qs << QString() << none;
    QTest::newRow("every kind of 傍点")
        << u"甲［＃「甲」に白ゴマ傍点］乙［＃「乙」に丸傍点］丙［＃「丙」に白丸傍点］丁［＃「丁」に黒三角傍点］"
           u"戊［＃「戊」に白三角傍点］己［＃「己」に二重丸傍点］庚［＃「庚」に蛇の目傍点］辛［＃「辛」にばつ傍点］"_qs
        << u"甲乙丙丁戊己庚辛"_qs
        << u"D0+1/白ゴマ傍点 D1+1/丸傍点 D2+1/白丸傍点 D3+1/黒三角傍点 D4+1/白三角傍点 "
           u"D5+1/二重丸傍点 D6+1/蛇の目傍点 D7+1/ばつ傍点"_qs
        << none;
    QTest::newRow("every kind of 傍線, and the left side")
        << u"甲［＃「甲」に傍線］乙［＃「乙」に二重傍線］丙［＃「丙」に鎖線］丁［＃「丁」に破線］"
           u"戊［＃「戊」に波線］己［＃「己」の左に傍点］庚［＃「庚」の左に傍線］"_qs
        << u"甲乙丙丁戊己庚"_qs
        << u"D0+1/傍線 D1+1/二重傍線 D2+1/鎖線 D3+1/破線 D4+1/波線 D5+1/左/ D6+1/左/傍線"_qs
        << none;
    // Positions are those after the notes are gone: これは is 0 to 2, 大事 3 to 4, で 5, とても 6 to 8.
    QTest::newRow("a range of 傍点 and of 左に傍線")
        << u"これは［＃傍点］大事［＃傍点終わり］で［＃左に傍線］とても［＃左に傍線終わり］だ"_qs
        << u"これは大事でとてもだ"_qs << u"D3+2 D6+3/左/傍線"_qs << none;
    // The inner range closes first, but the outer one starts first and so comes first in the list.
    QTest::newRow("ranges nest, in start order")
        << u"［＃傍線］あ［＃丸傍点］い［＃丸傍点終わり］う［＃傍線終わり］"_qs << u"あいう"_qs
        << u"D0+3/傍線 D1+1/丸傍点"_qs << none;
    QTest::newRow("a range that does not close on its line marks nothing")
        << u"［＃傍点］大\n事［＃傍点終わり］"_qs << u"大\n事"_qs << QString() << none;
    // 第12話と is five units, so the named 12 is at 1 and the range around !? at 5.
    QTest::newRow("縦中横 by name and as a range")
        << u"第12話［＃「12」は縦中横］と［＃縦中横］!?［＃縦中横終わり］"_qs << u"第12話と!?"_qs
        << u"U1+2 U5+2"_qs << none;
    // The first break stands in mid-line after あ, at 1. The second has a line to itself, which
    // disappears, so its page begins at う, at 3 (あ, い, LF).
    QTest::newRow("改丁 and 改見開き begin a page")
        << u"あ［＃改丁］い\n［＃改見開き］\nう"_qs << u"あい\nう"_qs << QString()
        << QList<qsizetype>{1, 3};
    QTest::newRow("外字 of the third level")
        << u"※［＃「木＋靈」、第3水準1-86-29］の窓と※［＃「てへん＋劣」、第3水準1-84-77］"_qs
        << u"欞の窓と挘"_qs << QString() << none;
    // The character put in for the note is a surrogate pair and can itself carry the reading,
    // hence a base of two units at 0.
    QTest::newRow("外字 of the fourth level, outside the BMP, with its page and line")
        << u"※［＃「丿＋一」、第4水準2-1-1、123-4］《よみ》"_qs << QString::fromUcs4(U"𠂉")
        << u"R0+2:よみ"_qs << none;
    QTest::newRow("外字 by its Unicode code")
        << u"あ※［＃「木＋靈」、U+6B1E、45-6］"_qs << u"あ欞"_qs << QString() << none;
    // A plane of JIS X 0213 has 94 rows, so row 95 names no character.
    QTest::newRow("外字 without a code, or a code of no character, keeps ※")
        << u"※［＃「口＋世」、110-7］※［＃「x」、第3水準1-95-1］"_qs << u"※※"_qs << QString()
        << none;
    // Each line holding nothing but notes goes with its CR LF, and the line between them keeps its
    // own.
    QTest::newRow("a line of notes only leaves no line")
        << u"［＃ここから２字下げ］\r\n本文\r\n［＃ここで字下げ終わり］\r\n"_qs << u"本文\r\n"_qs
        << QString() << none;
    // Only a line emptied by removing notes disappears; one that was empty in the source must not.
    QTest::newRow("an empty line stays") << u"あ\n\nい"_qs << u"あ\n\nい"_qs << QString() << none;
    QTest::newRow("unclosed note: text")
        << u"［＃改ページ"_qs << u"［＃改ページ"_qs << QString() << none;
    // ［＃］ is a note with nothing in it and is dropped like other notes.
    QTest::newRow("bracket without ＃: text")
        << u"［注］［＃］"_qs << u"［注］"_qs << QString() << none;
}

void TestAozoraText::parse()
{
    QFETCH(QString, source);
    QFETCH(QString, text);
    QFETCH(QString, annotations);
    QFETCH(QList<qsizetype>, breaks);
    const AozoraText parsed = parseAozora(source);
    QCOMPARE(parsed.text, text);
    QCOMPARE(describe(parsed), annotations);
    QCOMPARE(parsed.pageBreaks, breaks);
    // The view overload reads the same.
    const AozoraText fromView = parseAozora(QStringView(source));
    QCOMPARE(fromView.text, text);
    QCOMPARE(describe(fromView), annotations);
    QCOMPARE(fromView.pageBreaks, breaks);
}

// A document without notation must not cost a second copy of itself.
void TestAozoraText::textWithoutNotationIsShared()
{
    // The brackets and the bar are here on purpose: they occur but form no notation, so the text
    // must stay shared even when the parser has met them.
    const QString plain = u"吾輩は猫である。《》［］｜\r\n"_qs.repeated(100);
    QVERIFY(parseAozora(plain).text.isSharedWith(plain));
    // A single ruby at the end is enough to make the text differ from its source, so it can no
    // longer share the data.
    const QString noted = plain + u"漢字《かんじ》"_qs;
    QVERIFY(!parseAozora(noted).text.isSharedWith(noted));
}

void TestAozoraText::textPosition_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QList<qsizetype>>("textPositions"); // one per source position and the end
    QTest::newRow("plain") << u"あい"_qs << QList<qsizetype>{0, 1, 2};
    // Text 漢字で: the reading maps to where it stood, で to 2.
    QTest::newRow("ruby") << u"漢字《かん》で"_qs << QList<qsizetype>{0, 1, 2, 2, 2, 2, 2, 3};
    // The bar has no place of its own in the text and maps to the character after it, so 0 appears
    // twice; the reading and the end map to 1.
    QTest::newRow("explicit bar") << u"｜字《じ》"_qs << QList<qsizetype>{0, 0, 1, 1, 1, 1};
    // The note and the line break dropped with it (source 2 to 6) all map to 2, where い begins.
    QTest::newRow("note line") << u"あ\n［＃x］\nい"_qs
                               << QList<qsizetype>{0, 1, 2, 2, 2, 2, 2, 2, 3};
}

void TestAozoraText::textPosition()
{
    QFETCH(QString, source);
    QFETCH(QList<qsizetype>, textPositions);
    // The loop below reads one entry for each position and one for the end; a row with too few
    // would be read past its end.
    QCOMPARE(textPositions.size(), source.size() + 1);
    const AozoraText parsed = parseAozora(source);
    for (qsizetype p = 0; p <= source.size(); ++p)
        QCOMPARE(parsed.textPosition(p), textPositions[p]);
}

// Takes whole code points, so 𠮷 counts as one character. Besides the ideographs, the marks 々〆〇 and
// the small ヶ and ヵ carry ruby without a bar; kana, ー and the repeat marks 〃 and ヽ do not.
void TestAozoraText::rubyBaseCharacters()
{
    for (char32_t c : {U'漢', U'々', U'〆', U'〇', U'ヶ', U'ヵ', U'𠮷', U'㐂', U'丼'})
        QVERIFY2(isRubyBaseCharacter(c), qPrintable(QString::number(c, 16)));
    for (char32_t c : {U'あ', U'ア', U'ー', U'、', U'a', U'１', U'〃', U'ヽ'})
        QVERIFY2(!isRubyBaseCharacter(c), qPrintable(QString::number(c, 16)));
}

QTEST_GUILESS_MAIN(TestAozoraText)
#include "tst_aozora_text.moc"
