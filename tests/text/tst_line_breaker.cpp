/*
 * Compares LineBreaker with QTextLayout, which serves as the reference: for the same text, font,
 * width and wrap mode both must give the same list of line starts. One test runs through
 * hand-picked kinds of text, each with a statement of whether the breaker must take or refuse it;
 * another runs generated prose, which it must take throughout. These two share one breaker per
 * font, so measurements kept from one row are used in the next. The last test spoils a measured
 * advance to show that the comparison would catch it. Rows whose font is not installed are
 * skipped.
 */
#include "NeededTool.h"
#include "text/LineBreaker.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QRandomGenerator>
#include <QTest>
#include <QTextLayout>
#include <map>
#include <memory>

// The breaker against QTextLayout itself: every line it takes must break exactly where
// QTextLayout breaks it, in both Japanese fonts the editor falls back to, at three widths and
// in each wrap mode; the lines it must not take are refused.

namespace {

// What breakLine() has to return for a text. Either leaves the choice to the breaker, but a line
// it does take must still break as QTextLayout breaks it.
enum class Take { Must, Refuse, Either };

const qreal kWidths[] = {200, 460.3, 777};
const char* const kFamilies[] = {"IPAPGothic", "Noto Sans CJK JP"};

QFont fontOf(const QString& family)
{
    QFont font(family);
    font.setPointSizeF(12);
    return font;
}

// The reference result: the index of the first character of each line, beginning with 0. Empty
// text still yields one line, so it gives {0}.
std::vector<int> qtStarts(const QString& text, const QFont& font, const QTextOption& option,
                          qreal width)
{
    QTextLayout layout(text, font);
    layout.setTextOption(option);
    layout.beginLayout();
    std::vector<int> starts;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width decides how much text the line takes, so it has to be set before the next line
        // is created, which starts where this one ended.
        line.setLineWidth(width);
        starts.push_back(line.textStart());
    }
    layout.endLayout();
    return starts;
}

QString repeated(const QString& piece, int times)
{
    QString s;
    for (int i = 0; i < times; ++i)
        s += piece;
    return s;
}

// Lines as the benchmark corpus makes them: prose pieces, NEC and IBM rows of CP932 included.
QStringList corpusLines(int count)
{
    // The half-width katakana here carry no ﾞ or ﾟ: the breaker refuses lines with those marks,
    // and the corpus test fails on a refused line. The same holds for any piece added here.
    static const QStringList pieces = {
        QStringLiteral("吾輩は猫である。"),
        QStringLiteral("名前はまだ無い。"),
        QStringLiteral("どこで生れたかとんと見当がつかぬ。"),
        QStringLiteral("何でも薄暗いじめじめした所で"),
        QStringLiteral("ニャーニャー泣いていた事だけは記憶している。"),
        QStringLiteral("東京の夏は暑い。"),
        QStringLiteral("ｶﾀｶﾅの看板が見える。"),
        QStringLiteral("ABC 123 の試験、"),
        QStringLiteral("第①章 Ⅰ 株式会社㈱"),
        QStringLiteral("およそ≒百"),
        QStringLiteral("ⅰ番目の髙橋さんと﨑山さん。"),
        QStringLiteral("それから"),
        QStringLiteral("のんびりと歩いた。"),
        QStringLiteral("ﾈｺ"),
        QStringLiteral("　「そうか」と言った。"),
    };
    // A fixed seed gives the same lines in every run and for every font and width, so a failure
    // can be repeated.
    QRandomGenerator random(34);
    QStringList lines;
    for (int i = 0; i < count; ++i) {
        QString line;
        // The upper bound is exclusive: a line has 2 to 39 pieces.
        const int words = random.bounded(2, 40);
        for (int w = 0; w < words; ++w)
            line += pieces[random.bounded(int(pieces.size()))];
        lines << line;
    }
    return lines;
}

// The kana in code order, 86 hiragana and 90 katakana, small and voiced ones included. Standing
// next to one another they give the font's kerning pairs between neighbours something to act on.
QString hiraganaAndKatakana()
{
    QString s;
    for (char16_t c = 0x3041; c <= 0x3096; ++c)
        s += QChar(c);
    for (char16_t c = 0x30A1; c <= 0x30FA; ++c)
        s += QChar(c);
    return s;
}

} // namespace

class tst_LineBreaker : public QObject
{
    Q_OBJECT

    std::map<QString, std::unique_ptr<LineBreaker>> m_breakers;

    // One breaker per font for the whole run, as the editor keeps one: what one row measured
    // must stay right for the next.
    LineBreaker* breakerFor(const QString& family)
    {
        // A reference into the map: the first call for a family finds an empty pointer there and
        // fills it in place. The map keeps ownership, and callers only borrow the breaker.
        std::unique_ptr<LineBreaker>& b = m_breakers[family];
        if (!b)
            b = std::make_unique<LineBreaker>(fontOf(family));
        return b.get();
    }

    // Qt silently puts another font in place of a missing one, so the family actually used is
    // compared with the one asked for. Without this a row would pass or fail in some other font
    // than its name says.
    static bool haveFont(const QString& family)
    {
        return QFontInfo(fontOf(family)).family() == family;
    }

private Q_SLOTS:
    void breaksAsQtLayout_data();
    void breaksAsQtLayout();
    void corpusLinesBreakAsQtLayout_data();
    void corpusLinesBreakAsQtLayout();
    void perturbedAdvanceIsNoticed_data();
    void perturbedAdvanceIsNoticed();
};

void tst_LineBreaker::breaksAsQtLayout_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<qreal>("width");
    QTest::addColumn<int>("wrap");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("take");

    const QString kana = hiraganaAndKatakana();
    // Each text is made long enough by repetition to wrap, apart from the empty one and the one
    // filled in below per font and width.
    const struct
    {
        const char* name;
        QString text;
        Take take;
    } cases[] = {
        {"kana kerning", repeated(kana, 3) + QStringLiteral("ってゃゅょッャュョー") + kana,
         Take::Must},
        {"kana and kanji with punctuation",
         repeated(QStringLiteral("「ちょっと待って」と、彼女は言った。カタカナ（片仮名）！？"), 12),
         Take::Must},
        {"half-width voiced marks", repeated(QStringLiteral("ﾃﾞｰﾀﾍﾞｰｽのﾊﾟﾀｰﾝ"), 10), Take::Refuse},
        {"Latin with kerning",
         repeated(QStringLiteral("AVATAR Toyota WAVE Yoke LT, Type \"Vay\" AWAY To. "), 8),
         Take::Must},
        {"Latin with ligatures",
         repeated(QStringLiteral("office affluent fjord flask waffle ffi ffl "), 8), Take::Either},
        {"tabs", repeated(QStringLiteral("一\t二三\tabc "), 20), Take::Refuse},
        {"one word longer than the line",
         QStringLiteral("x ") + repeated(QStringLiteral("Supercalifragilistic"), 12) +
             QStringLiteral(" y"),
         Take::Must},
        {"one character past the width", QString(), Take::Must},
        // QTextLayout shapes a run of one script in items of at most 4096 characters.
        {"a word longer than an item", repeated(QStringLiteral("AVWAYToLT"), 600), Take::Must},
        {"kana longer than an item", repeated(QStringLiteral("ちょっとカタカナ"), 700), Take::Must},
        {"spaces wider than the line",
         QStringLiteral("前") + QString(120, u' ') + QStringLiteral("後") +
             QString(40, QChar(0x3000)) + QStringLiteral("end   "),
         Take::Must},
        {"digits and punctuation only",
         repeated(QStringLiteral("１２３、４５６。（７８９）・"), 20), Take::Must},
        {"Greek and Cyrillic", repeated(QStringLiteral("Ελληνικά και русский язык. "), 10),
         Take::Must},
        {"Arabic", repeated(QStringLiteral("مرحبا بالعالم "), 10), Take::Refuse},
        {"Thai", repeated(QStringLiteral("สวัสดีครับ"), 10), Take::Refuse},
        {"Devanagari", repeated(QStringLiteral("नमस्ते दुनिया "), 10), Take::Refuse},
        {"surrogates", repeated(QStringLiteral("𠮷野家の牛丼"), 10), Take::Refuse},
        {"combining voiced mark", repeated(QStringLiteral("か\u3099き\u309A"), 10), Take::Refuse},
        {"soft hyphen", repeated(QStringLiteral("Auto\u00ADmobil "), 10), Take::Refuse},
        {"no-break space", repeated(QStringLiteral("100\u00A0km "), 10), Take::Refuse},
        {"empty", QString(), Take::Must},
    };
    const struct
    {
        const char* name;
        QTextOption::WrapMode mode;
    } wraps[] = {{"word or anywhere", QTextOption::WrapAtWordBoundaryOrAnywhere},
                 {"word", QTextOption::WordWrap},
                 {"anywhere", QTextOption::WrapAnywhere}};
    // Two fonts, three widths and three wrap modes make 18 rows of each case. The case's text is
    // copied for each row because one case changes it.
    for (const char* family : kFamilies)
        for (qreal width : kWidths)
            for (const auto& wrap : wraps)
                for (const auto& c : cases) {
                    // Built from the font: as many of one kana as fit, and one more.
                    QString text = c.text;
                    // Wrapped in QByteArray to compare the characters; two plain C strings would
                    // be compared by address.
                    if (QByteArray(c.name) == "one character past the width") {
                        const QTextOption option(Qt::AlignLeft);
                        // Adds one あ at a time until the reference needs a second line, so the
                        // text ends exactly one character past the width. That tests the limit
                        // itself, where a small error in the summed advances already moves the
                        // break.
                        while (qtStarts(text, fontOf(QLatin1String(family)), option, width).size() <
                               2)
                            text += u'あ';
                    }
                    QTest::addRow("%s, %g px, %s, %s", family, width, wrap.name, c.name)
                        << QString::fromLatin1(family) << width << int(wrap.mode) << text
                        << int(c.take);
                }
}

void tst_LineBreaker::breaksAsQtLayout()
{
    QFETCH(QString, family);
    QFETCH(qreal, width);
    QFETCH(int, wrap);
    QFETCH(QString, text);
    QFETCH(int, take);
    if (!haveFont(family))
        SKIP_WITHOUT("font missing (fonts-ipafont-gothic, fonts-noto-cjk)");
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapMode(wrap));
    std::vector<int> starts;
    // The breaker may already have measured characters for earlier rows, so a result that depends
    // on the order of rows shows up here too.
    const bool taken = breakerFor(family)->breakLine(text, option, width, starts);
    if (Take(take) == Take::Must)
        QVERIFY2(taken, "a line the breaker must take was refused");
    if (Take(take) == Take::Refuse)
        QVERIFY2(!taken, "a line only QTextLayout lays out right was taken");
    // Also checks the Either rows when the breaker took them. After a refusal the starts are not
    // looked at.
    if (taken)
        QCOMPARE(starts, qtStarts(text, fontOf(family), option, width));
}

// The wrap mode is fixed in this test, so a row is only a font and a width.
void tst_LineBreaker::corpusLinesBreakAsQtLayout_data()
{
    QTest::addColumn<QString>("family");
    QTest::addColumn<qreal>("width");
    for (const char* family : kFamilies)
        for (qreal width : kWidths)
            QTest::addRow("%s, %g px", family, width) << QString::fromLatin1(family) << width;
}

void tst_LineBreaker::corpusLinesBreakAsQtLayout()
{
    QFETCH(QString, family);
    QFETCH(qreal, width);
    if (!haveFont(family))
        SKIP_WITHOUT("font missing (fonts-ipafont-gothic, fonts-noto-cjk)");
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    LineBreaker* breaker = breakerFor(family);
    // Used again for every line, so breakLine() has to replace the contents; starts left from the
    // line before would fail the comparison.
    std::vector<int> starts;
    for (const QString& line : corpusLines(300)) {
        // The line itself is the failure message, since the row name gives only font and width.
        QVERIFY2(breaker->breakLine(line, option, width, starts), qPrintable(line));
        QCOMPARE(starts, qtStarts(line, fontOf(family), option, width));
    }
}

// The comparison has to notice a wrong table entry: one advance off by a few pixels moves breaks.
void tst_LineBreaker::perturbedAdvanceIsNoticed_data()
{
    QTest::addColumn<QString>("family");
    for (const char* family : kFamilies)
        QTest::addRow("%s", family) << QString::fromLatin1(family);
}

void tst_LineBreaker::perturbedAdvanceIsNoticed()
{
    QFETCH(QString, family);
    if (!haveFont(family))
        SKIP_WITHOUT("font missing (fonts-ipafont-gothic, fonts-noto-cjk)");
    // A breaker of its own, not the shared one from breakerFor(): a failure halfway would
    // otherwise leave a wrong advance behind for other rows.
    LineBreaker breaker(fontOf(family));
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // い is every third of the 120 characters, so a shift of its advance adds up along the line
    // until a break moves.
    const QString text = repeated(QStringLiteral("あいう"), 40);
    const std::vector<int> expected = qtStarts(text, fontOf(family), option, 460.3);
    std::vector<int> starts;
    // The breaker must agree with the reference before anything is changed, or the difference
    // found later would prove nothing.
    QVERIFY(breaker.breakLine(text, option, 460.3, starts));
    QCOMPARE(starts, expected);
    // The change has to be accepted, and the same text broken again must use it; a breaker that
    // returned remembered starts would fail below.
    QVERIFY(breaker.shiftAdvance(QChar::Script_Hiragana, u'い', 4 * 64));
    QVERIFY(breaker.breakLine(text, option, 460.3, starts));
    QVERIFY(starts != expected);
    // Taking the same amount off again must bring back the first result, which shows that the
    // shifted entry alone caused the difference.
    QVERIFY(breaker.shiftAdvance(QChar::Script_Hiragana, u'い', -4 * 64));
    QVERIFY(breaker.breakLine(text, option, 460.3, starts));
    QCOMPARE(starts, expected);
}

// Fonts and text layout need a GUI application object, which this main creates.
QTEST_MAIN(tst_LineBreaker)
#include "tst_line_breaker.moc"
