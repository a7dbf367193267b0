/*
 * Runs the print window's jobs into a PDF file and reads the pages back to compare words,
 * positions and colour with the editor's text. The fixture's dialogs are given their answer before
 * a button is pressed; the press starts a job that goes on in the event loop, and the test waits
 * until the window is no longer printing. Expected pages come from layoutPages with the printer's
 * own font metrics, so these tests check that a job follows the layout, not the layout's
 * arithmetic. Several tests act from the progressed signal, that is, in the middle of a running
 * job.
 */
#include "MainFormFixture.h"
#include "PdfText.h"
#include "tools/PageLayout.h"
#include "tools/TPrintForm.h"

#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

namespace {

// Sends jobs to job.pdf in the fixture's folder, on A4. Word wrap is off, so that one line of the
// document is one printed line, which expectedPages relies on.
class PrintFixture : public MainFormFixture
{
public:
    PrintFixture() : pdf(folder() + QStringLiteral("job.pdf"))
    {
        window().setTarget(TPrintForm::Target::PdfFile, pdf);
        window().printer().setPageSize(QPageSize(QPageSize::A4));
        text().setWordWrap(false);
    }
    TPrintForm& window() { return *form().PrintForm; }
    void setFontSize(int points)
    {
        QFont font = text().font();
        font.setPointSize(points);
        text().setFont(font);
    }
    // Confirms the print dialog, presses "印刷" and waits for the job to end.
    void print()
    {
        // The answer has to be set before the click, because the click is what opens the dialog.
        dialogs().answerAccept(true);
        window().SpeedButton1->click();
        waitForJob();
    }
    void waitForJob() { QTRY_VERIFY_WITH_TIMEOUT(!window().printing(), 60000); }
    // Lines L001, L002 ... big enough for a few to a page.
    QStringList fillPages(int lineCount)
    {
        // The font has to be set before expectedPages is called, as that measures with the
        // editor's current font. The numbers are padded to three digits, so each line is a single
        // word of its own that can be found again in the PDF.
        setFontSize(40);
        QStringList lines;
        for (int i = 1; i <= lineCount; ++i)
            lines << QStringLiteral("L%1").arg(i, 3, 10, QChar(u'0'));
        text().setText(lines.join(QStringLiteral("\r\n")));
        return lines;
    }
    // The lines each page should hold.
    QList<QStringList> expectedPages(const QStringList& lines)
    {
        QPrinter& p = window().printer();
        // Measured for the printer, not the screen: the line height must be in the same device
        // pixels as the page size given to the layout.
        const int lineHeight = QFontMetrics(text().font(), &p).height();
        const auto placed = layoutPages(std::vector<int>(lines.size(), lineHeight),
                                        PageGeometry{p.width(), p.height()});
        // Takes the page count from the last placed line, so the list must hold at least one line.
        QList<QStringList> pages(placed.back().page + 1);
        for (qsizetype i = 0; i < lines.size(); ++i)
            pages[placed[i].page] << lines[i];
        return pages;
    }
    double toPoints(double devicePixels)
    {
        // A point is 1/72 inch: at 300 dots per inch, 150 device pixels are 36 points.
        return devicePixels * 72.0 / window().printer().resolution();
    }

    const QString pdf;
};

} // namespace

class TestPrintForm : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void windowAndPosition();
    void printsPagesAsLaidOut();
    void printsText_data();
    void printsText();
    void tabsStopAsInTheEditor();
    void emptyDocumentPrintsOneEmptyPage();
    void wrappedLinesPrintAsShown();
    void printsInTheEditorsColour();
    void documentChangedWhilePrinting();
    void abortStopsQuietlyWithNothingSent();
    void jobLetsTheProgramRun();
    void printDialogAndPageRange();
    void refusals_data();
    void refusals();
    void cancelledDialogPrintsNothing();
};

void TestPrintForm::windowAndPosition()
{
    MainFormFixture f;
    TPrintForm& w = *f.form().PrintForm;
    QCOMPARE(w.windowTitle(), QStringLiteral("Korvan Print"));
    QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(w.size(), QSize(122, 84));
    QCOMPARE(w.SpeedButton2->text(), QStringLiteral("プリンタの設定"));
    QCOMPARE(w.SpeedButton1->text(), QStringLiteral("印刷"));
    QCOMPARE(w.SpeedButton3->text(), QStringLiteral("中止"));
    QVERIFY(!w.isVisible());
    QCOMPARE(w.pos(), QPoint(83, 258)); // never shown: where the design put it

    // Showing the window reads its place from the state, and hiding it writes the place back. The
    // state holds top and left, while QPoint takes left first.
    f.form().State.PrintFormTop = 140;
    f.form().State.PrintFormLeft = 310;
    f.form().Print->trigger();
    QVERIFY(w.isVisible());
    QCOMPARE(w.pos(), QPoint(310, 140));

    w.move(400, 90);
    w.hide();
    QCOMPARE(f.form().State.PrintFormTop, 90);
    QCOMPARE(f.form().State.PrintFormLeft, 400);
    f.form().Print->trigger();
    QCOMPARE(w.pos(), QPoint(400, 90));
    // The state still says (400, 90) here, so a second trigger that applied it again would pull
    // the window back from where the user moved it.
    w.move(420, 95);
    f.form().Print->trigger(); // already visible: stays where it is
    QCOMPARE(w.pos(), QPoint(420, 95));
    QVERIFY(f.dialogs().errors().isEmpty());
}

void TestPrintForm::printsPagesAsLaidOut()
{
    PrintFixture f;
    const QStringList lines = f.fillPages(40);
    f.print();
    QVERIFY(f.dialogs().errors().isEmpty());

    QPrinter& printer = f.window().printer();
    const PageGeometry geometry{printer.width(), printer.height()};
    const int lineHeight = QFontMetrics(f.text().font(), &printer).height();
    const QList<QStringList> expected = f.expectedPages(lines);
    // With three pages or more there is at least one that is neither first nor last.
    QVERIFY(expected.size() >= 3);

    QCOMPARE(pdfPageCount(f.pdf), expected.size());
    const QList<PdfPage> pages = readPdf(f.pdf);
    QCOMPARE(pages.size(), expected.size());
    // Word boxes are measured in points from the paper's corner, while the layout counts from the
    // printable area. The area's own offset therefore has to be added to the margins before the
    // two can be compared.
    const QRectF area = printer.pageRect(QPrinter::Point);
    // From one line's top to the next is the line height plus the gap, the same step the layout
    // takes.
    const double pitch = f.toPoints(lineHeight + PageGeometry::LineGap);
    for (qsizetype p = 0; p < pages.size(); ++p) {
        QCOMPARE(texts(pages[p]), expected[p]);
        // Same left margin and the same first-line position on every page.
        QVERIFY(qAbs(pages[p][0].box.left() - area.left() - f.toPoints(geometry.left())) < 3.0);
        QVERIFY(qAbs(pages[p][0].box.top() - pages[0][0].box.top()) < 0.5);
        for (qsizetype i = 1; i < pages[p].size(); ++i)
            QVERIFY(qAbs(pages[p][i].box.top() - pages[p][i - 1].box.top() - pitch) < 0.5);
    }
    // The first line's glyphs sit within one line below the top margin.
    const double topMargin = area.top() + f.toPoints(geometry.top());
    QVERIFY(pages[0][0].box.top() >= topMargin - 1.0);
    QVERIFY(pages[0][0].box.bottom() <= topMargin + f.toPoints(lineHeight) + 1.0);
}

void TestPrintForm::printsText_data()
{
    // The words are what the PDF reader finds, split at blanks: an empty line gives no word and a
    // tab only separates two. How far a tab or an empty line moves the text is therefore not seen
    // by these rows.
    QTest::addColumn<QString>("document");
    QTest::addColumn<QStringList>("words");

    QTest::newRow("ascii") << "Hello" << QStringList{"Hello"};
    QTest::newRow("japanese") << "日本語の文章\r\n二行目" << QStringList{"日本語の文章", "二行目"};
    QTest::newRow("half-width kana") << "ｶﾀｶﾅ" << QStringList{"ｶﾀｶﾅ"};
    QTest::newRow("empty lines between") << "A\r\n\r\n\r\nB" << QStringList{"A", "B"};
    QTest::newRow("tab between") << "前\t後" << QStringList{"前", "後"};
}

void TestPrintForm::printsText()
{
    QFETCH(QString, document);
    QFETCH(QStringList, words);
    PrintFixture f;
    f.text().setText(document);
    f.print();
    QVERIFY(f.dialogs().errors().isEmpty());
    const QList<PdfPage> pages = readPdf(f.pdf);
    QCOMPARE(pages.size(), 1);
    QCOMPARE(texts(pages[0]), words);
}

void TestPrintForm::tabsStopAsInTheEditor()
{
    PrintFixture f;
    f.text().setText(QStringLiteral("a\tb\r\n\tc\r\nlong enough text\td"));
    f.print();
    const PdfPage page = readPdf(f.pdf).value(0);
    QCOMPARE(texts(page), (QStringList{"a", "b", "c", "long", "enough", "text", "d"}));
    QPrinter& printer = f.window().printer();
    // The editor's tab distance is in screen pixels. It is scaled to the printer's resolution
    // first and only then turned into points, so the stops keep their physical width on paper.
    const double stop =
        f.toPoints(f.text().tabStopDistance() * printer.logicalDpiX() / f.text().logicalDpiX());
    // The "a" stands at the left margin and serves as the origin for all three lines, since "c"
    // and "d" are on lines that start with a tab or with other text.
    const double left = page[0].box.left();
    QVERIFY(stop > 5);
    QVERIFY(qAbs(page[1].box.left() - left - stop) < 1.0);
    QVERIFY(qAbs(page[2].box.left() - left - stop) < 1.0);
    // Past the first stop: the next one.
    const double d = page[6].box.left() - left;
    QVERIFY(page[5].box.right() - left > stop);
    // The tab goes to the first stop at or after the end of "text". With stops 40 points apart and
    // the text ending at 95, that is ceil(95 / 40) = 3 stops, or 120 points.
    QVERIFY(qAbs(d - stop * std::ceil((page[5].box.right() - left) / stop)) < 1.0);
}

void TestPrintForm::emptyDocumentPrintsOneEmptyPage()
{
    PrintFixture f;
    f.print();
    QVERIFY(f.dialogs().errors().isEmpty());
    // The count is checked on its own because value(0) gives an empty page also when there is
    // none, and the check on the words would then pass without a page.
    QCOMPARE(pdfPageCount(f.pdf), 1);
    QVERIFY(texts(readPdf(f.pdf).value(0)).isEmpty());
}

void TestPrintForm::wrappedLinesPrintAsShown()
{
    PrintFixture f;
    f.form().resize(300, 400);
    f.form().show();
    f.text().setWordWrap(true);
    QStringList words;
    for (int i = 0; i < 60; ++i)
        words << QStringLiteral("w%1").arg(i);
    f.text().setText(words.join(u' '));
    // Where the lines break depends on the width the editor has on screen, so the display lines
    // are read only once the window is exposed.
    QVERIFY(QTest::qWaitForWindowExposed(&f.form()));
    QStringList shown = f.text().lines();
    QVERIFY(shown.size() > 1);
    f.print();
    QVERIFY(f.dialogs().errors().isEmpty());

    // One printed line per display line: the pitch between the words that start them.
    const PdfPage page = readPdf(f.pdf).value(0);
    QCOMPARE(texts(page), words);
    QStringList printedLines;
    // No word has its top at -1, so the first one always opens a line and last() is never called
    // on an empty list.
    double lastTop = -1;
    for (const PdfWord& w : page) {
        if (qAbs(w.box.top() - lastTop) > 0.5)
            printedLines << w.text;
        else
            printedLines.last() += u' ' + w.text;
        lastTop = w.box.top();
    }
    // A display line can keep the blank it was broken at, which the words read from the PDF do not
    // have.
    for (QString& s : shown)
        s = s.trimmed();
    QCOMPARE(printedLines, shown);
}

void TestPrintForm::printsInTheEditorsColour()
{
    PrintFixture f;
    f.setFontSize(48);
    QPalette p = f.text().palette();
    p.setColor(QPalette::Text, QColor(220, 0, 0));
    f.text().setPalette(p);
    // Filled squares leave pixels that are wholly inked even in a coarse picture: 48 points at 20
    // dots per inch are about 13 pixels.
    f.text().setText(QStringLiteral("■■■■"));
    f.print();
    QVERIFY(f.dialogs().errors().isEmpty());

    const QString png = f.folder() + QStringLiteral("page");
    runTool(QStringLiteral("pdftoppm"),
            {QStringLiteral("-r"), QStringLiteral("20"), QStringLiteral("-png"),
             QStringLiteral("-singlefile"), f.pdf, png});
    const QImage image(png + QStringLiteral(".png"));
    QVERIFY(!image.isNull());
    bool red = false, dark = false;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // Pixels at the edge of a square are a blend of (220, 0, 0) and white paper, so their
            // red stays at 220 or more and they cannot count as dark. A dark pixel would mean text
            // drawn in some other colour.
            red = red || (c.red() > 150 && c.green() < 90 && c.blue() < 90);
            dark = dark || (c.red() < 90 && c.green() < 90 && c.blue() < 90);
        }
    QVERIFY(red);
    QVERIFY(!dark);
}

void TestPrintForm::documentChangedWhilePrinting()
{
    PrintFixture f;
    f.text().setText(QStringLiteral("before"));
    // The timer cannot fire before the event loop runs, which is inside print(). The added line is
    // in the PDF only if the job reads the document as it goes and not from a copy taken earlier.
    QTimer::singleShot(0, [&f] { f.text().addLine(QStringLiteral("added")); });
    f.print();
    QVERIFY(f.dialogs().errors().isEmpty());
    QCOMPARE(texts(readPdf(f.pdf).value(0)), (QStringList{"before", "added"}));
}

// 中止 pressed while the second page is being rendered.
void TestPrintForm::abortStopsQuietlyWithNothingSent()
{
    PrintFixture f;
    f.fillPages(60);
    QList<int> pagesSeen;
    // The click comes from within the job's own signal, so the job has to notice the abort when
    // the handler returns. No third page may be announced after it.
    QObject::connect(&f.window().printerObject(), &Printer::progressed, [&](int page, int) {
        pagesSeen << page;
        if (page == 2)
            f.window().SpeedButton3->click();
    });
    f.print();
    QCOMPARE(pagesSeen, (QList<int>{1, 2}));
    QVERIFY(f.dialogs().errors().isEmpty());
    QVERIFY(!QFile::exists(f.pdf));
    // Nor is any spool file left beside it.
    QCOMPARE(
        QDir(f.folder()).entryList({QStringLiteral(".korvan-print-*")}, QDir::Files | QDir::Hidden),
        QStringList{});
    QVERIFY(!f.window().ProgressLabel->isVisible());

    // The handler that aborts is still connected. Two lines make a single page, so page 2 is not
    // announced and this job is left to finish.
    f.text().setText(QStringLiteral("one\r\ntwo"));
    f.print(); // the next job runs normally
    QCOMPARE(texts(readPdf(f.pdf).value(0)), (QStringList{"one", "two"}));
}

// The window shows the page being rendered; the program goes on meanwhile, and what is added to
// the document before the job reaches it is printed.
void TestPrintForm::jobLetsTheProgramRun()
{
    PrintFixture f;
    f.window().show();
    // Four full pages, so that one more line begins a fifth.
    const qsizetype perPage = f.expectedPages(f.fillPages(60)).value(0).size();
    // The first fillPages only serves to measure how many lines a page takes; this one replaces
    // the text with exactly four times as many.
    QStringList lines = f.fillPages(int(perPage * 4));
    const int pages = f.expectedPages(lines).size();
    QStringList shown;
    int ticks = 0;
    QTimer timer;
    // Started with an interval of 0 at page 1, the timer fires whenever the event loop gets a
    // turn, so any tick shows that the job gives way between its steps.
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    QObject::connect(&f.window().printerObject(), &Printer::progressed, [&](int page, int) {
        // Read while the page is being announced: the label must already name that page by the
        // time this handler runs.
        shown << f.window().ProgressLabel->text();
        if (page == 1) {
            f.text().addLine(QStringLiteral("added"));
            timer.start(0);
        }
    });
    f.dialogs().answerAccept(true);
    f.window().SpeedButton1->click();
    // The click returns with the job still running; the rest is done once waitForJob lets events
    // through.
    QVERIFY(f.window().printing());
    QVERIFY(f.window().ProgressLabel->isVisible());
    f.waitForJob();
    QVERIFY(f.dialogs().errors().isEmpty());
    QVERIFY(ticks > 0);
    QVERIFY(!f.window().ProgressLabel->isVisible());
    // Showing the progress label and hiding it again must leave the window at its designed size.
    QCOMPARE(f.window().size(), QSize(122, 84));

    // The count follows the line added after the first page was announced.
    lines << QStringLiteral("added");
    const int pagesAfter = pages + 1;
    QCOMPARE(f.expectedPages(lines).size(), pagesAfter);
    QCOMPARE(shown.size(), pagesAfter);
    QCOMPARE(shown.first(), QStringLiteral("1 / %1 ページ").arg(pages));
    // The one argument fills both places, giving "5 / 5 ページ" where the first text had a total of
    // 4.
    QCOMPARE(shown.last(), QStringLiteral("%1 / %1 ページ").arg(pagesAfter));
    const QList<PdfPage> printed = readPdf(f.pdf);
    QCOMPARE(printed.size(), pagesAfter);
    QCOMPARE(texts(printed.last()).last(), QStringLiteral("added"));
}

// The dialog as the window opens it, and the page range it chose.
void TestPrintForm::printDialogAndPageRange()
{
    PrintFixture f;
    const QStringList lines = f.fillPages(60);
    const QList<QStringList> pages = f.expectedPages(lines);
    QVERIFY(pages.size() >= 4);
    // Stands for the user's choice in the dialog. The range counts pages from 1 while
    // expectedPages counts from 0, so pages 2 to 3 are entries 1 and 2 below.
    f.dialogs().answerPrinter([](QPrinter& p) {
        p.setPrintRange(QPrinter::PageRange);
        p.setFromTo(2, 3);
    });
    f.window().SpeedButton1->click();
    f.waitForJob();
    QVERIFY(f.dialogs().errors().isEmpty());
    const Dialogs::PrintRequest asked = f.dialogs().requests().value(0).print;
    QVERIFY(asked.pageRange);
    QVERIFY(asked.selection);
    QVERIFY(!asked.printToFile);
    // The dialog is offered one page at first, although the document has at least four; the range
    // chosen in it may go beyond that.
    QCOMPARE(asked.maxPage, 1);
    QCOMPARE(asked.toPage, 1);
    QCOMPARE(readPdf(f.pdf).size(), 2);
    QCOMPARE(texts(readPdf(f.pdf).value(0)), pages[1]);
    QCOMPARE(texts(readPdf(f.pdf).value(1)), pages[2]);
    // The dialog opens the next time on the range chosen.
    f.print();
    QCOMPARE(f.dialogs().requests().value(1).print.fromPage, 2);
    QCOMPARE(f.dialogs().requests().value(1).print.toPage, 3);
}

void TestPrintForm::refusals_data()
{
    QTest::addColumn<bool>("installed");
    QTest::addColumn<bool>("duringJob");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("error");
    // The kinds of dialog opened, in order. Without a printer the refusal comes before any other
    // dialog; during a job the list starts with the "print" of the job itself, and the second
    // dialog is opened before the error.
    QTest::addColumn<QStringList>("asked");

    const QString none = QStringLiteral("デフォルト プリンタが存在しません");
    const QString busy = QStringLiteral("印刷中");
    QTest::newRow("setup without printer")
        << false << false << "SpeedButton2" << none << QStringList{"error"};
    QTest::newRow("print without printer")
        << false << false << "SpeedButton1" << none << QStringList{"error"};
    QTest::newRow("abort without a job")
        << true << false << "SpeedButton3"
        << "プリンタに印刷できる状態ではありません" << QStringList{"error"};
    // The dialog opens; confirming it is refused.
    QTest::newRow("print during a job")
        << true << true << "SpeedButton1" << busy << QStringList{"print", "print", "error"};
    QTest::newRow("setup during a job")
        << true << true << "SpeedButton2" << busy << QStringList{"print", "printerSetup", "error"};
}

void TestPrintForm::refusals()
{
    QFETCH(bool, installed);
    QFETCH(bool, duringJob);
    QFETCH(QString, button);
    QFETCH(QString, error);
    QFETCH(QStringList, asked);
    PrintFixture f;
    if (!installed)
        f.window().setTarget(TPrintForm::Target::NoPrinter);
    // The buttons are found by object name, which lets the table name them as text.
    auto* pressed = f.window().findChild<QToolButton*>(button);
    QVERIFY(pressed);
    const QStringList lines = f.fillPages(30);

    if (duringJob) {
        // The second press has to fall inside the running job, so it is made as page 2 is
        // announced. Were there no second page, no error would be recorded and the comparison
        // below would fail.
        QObject::connect(&f.window().printerObject(), &Printer::progressed,
                         [&f, pressed](int page, int) {
                             if (page == 2) {
                                 // A choice that must not reach the printer.
                                 f.dialogs().answerPrinter([](QPrinter& p) { p.setCopyCount(7); });
                                 pressed->click();
                             }
                         });
        f.print();
    } else {
        pressed->click();
    }
    QCOMPARE(f.dialogs().errors(), QStringList{error});
    QStringList kinds;
    for (const auto& request : f.dialogs().requests())
        kinds << request.kind;
    QCOMPARE(kinds, asked);
    QVERIFY(!f.dialogs().overrun());
    // The refused dialog asked for 7 copies; the printer in use by the job must still have 1.
    QCOMPARE(f.window().printer().copyCount(), 1);
    // A running job went on to the end, alone.
    if (duringJob)
        QCOMPARE(readPdf(f.pdf).size(), f.expectedPages(lines).size());
    else
        QVERIFY(!QFile::exists(f.pdf));
}

void TestPrintForm::cancelledDialogPrintsNothing()
{
    PrintFixture f;
    f.text().setText(QStringLiteral("text"));
    f.dialogs().answerAccept(false);
    f.window().SpeedButton1->click();
    // A confirmed dialog leaves the window printing as soon as the click returns, so this shows at
    // once that no job was begun, without waiting for one.
    QVERIFY(!f.window().printing());
    QVERIFY(f.dialogs().errors().isEmpty());
    QVERIFY(!QFile::exists(f.pdf));
}

QTEST_MAIN(TestPrintForm)
#include "tst_printform.moc"
