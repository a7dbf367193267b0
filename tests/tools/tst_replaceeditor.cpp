#include "MainFormFixture.h"
#include "tools/ReplaceAll.h"
#include "tools/TSearchForm.h"

#include <QPlainTextEdit>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolButton>

// "一括置換" against the plain way of doing it: on a second editor, every match is found anew
// and replaced by its own replace-selection. Both must end with the same text, formats,
// selection, modified flag and (empty) undo.
class ReplaceEditorTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sameAsOneByOne_data();
    void sameAsOneByOne();
};

namespace {

// Units of text: a line break is one unit of two positions, so no position falls inside one.
const QStringList kUnits = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("猫"),
                            QStringLiteral("\r\n"), QString(QChar(0xF780))};

// sparse: mostly b and line breaks with a rare 猫, so matches lie lines apart.
QString randomUnits(QRandomGenerator& rng, int min, int max, QList<int>* boundaries,
                    bool sparse = false)
{
    QString s;
    if (boundaries)
        boundaries->append(0);
    for (int i = rng.bounded(min, max + 1); i > 0; --i) {
        // Mostly a and b, so matches come often and overlap.
        if (sparse)
            s += kUnits[rng.bounded(12) == 0 ? 2 : rng.bounded(2) ? 3 : 1];
        else
            s += kUnits[rng.bounded(10) < 6 ? rng.bounded(2) : rng.bounded(int(kUnits.size()))];
        if (boundaries)
            boundaries->append(int(s.size()));
    }
    return s;
}

// A few ranges in bold or in colour, as a loaded RTF document has.
void addFormats(RichEdit& edit, const QList<std::pair<int, int>>& ranges)
{
    for (qsizetype i = 0; i < ranges.size(); ++i) {
        QTextCursor c(edit.document());
        c.setPosition(ranges[i].first);
        c.setPosition(ranges[i].second, QTextCursor::KeepAnchor);
        QTextCharFormat f;
        if (i % 2)
            f.setFontWeight(QFont::Bold);
        else
            f.setForeground(QColor(200, 0, 0));
        c.mergeCharFormat(f);
    }
}

// The character format of every document position, line breaks included.
QList<QTextCharFormat> formats(const RichEdit& edit)
{
    QList<QTextCharFormat> out;
    for (QTextBlock b = edit.document()->begin(); b.isValid(); b = b.next()) {
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it)
            for (int i = 0; i < it.fragment().length(); ++i)
                out.append(it.fragment().charFormat());
        out.append(b.charFormat());
    }
    return out;
}

// The plain way: the first match behind the selection, then from the selection start + 1 on
// every match left to right, each search going on behind the text just inserted.
qsizetype replaceOneByOne(RichEdit& edit, const QString& search, const QString& replacement)
{
    const qsizetype n = search.size();
    const qsizetype r = replacement.size();
    const qsizetype selStart = edit.selStart();
    qsizetype first = search.isEmpty() ? -1 : edit.find(search, selStart + edit.selLength());
    if (first < 0)
        return 0;
    const auto replaceAt = [&](qsizetype at) {
        edit.setSelection(at, n);
        edit.replaceSelection(replacement);
    };
    replaceAt(first);
    qsizetype count = 1;
    qsizetype caret = first + r;
    qsizetype from = selStart + 1;
    for (qsizetype at; (at = edit.find(search, from)) >= 0 && at + n <= first; from = at + r) {
        replaceAt(at);
        ++count;
        caret = at + r;
        first += r - n;
    }
    for (qsizetype at, from = first + r; (at = edit.find(search, from)) >= 0; from = at + r) {
        replaceAt(at);
        ++count;
        caret = at + r;
    }
    edit.setCaret(caret);
    return count;
}

} // namespace

void ReplaceEditorTest::sameAsOneByOne_data()
{
    QTest::addColumn<bool>("formatted");
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("sparse");
    QTest::newRow("one format") << false << 1u << false;
    QTest::newRow("one format, other seed") << false << 2u << false;
    QTest::newRow("one format, matches lines apart") << false << 5u << true;
    QTest::newRow("bold and coloured runs") << true << 3u << false;
    QTest::newRow("bold and coloured runs, other seed") << true << 4u << false;
}

void ReplaceEditorTest::sameAsOneByOne()
{
    QFETCH(bool, formatted);
    QFETCH(quint32, seed);
    QFETCH(bool, sparse);
    QRandomGenerator rng(seed);
    MainFormFixture f;
    RichEdit& fast = f.text();
    RichEdit plain;
    TSearchForm& w = *f.form().SearchForm;
    int replacedCases = 0;
    for (int round = 0; round < 300; ++round) {
        QList<int> at;
        const QString text = randomUnits(rng, 0, sparse ? 60 : 24, &at, sparse);
        // The search text is often cut out of the text, so that it matches.
        QString search = sparse ? QStringList{QStringLiteral("猫"), QStringLiteral("猫\r\n"),
                                              QStringLiteral("b猫")}[rng.bounded(3)]
                                : randomUnits(rng, 1, 3, nullptr);
        if (!sparse && rng.bounded(3) && at.size() > 1) {
            const int last = int(at.size()) - 1;
            const int a = rng.bounded(last);
            const int b = std::min(last, a + 1 + rng.bounded(2));
            search = text.mid(at[a], at[b] - at[a]);
        }
        QString replacement;
        switch (rng.bounded(4)) {
        case 0: // empty: the matches are deleted
            break;
        case 1: // holds the search text, so the document grows with every match
            replacement = QStringLiteral("b") + search;
            break;
        default:
            replacement = randomUnits(rng, 1, 3, nullptr);
        }
        const qsizetype anchor = at[rng.bounded(int(at.size()))];
        const qsizetype other = rng.bounded(3) ? anchor : at[rng.bounded(int(at.size()))];
        const qsizetype selStart = std::min(anchor, other);
        const qsizetype selLength = std::abs(other - anchor);

        QList<std::pair<int, int>> ranges;
        const int documentEnd = int(text.size() - text.count(u'\n'));
        for (int i = formatted ? rng.bounded(1, 4) : 0; i > 0; --i) {
            const int a = rng.bounded(documentEnd + 1);
            ranges.append({a, rng.bounded(a, documentEnd + 1)});
        }
        const QString what = QStringLiteral("round %1: %2 in \"%3\" by \"%4\", selection %5+%6")
                                 .arg(round)
                                 .arg(search, text, replacement)
                                 .arg(selStart)
                                 .arg(selLength)
                                 .replace(QStringLiteral("\r\n"), QStringLiteral("\\r\\n"));

        const ReplaceAllResult expected =
            replaceAll(text, selStart, selLength, search, replacement);
        for (RichEdit* edit : {&fast, &plain}) {
            edit->setText(text);
            addFormats(*edit, ranges);
            edit->setModified(false);
            edit->setSelection(selStart, selLength);
        }
        replacedCases += expected.count > 0 ? 1 : 0;
        const QString lf = QStringLiteral("\n");
        w.SearchMemo->setPlainText(QString(search).replace(QStringLiteral("\r\n"), lf));
        w.NewMemo->setPlainText(QString(replacement).replace(QStringLiteral("\r\n"), lf));
        w.SpeedButton4->click();
        const qsizetype count = replaceOneByOne(plain, search, replacement);

        QVERIFY2(fast.text() == plain.text(), qPrintable(what));
        QVERIFY2(fast.text() == expected.appliedTo(text), qPrintable(what));
        QVERIFY2(count == expected.count, qPrintable(what));
        if (count > 0) {
            QVERIFY2(fast.selStart() == plain.selStart(), qPrintable(what));
            QVERIFY2(fast.selLength() == 0, qPrintable(what));
        } else {
            QVERIFY2(fast.selStart() == selStart, qPrintable(what));
            QVERIFY2(fast.selLength() == selLength, qPrintable(what));
        }
        QVERIFY2(formats(fast) == formats(plain), qPrintable(what));
        QVERIFY2(fast.isModified() == (count > 0 && search != replacement), qPrintable(what));
        if (fast.isModified())
            QVERIFY2(!fast.document()->isUndoAvailable(), qPrintable(what));
    }
    QVERIFY(replacedCases > 100); // the random cases are not mostly idle
    QVERIFY(f.dialogs().requests().isEmpty());
}

QTEST_MAIN(ReplaceEditorTest)
#include "tst_replaceeditor.moc"
