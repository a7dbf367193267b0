// The manuscript window on a real main window: where it opens, paging, following edits, PDF.
#include "MainFormFixture.h"
#include "NeededTool.h"
#include "PdfText.h"
#include "tools/ManuscriptPages.h"
#include "tools/TManuscriptForm.h"
#include "tools/ManuscriptView.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QWheelEvent>

namespace {

// count lines of 30 kanji: each takes two columns, so ten lines fill a sheet.
QString lines(int count)
{
    // The separator stands between lines only, with none after the last. A line with its CR LF is
    // 32 characters, so line n starts at n * 32, which the tests rely on when they place the
    // caret.
    QStringList all;
    for (int i = 0; i < count; ++i)
        all << QString(30, QChar(u'字'));
    return all.join(QStringLiteral("\r\n"));
}

// Reads the sheet count out of the command line's output. Text without the expected phrase gives
// -1, which no expected count equals, so a missing message fails the comparison instead of passing
// for zero sheets.
int sheetsShown(const QString& output)
{
    static const QRegularExpression sheets(QStringLiteral("原稿用紙 (\\d+) 枚"));
    const auto m = sheets.match(output);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Sends one vertical wheel turn to the middle of the widget. The delta is an angle in Qt's eighths
// of a degree, 120 to an ordinary notch. sendEvent delivers it before returning, so the page can
// be checked on the next line.
void sendWheel(QWidget* widget, int delta)
{
    const QPointF at = QRectF(widget->rect()).center();
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

// Each test builds its own MainFormFixture, so no text, caret or window carries over from one to
// the next. The text and caret are set before the window is opened, since the page it opens on
// comes from them.
class TestManuscriptForm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void opensOnTheCaretsPage_data()
    {
        QTest::addColumn<bool>("fromMenu");
        QTest::addColumn<int>("caretLine");
        QTest::addColumn<int>("page");
        QTest::newRow("command, first line") << false << 0 << 0;
        QTest::newRow("command, line 55") << false << 55 << 5;
        QTest::newRow("menu, last line") << true << 99 << 9;
    }

    void opensOnTheCaretsPage()
    {
        QFETCH(bool, fromMenu);
        QFETCH(int, caretLine);
        QFETCH(int, page);
        MainFormFixture f;
        f.text().setText(lines(100));
        f.text().setCaret(qsizetype(caretLine) * 32 + 3);
        if (fromMenu)
            f.form().Genko->trigger();
        else
            f.runCommand(QStringLiteral("genko>>"));
        TManuscriptForm* form = f.form().ManuscriptForm;
        QVERIFY(form && form->isVisible());
        // The sheet count is expected in the command output by either route, menu or command.
        QCOMPARE(sheetsShown(f.command().text()), 10);
        QCOMPARE(form->pageCount(), 10);
        QCOMPARE(form->page(), page);
        // The number box counts from 1 while page() counts from 0.
        QCOMPARE(form->PageBox->value(), page + 1);
        QCOMPARE(form->PageCountLabel->text(), QStringLiteral("/ 10"));
        QVERIFY(f.dialogs().errors().isEmpty());
    }

    void pagesWithKeysWheelAndNumber()
    {
        MainFormFixture f;
        f.text().setText(lines(100));
        f.text().setCaret(0);
        f.runCommand(QStringLiteral("genko>>"));
        TManuscriptForm* form = f.form().ManuscriptForm;
        QVERIFY(form);
        QWidget* view = form->PageView;
        QTest::keyClick(view, Qt::Key_PageDown);
        QCOMPARE(form->page(), 1);
        // Down to page 2 and back to 1, so both keys are seen to move by one sheet.
        QTest::keyClick(view, Qt::Key_PageDown);
        QTest::keyClick(view, Qt::Key_PageUp);
        QCOMPARE(form->page(), 1);
        sendWheel(view, -120); // towards the user: onwards
        QCOMPARE(form->page(), 2);
        // Half a notch must not turn the sheet by itself; the second half completes 120 and goes
        // back one. The two steps have to add up between events.
        sendWheel(view, 60);
        QCOMPARE(form->page(), 2);
        sendWheel(view, 60);
        QCOMPARE(form->page(), 1);
        QTest::keyClick(view, Qt::Key_End);
        QCOMPARE(form->page(), 9);
        // Page Down on the last sheet stays there and doesn't wrap round to the first.
        QTest::keyClick(view, Qt::Key_PageDown);
        QCOMPARE(form->page(), 9);
        form->PageBox->setValue(4);
        QCOMPARE(form->page(), 3);
        QTest::keyClick(view, Qt::Key_Home);
        QCOMPARE(form->page(), 0);
        QCOMPARE(form->PageBox->value(), 1);
    }

    // Edits reach the open window a moment later; the sheet shown stays where it can.
    void followsEdits()
    {
        MainFormFixture f;
        f.text().setText(lines(100));
        f.text().setCaret(qsizetype(45) * 32);
        f.runCommand(QStringLiteral("genko>>"));
        TManuscriptForm* form = f.form().ManuscriptForm;
        QVERIFY(form);
        QCOMPARE(form->page(), 4);
        // With the caret at the very end the replacement is appended: 150 lines make 300 columns,
        // or 15 sheets. The page is still expected to be 4, so an open window keeps its sheet and
        // doesn't go after the caret.
        f.text().setCaret(f.text().length());
        f.text().replaceSelection(QStringLiteral("\r\n") + lines(50));
        QTRY_COMPARE_WITH_TIMEOUT(form->pageCount(), 15, 10000);
        QCOMPARE(form->page(), 4);
        QCOMPARE(form->PageCountLabel->text(), QStringLiteral("/ 15"));
        // Ten lines fill a single sheet, so page 4 no longer exists and the window has to fall
        // back to page 0.
        f.text().setText(lines(10));
        QTRY_COMPARE_WITH_TIMEOUT(form->pageCount(), 1, 10000);
        QCOMPARE(form->page(), 0);
    }

    // The PDF has one page per sheet count_chars counts, on a text with notation.
    void pdfHasTheSheets_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("sheets");
        // Without its notation this is 8 characters, one column. The 45 lines then take 20 + 20 +
        // 5 columns, three sheets; counting the readings or the dot notes would change that.
        const QString ruby = QStringLiteral("｜漢字《かんじ》と東京《とうきょう》の話。");
        QTest::newRow("ruby and dots")
            << (QStringList(45, ruby + QStringLiteral("［＃「話」に傍点］")).join(u'\n')) << 3;
        // Five lines take 10 columns, and each break leaves the rest of its sheet empty: 1 + 1
        // sheets, then 24 columns on two more. The second break follows text on the same line, the
        // first has a line to itself.
        QTest::newRow("page breaks") << (lines(5) + QStringLiteral("\n［＃改ページ］\n") + lines(5)
                                         + QStringLiteral("［＃改ページ］") + lines(12))
                                     << 4;
        QTest::newRow("digits and Latin")
            << QStringList(25, QStringLiteral("2026年にKorvanで書いた。")).join(u'\n') << 2;
    }

    void pdfHasTheSheets()
    {
        QFETCH(QString, text);
        QFETCH(int, sheets);
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            SKIP_WITHOUT("pdfinfo is not installed (poppler-utils)");
        MainFormFixture f;
        f.text().setText(text);
        f.runCommand(QStringLiteral("count_chars>>"));
        const int counted = sheetsShown(f.command().text());
        QCOMPARE(counted, sheets);
        f.runCommand(QStringLiteral("genko>>"));
        TManuscriptForm* form = f.form().ManuscriptForm;
        QVERIFY(form);
        QCOMPARE(form->pageCount(), sheets);

        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("sheets.pdf"));
        // A file already under that name makes the save a replacement. It is closed before the
        // export so that its bytes are written out and no handle is held on it.
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        old.close();
        // The answer has to be in place before the click, which is what brings up the file dialog.
        f.dialogs().answerFile(path);
        form->PdfButton->click();
        QTRY_VERIFY_WITH_TIMEOUT(!form->printerObject().printing(), 60000);
        QVERIFY(f.dialogs().errors().isEmpty());
        QCOMPARE(pdfPageCount(path), sheets);
        // The standard sheet's own paper: JIS B4, landscape.
        const QString info = runTool(QStringLiteral("pdfinfo"), {path});
        QVERIFY2(info.contains(QStringLiteral("1032 x 729")), qPrintable(info));
        // Only the finished file took the name: nothing else is left in the folder.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("sheets.pdf")});
    }

    // Each format chosen in the window: its sheets, and the paper "PDF に保存" takes for it;
    // count_chars>> goes on counting 20 x 20 sheets. A file's name shows without .txt.
    void formats_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("sheets");
        QTest::addColumn<QString>("paper"); // pdfinfo's page size, in points
        // 100 lines of 30 kanji: two columns each in 20 cells, one in 40 or 42.
        QTest::newRow("20 x 20") << 0 << u"20 × 20"_qs << 10 << u"1032 x 729"_qs;
        // In 20 x 10 a sheet has ten columns, so 200 columns take 20 sheets. In the last two
        // formats each line is one column: 100 / 30 rounds up to 4 sheets and 100 / 34 to 3.
        QTest::newRow("20 x 10") << 1 << u"20 × 10"_qs << 20 << u"516 x 729"_qs;
        QTest::newRow("40 x 30") << 2 << u"40 × 30（罫なし）"_qs << 4 << u"842 x 595"_qs;
        QTest::newRow("42 x 34") << 3 << u"42 × 34（罫なし）"_qs << 3 << u"842 x 595"_qs;
    }

    void formats()
    {
        QFETCH(int, format);
        QFETCH(QString, caption);
        QFETCH(int, sheets);
        QFETCH(QString, paper);
        MainFormFixture f;
        QTemporaryDir out;
        // Only the name is set and no such file is written; the title checked below is taken from
        // it.
        f.form().Core.FileName = out.filePath(QStringLiteral("作品.txt"));
        f.text().setText(lines(100));
        f.text().setCaret(0);
        f.runCommand(QStringLiteral("genko>>"));
        TManuscriptForm* form = f.form().ManuscriptForm;
        QVERIFY(form);
        QCOMPARE(form->FormatBox->itemText(format), caption);
        form->FormatBox->setCurrentIndex(format);
        // The format is awaited before complete(), because the pages laid out for the previous
        // format may be complete already and would satisfy that check too early.
        QTRY_COMPARE_WITH_TIMEOUT(form->pages()->format(), ManuscriptFormat::offered()[format],
                                  10000);
        QTRY_VERIFY_WITH_TIMEOUT(form->pages()->complete(), 10000);
        QCOMPARE(form->pageCount(), sheets);
        QCOMPARE(form->pages()->title(), QStringLiteral("作品"));
        f.runCommand(QStringLiteral("count_chars>>"));
        QCOMPARE(sheetsShown(f.command().text()), 10);

        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            SKIP_WITHOUT("pdfinfo is not installed (poppler-utils)");
        const QString path = out.filePath(QStringLiteral("sheets.pdf"));
        // Kept to compare after the export, which uses the format's paper and must not leave it in
        // the print settings.
        const QPageLayout printPaper = form->printerObject().settings().pageLayout();
        f.dialogs().answerFile(path);
        form->PdfButton->click();
        QTRY_VERIFY_WITH_TIMEOUT(!form->printerObject().printing(), 60000);
        QVERIFY(f.dialogs().errors().isEmpty());
        QCOMPARE(pdfPageCount(path), sheets);
        const QString info = runTool(QStringLiteral("pdfinfo"), {path});
        QVERIFY2(info.contains(paper), qPrintable(info));
        // The print's paper is left as it was.
        QVERIFY(form->printerObject().settings().pageLayout().isEquivalentTo(printPaper));
    }

    void abortedPdfLeavesTheOldFile()
    {
        MainFormFixture f;
        // Twenty sheets, so that many are still to come when the export is stopped at the second.
        f.text().setText(lines(200));
        f.runCommand(QStringLiteral("genko>>"));
        TManuscriptForm* form = f.form().ManuscriptForm;
        QVERIFY(form);
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("sheets.pdf"));
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        old.close();
        int lastPage = 0;
        // The abort is pressed from within the progress signal, at a known page and not after some
        // delay. As lastPage records each report, its final value of 2 shows that no further page
        // was begun.
        connect(&form->printerObject(), &Printer::progressed, this, [&](int page, int) {
            lastPage = page;
            if (page == 2)
                form->AbortButton->click();
        });
        // The file dialog is the manuscript window's, not the main window's.
        QWidget* askedOver = nullptr;
        // The parent is read while the dialog is waiting, since it is expected to be the main
        // window again once the click returns.
        f.dialogs().whileWaiting([&] { askedOver = f.dialogs().parentWidget(); });
        f.dialogs().answerFile(path);
        form->PdfButton->click();
        QCOMPARE(askedOver, form);
        QCOMPARE(f.dialogs().parentWidget(), &f.form());
        QTRY_VERIFY_WITH_TIMEOUT(!form->printerObject().printing(), 60000);
        QCOMPARE(lastPage, 2);
        QVERIFY(f.dialogs().errors().isEmpty());
        QFile kept(path);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), QByteArray("old"));
        // Hidden files are listed as well, so a partly written file with a dot name would show up
        // here.
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("sheets.pdf")});
    }
};

QTEST_MAIN(TestManuscriptForm)
#include "tst_manuscript_form.moc"
