// The manuscript window on a text too large to read in one step: the caret's sheet, the count
// and genko>>'s line once the read is done, an edit during the read, closing during the read.
#include "MainFormFixture.h"
#include "tools/ManuscriptPages.h"
#include "tools/TManuscriptForm.h"

#include <QLabel>
#include <QRegularExpression>

namespace {

// Lines of 30 characters take two columns each: ten lines fill a sheet. 40,000 lines are well over
// one step of the read.
constexpr int Lines = 40000;

// A no-break space and a character outside the BMP among them: the copy of the text keeps
// them as the editor's text does.
const QString Line = QString(28, QChar(u'字')) + QChar(0xA0) + QString::fromUcs4(U"𠮷") + u"\r\n"_qs;

QString lines(int count)
{
    return Line.repeated(count);
}

QList<int> sheetsShown(const QString& output)
{
    static const QRegularExpression sheets(QStringLiteral("原稿用紙 (\\d+) 枚"));
    QList<int> all;
    for (auto m = sheets.globalMatch(output); m.hasNext();)
        all << m.next().captured(1).toInt();
    return all;
}

bool readDone(TManuscriptForm* form)
{
    return form->pages() && form->pages()->complete();
}

} // namespace

class TestManuscriptReading : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void opensOnTheCaretsSheet_data()
    {
        QTest::addColumn<int>("caretLine");
        // Whether the editor has its text at hand; if not, the window copies it step by step.
        QTest::addColumn<bool>("textAtHand");
        QTest::addColumn<bool>("foundAtOnce"); // in the read's first step
        QTest::newRow("near the start, text at hand") << 25 << true << true;
        QTest::newRow("near the end, text at hand") << Lines - 5 << true << false;
        QTest::newRow("near the start, text copied") << 25 << false << false;
        QTest::newRow("in the middle, text copied") << Lines / 2 + 3 << false << false;
    }

    void opensOnTheCaretsSheet()
    {
        QFETCH(int, caretLine);
        QFETCH(bool, textAtHand);
        QFETCH(bool, foundAtOnce);
        MainFormFixture f;
        f.text().setText(lines(Lines));
        f.text().setCaret(qsizetype(caretLine) * Line.size() + 3);
        if (textAtHand)
            QCOMPARE(f.text().text().size(), qsizetype(Lines) * Line.size());
        QCOMPARE(f.text().hasTextCached(), textAtHand);
        f.runCommand(QStringLiteral("genko>>"));
        TManuscriptForm* form = f.form().ManuscriptForm;
        QVERIFY(form && form->isVisible());
        // Not all read yet: no count anywhere, and no sheet shown unless it is the caret's.
        QVERIFY(!readDone(form));
        QVERIFY(sheetsShown(f.command().text()).isEmpty());
        QCOMPARE(form->PageCountLabel->text(), QStringLiteral("/ …"));
        QVERIFY(form->windowTitle().endsWith(u"/ …"));
        QCOMPARE(form->pages() != nullptr, foundAtOnce);
        if (foundAtOnce)
            QCOMPARE(form->page(), caretLine / 10);

        QTRY_VERIFY_WITH_TIMEOUT(readDone(form), 60000);
        QCOMPARE(form->page(), caretLine / 10);
        QCOMPARE(form->pageCount(), Lines / 10);
        QCOMPARE(form->PageCountLabel->text(), QStringLiteral("/ %1").arg(Lines / 10));
        QCOMPARE(form->windowTitle(),
                 QStringLiteral("原稿用紙 %1 / %2").arg(caretLine / 10 + 1).arg(Lines / 10));
        QCOMPARE(sheetsShown(f.command().text()), QList<int>{Lines / 10});
        // Whichever way it came, the text read is the editor's.
        QCOMPARE(form->pages()->index().source(), f.text().text());
    }

    // An edit while the text is read: the sheets follow the edited text.
    void followsAnEditDuringTheRead()
    {
        MainFormFixture f;
        f.text().setText(lines(Lines));
        f.text().setCaret(0);
        f.runCommand(QStringLiteral("genko>>"));
        TManuscriptForm* form = f.form().ManuscriptForm;
        QVERIFY(!readDone(form));
        f.text().insertPlainText(lines(25)); // two and a half sheets more
        QTRY_VERIFY_WITH_TIMEOUT(readDone(form) && form->pageCount() == (Lines + 25 + 9) / 10,
                                 60000);
        QCOMPARE(form->PageCountLabel->text(), QStringLiteral("/ %1").arg((Lines + 25 + 9) / 10));
        QCOMPARE(form->pages()->index().source(), f.text().text());
    }

    // genko>> owes its count: closing the window before the read is done still gives it.
    void closedDuringTheRead()
    {
        MainFormFixture f;
        f.text().setText(lines(Lines));
        f.text().setCaret(f.text().length());
        f.runCommand(QStringLiteral("genko>>"));
        TManuscriptForm* form = f.form().ManuscriptForm;
        QVERIFY(!readDone(form));
        form->close();
        QCOMPARE(sheetsShown(f.command().text()), QList<int>{Lines / 10});
        QVERIFY(!form->pages());
    }
};

QTEST_MAIN(TestManuscriptReading)
#include "tst_manuscript_reading.moc"
