// The manuscript window on a text too large to read in one step: the caret's sheet, the count
// and genko>>'s line once the read is done, an edit during the read, closing during the read,
// the sheets shown and paged to after an edit, and a job's sheets against later edits and
// the read a job begins with.
#include "MainFormFixture.h"
#include "ManuscriptDescription.h"
#include "tools/ManuscriptPages.h"
#include "tools/Printer.h"
#include "tools/TManuscriptForm.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QSpinBox>
#include <QRegularExpression>

namespace {

// Lines of 30 characters take two columns each: ten lines fill a sheet. 40,000 lines are well over
// one step of the read.
constexpr int Lines = 40000;

// A no-break space and a character outside the BMP among them: the sheets read from the
// document have them as the editor's text does.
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

// The sheet laid out as the editor's text, read as a string, has it (the document holds each
// break as one character).
void compareWithTheText(ManuscriptPages& pages, int sheet, QString text)
{
    const ManuscriptIndex expected(text.replace(u"\r\n"_qs, u"\n"_qs));
    QVERIFY(sheet < expected.pageCount());
    const ManuscriptPage* got = pages.page(sheet);
    QVERIFY(got);
    const ManuscriptPage want = expected.page(sheet);
    QCOMPARE(got->text, want.text);
    QCOMPARE(describePage(*got, 0), describePage(want, 0));
}

} // namespace

class TestManuscriptReading : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void opensOnTheCaretsSheet_data()
    {
        QTest::addColumn<int>("caretLine");
        QTest::addColumn<bool>("foundAtOnce"); // in the read's first step
        QTest::newRow("near the start") << 25 << true;
        QTest::newRow("in the middle") << Lines / 2 + 3 << false;
        QTest::newRow("near the end") << Lines - 5 << false;
    }

    void opensOnTheCaretsSheet()
    {
        QFETCH(int, caretLine);
        QFETCH(bool, foundAtOnce);
        MainFormFixture f;
        f.text().setText(lines(Lines));
        f.text().setCaret(qsizetype(caretLine) * Line.size() + 3);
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
        compareWithTheText(*form->pages(), form->page(), f.text().text());
        compareWithTheText(*form->pages(), form->pageCount() - 1, f.text().text());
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
        compareWithTheText(*form->pages(), 0, f.text().text());
        compareWithTheText(*form->pages(), 3, f.text().text());
    }

    // Right after an edit, before the text is read again: the sheet shown stays drawn, and a
    // sheet turned to that was not laid out before the edit is the edited text's, read on to
    // a step at a time between events (the window says how far), not at once.
    void pagesRightAfterAnEdit()
    {
        MainFormFixture f;
        f.text().setText(lines(Lines));
        f.text().setCaret(qsizetype(Lines / 2) * Line.size());
        f.runCommand(QStringLiteral("genko>>"));
        TManuscriptForm* form = f.form().ManuscriptForm;
        QTRY_VERIFY_WITH_TIMEOUT(readDone(form), 60000);
        const int shown = form->page();
        const QString before = form->pages()->page(shown)->text;
        f.text().setCaret(0);
        f.text().insertPlainText(lines(5)); // half a sheet more before every sheet
        QVERIFY(form->pages()->stale());
        QCOMPARE(form->page(), shown);
        const ManuscriptPage* still = form->pages()->page(shown);
        QVERIFY(still);
        QCOMPARE(still->text, before);

        QVERIFY(!form->pages()->laidOut(shown + 10));
        form->PageBox->setValue(shown + 11);
        QCOMPARE(form->page(), shown + 10);
        QVERIFY2(form->pages()->stale(), "the sheet was read at once");
        QVERIFY(form->ProgressLabel->text().startsWith(u"読込中 "_qs));
        QTRY_VERIFY_WITH_TIMEOUT(!form->pages()->stale(), 60000);
        QCOMPARE(form->page(), shown + 10);
        QCOMPARE(form->PageBox->value(), shown + 11);
        QVERIFY(form->ProgressLabel->text().isEmpty()); // found: nothing more to wait for
        compareWithTheText(*form->pages(), shown + 10, f.text().text());
    }

    // A job's sheets are the text as it was when the job began, whatever is typed meanwhile.
    void jobSheetsOutliveEdits()
    {
        MainFormFixture f;
        f.text().setText(lines(400));
        f.runCommand(QStringLiteral("genko>>"));
        TManuscriptForm* form = f.form().ManuscriptForm;
        QVERIFY(readDone(form));
        const QString original = f.text().text();
        const std::shared_ptr<ManuscriptPages> job = form->pages()->detached();
        f.text().setCaret(0);
        f.text().insertPlainText(QStringLiteral("書き足し\r\n"));
        f.text().setCaret(f.text().length() / 2);
        f.text().insertPlainText(QStringLiteral("中ほど"));
        QVERIFY(form->pages()->stale());
        QVERIFY(!job->stale());
        QCOMPARE(job->pageCount(), 40);
        for (int sheet : {0, 19, 39})
            compareWithTheText(*job, sheet, original);
    }

    // "PDF に保存" on a large text reads it afresh in steps between events, copying it as it
    // goes, and begins once it is read; an edit during that read starts it again, so the job
    // has the text as edited. 中止 before the job begins leaves nothing begun.
    void jobReadsItsTextInSteps()
    {
        MainFormFixture f;
        f.text().setText(lines(Lines));
        f.runCommand(QStringLiteral("genko>>"));
        TManuscriptForm* form = f.form().ManuscriptForm;
        QTRY_VERIFY_WITH_TIMEOUT(readDone(form), 60000);
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("sheets.pdf"));

        f.dialogs().answerFile(path);
        form->PdfButton->click();
        QVERIFY2(!form->printerObject().printing(), "the job began before its text was read");
        QVERIFY(form->ProgressLabel->text().startsWith(u"読込中 "_qs));
        QVERIFY(!form->PdfButton->isEnabled() && form->AbortButton->isEnabled());
        form->AbortButton->click();
        QVERIFY(form->PdfButton->isEnabled() && !form->AbortButton->isEnabled());
        QTest::qWait(50);
        QVERIFY(!form->printerObject().printing());

        f.dialogs().answerFile(path);
        form->PdfButton->click();
        QVERIFY(!form->printerObject().printing());
        f.text().setCaret(0);
        f.text().insertPlainText(lines(25)); // two and a half sheets more
        bool began = false;
        connect(&form->printerObject(), &Printer::progressed, this, [&](int, int pages) {
            if (began)
                return;
            began = true;
            QCOMPARE(pages, (Lines + 25 + 9) / 10);
            form->AbortButton->click();
        });
        QTRY_VERIFY_WITH_TIMEOUT(began, 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!form->printerObject().printing(), 60000);
        QVERIFY(f.dialogs().errors().isEmpty());
        QVERIFY(!QFile::exists(path));
        QVERIFY(form->PdfButton->isEnabled());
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
