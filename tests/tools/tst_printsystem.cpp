// The print window printing through a real print system: a private CUPS scheduler whose queues
// write the PDF they would send to a printer into files.
#include "CupsServer.h"
#include "MainFormFixture.h"
#include "NeededTool.h"
#include "PdfText.h"
#include "tools/PageLayout.h"
#include "tools/TPrintForm.h"

#include "platform/QtDialogs.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace {

// The two queue names double as the base names of their output files. The first is made the
// default printer, so a test that expects output in the second has to choose it explicitly.
const QString Queue = QStringLiteral("korvan");
const QString OtherQueue = QStringLiteral("other");

// Where the page range typed as "pages" in the print dialog goes: to the print system.
void setPrintSystemPageRanges(QPrinter& printer, const QString& ranges)
{
    // The property value is a flat list, option name followed by its value. The printer's own
    // print range is left untouched, so the selection of pages depends on the print system alone.
    printer.printEngine()->setProperty(QPrintEngine::PrintEnginePropertyKey(0xfe00),
                                       QStringList{QStringLiteral("page-ranges"), ranges});
}

// Runs inspect on the real print dialog once it is open, then closes it with accept or not.
void whenDialogOpens(const std::function<void(QPrintDialog&)>& inspect, bool accept)
{
    // Call this before opening the dialog: a modal dialog blocks its caller, and the timer then
    // fires inside the dialog's own event loop. What inspect refers to must live until that call
    // returns.
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, inspect, accept] {
        // The cast gives null while no modal widget is up or while it is of another type, so the
        // timer simply tries again 10 ms later.
        auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        // Stopped before inspect runs, because inspect may open a further modal dialog. Its event
        // loop would otherwise fire this timer again and inspect a second time. Deletion is
        // deferred since the timer is still emitting.
        poll->stop();
        poll->deleteLater();
        inspect(*dialog);
        accept ? dialog->accept() : dialog->reject();
    });
    poll->start();
}

// A null box gives an empty list, so a combo box that was not found fails the caller's comparison
// instead of crashing.
QStringList items(const QComboBox* box)
{
    QStringList result;
    for (int i = 0; box && i < box->count(); ++i)
        result << box->itemText(i);
    return result;
}

} // namespace

class TestPrintSystem : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void printsThroughTheQueue();
    void printSystemApplies_data();
    void printSystemApplies();
    void abortLeavesNothingAnywhere();
    void secondPrintIsRefused();
    void setupChoosesThePrinter();
    void refusedJobIsReported();
    void realPrintDialog();
    void realPrinterSetup();
    void realDialogsKeepThePaper_data();
    void realDialogsKeepThePaper();

private:
    // One fixed path per queue. It is given to the queue at setup, read back by the tests and
    // removed before each test.
    QString output(const QString& queue) const
    {
        return m_outputs.filePath(queue + QStringLiteral(".pdf"));
    }
    // A document of count lines, a few to a page, with Japanese text.
    QStringList fill(MainFormFixture& f, int count);
    // The words of each page, pages in document order. Page breaks are computed from the form's
    // printer as it is set at the time of the call, so a test that changes printers calls this
    // after the change.
    QList<QStringList> expectedPages(MainFormFixture& f, const QStringList& lines);
    void print(MainFormFixture& f);
    void waitForJob(MainFormFixture& f);
    QStringList spoolFiles() const;

    // Declared before the server, so both directories are destroyed after it; the queues' output
    // paths lie in the second.
    QTemporaryDir m_temp; // the program's temporary folder while printing
    QTemporaryDir m_outputs;
    CupsServer m_cups;
};

void TestPrintSystem::initTestCase()
{
    const QString missing = CupsServer::missing();
    if (!missing.isEmpty())
        SKIP_WITHOUT(qPrintable(missing));
    QVERIFY(m_temp.isValid() && m_outputs.isValid());
    QVERIFY2(m_cups.start(), qPrintable(m_cups.error()));
    QVERIFY2(m_cups.addFileQueue(Queue, output(Queue)), qPrintable(m_cups.error()));
    QVERIFY2(m_cups.addFileQueue(OtherQueue, output(OtherQueue)), qPrintable(m_cups.error()));
    m_cups.setDefault(Queue);
    // Temporary files created from here on go to m_temp, which is where spoolFiles() looks for
    // leftovers.
    qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
}

void TestPrintSystem::init()
{
    // Wait first, then delete: a job still running from the previous test could write its file
    // again after the removal. A file that does not exist is no error here.
    QVERIFY2(m_cups.waitUntilIdle(), qPrintable(m_cups.error()));
    QFile::remove(output(Queue));
    QFile::remove(output(OtherQueue));
}

QStringList TestPrintSystem::fill(MainFormFixture& f, int count)
{
    QFont font = f.text().font();
    // The large type gives several pages from few lines. Without word wrap each line of text stays
    // one printed line, which expectedPages() relies on.
    font.setPointSize(40);
    f.text().setFont(font);
    f.text().setWordWrap(false);
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("行%1 日本語").arg(i, 3, 10, QChar(u'0'));
    f.text().setText(lines.join(QStringLiteral("\r\n")));
    return lines;
}

// Each line is two words for pdftotext.
QList<QStringList> TestPrintSystem::expectedPages(MainFormFixture& f, const QStringList& lines)
{
    QPrinter& p = f.form().PrintForm->printer();
    // Measured against the printer, so the height is in the same device units as the page width
    // and height passed below.
    const int lineHeight = QFontMetrics(f.text().font(), &p).height();
    const auto placed = layoutPages(std::vector<int>(lines.size(), lineHeight),
                                    PageGeometry{p.width(), p.height()});
    // Page indexes start at 0, so the last line's index plus one is the page count; lines must not
    // be empty. With two lines on page 0 and one on page 1, the result is a list of four words and
    // a list of two.
    QList<QStringList> pages(placed.back().page + 1);
    for (qsizetype i = 0; i < lines.size(); ++i)
        pages[placed[i].page] << lines[i].split(u' ');
    return pages;
}

void TestPrintSystem::waitForJob(MainFormFixture& f)
{
    // The check keeps the event loop running while the form prints. Once the form is done the
    // scheduler may still be working, so the output file is complete only after the second wait.
    QTRY_VERIFY_WITH_TIMEOUT(!f.form().PrintForm->printing(), 60000);
    QVERIFY2(m_cups.waitUntilIdle(), qPrintable(m_cups.error() + m_cups.log()));
}

void TestPrintSystem::print(MainFormFixture& f)
{
    // Accepts without changing the printer. Tests that need other settings for the job use
    // answerPrinter() and click the button themselves.
    f.dialogs().answerAccept(true);
    f.form().PrintForm->SpeedButton1->click();
    waitForJob(f);
}

QStringList TestPrintSystem::spoolFiles() const
{
    // The names begin with a dot, so without the Hidden filter the list would be empty even with
    // files left behind.
    return QDir(m_temp.path())
        .entryList({QStringLiteral(".korvan-print-*")}, QDir::Files | QDir::Hidden);
}

void TestPrintSystem::printsThroughTheQueue()
{
    MainFormFixture f;
    const QStringList lines = fill(f, 40);
    // Jobs are counted relative to this number, since the scheduler is shared by the tests and may
    // already list earlier ones.
    const qsizetype jobsBefore = m_cups.allJobs().size();
    print(f);
    QVERIFY(f.dialogs().errors().isEmpty());
    QCOMPARE(f.form().PrintForm->printer().printerName(), Queue); // the default printer
    QCOMPARE(m_cups.allJobs().size(), jobsBefore + 1);
    const QList<QStringList> expected = expectedPages(f, lines);
    // Guards the test itself: with fewer pages, page breaks and page order would hardly be
    // exercised.
    QVERIFY(expected.size() >= 3);
    QCOMPARE(pageTexts(output(Queue)), expected);
    QVERIFY(spoolFiles().isEmpty());
}

// What the print system does with the options the dialog chose; a PDF file gets none of it.
void TestPrintSystem::printSystemApplies_data()
{
    QTest::addColumn<QString>("choice");
    // Indexes start at 0, while the dialog's page numbers start at 1: the typed list "2-3" is {1,
    // 2} here and the range 2 to 2 is {1}.
    QTest::addColumn<QList<int>>("pages"); // of the document, in the order printed

    QTest::newRow("two copies, collated") << "collated" << QList<int>{0, 1, 2, 0, 1, 2};
    QTest::newRow("two copies, not collated") << "uncollated" << QList<int>{0, 0, 1, 1, 2, 2};
    QTest::newRow("page list typed in the dialog") << "page list" << QList<int>{1, 2};
    QTest::newRow("page range chosen in the dialog") << "page range" << QList<int>{1};
}

void TestPrintSystem::printSystemApplies()
{
    QFETCH(QString, choice);
    QFETCH(QList<int>, pages);
    MainFormFixture f;
    QStringList lines = fill(f, 30);
    const QList<QStringList> document = expectedPages(f, lines);
    // The rows index pages 0 to 2, so the document must have exactly three pages; a change of font
    // or paper that alters this stops the test here.
    QCOMPARE(document.size(), 3);
    f.dialogs().answerPrinter([choice](QPrinter& p) {
        if (choice == u"collated" || choice == u"uncollated") {
            p.setCopyCount(2);
            p.setCollateCopies(choice == u"collated");
        } else if (choice == u"page list") {
            setPrintSystemPageRanges(p, QStringLiteral("2-3"));
        } else {
            // This case goes through the printer object's own range, unlike the page list above,
            // which is handed over as a print system option.
            p.setPrintRange(QPrinter::PageRange);
            p.setFromTo(2, 2);
        }
    });
    f.form().PrintForm->SpeedButton1->click();
    waitForJob(f);
    QVERIFY(f.dialogs().errors().isEmpty());
    QList<QStringList> expected;
    for (int page : pages)
        expected << document[page];
    QCOMPARE(pageTexts(output(Queue)), expected);
}

void TestPrintSystem::abortLeavesNothingAnywhere()
{
    MainFormFixture f;
    // Long enough that page 3 is not the last one when the button is clicked.
    fill(f, 200);
    const QStringList jobsBefore = m_cups.allJobs();
    int lastPage = 0;
    // The click comes from inside the progress signal, while the job is under way. lastPage keeps
    // following the signal, so a page reported after the click would make it differ from 3.
    QObject::connect(&f.form().PrintForm->printerObject(), &Printer::progressed,
                     [&](int page, int) {
                         lastPage = page;
                         if (page == 3)
                             f.form().PrintForm->SpeedButton3->click();
                     });
    print(f);
    QCOMPARE(lastPage, 3);
    QVERIFY(f.dialogs().errors().isEmpty());
    // The whole list is compared, not its length: the aborted job must not have reached the
    // scheduler.
    QCOMPARE(m_cups.allJobs(), jobsBefore);
    QVERIFY(!QFile::exists(output(Queue)));
    QVERIFY(spoolFiles().isEmpty());
}

void TestPrintSystem::secondPrintIsRefused()
{
    MainFormFixture f;
    const QStringList lines = fill(f, 60);
    const qsizetype jobsBefore = m_cups.allJobs().size();
    QObject::connect(&f.form().PrintForm->printerObject(), &Printer::progressed,
                     [&](int page, int) {
                         if (page == 2) {
                             // Three copies act as a marker. If the second click got as far as the
                             // dialog, the copy count checked at the end would be 3 instead of 1.
                             f.dialogs().answerPrinter([](QPrinter& p) { p.setCopyCount(3); });
                             f.form().PrintForm->SpeedButton1->click();
                         }
                     });
    print(f);
    QCOMPARE(f.dialogs().errors(), QStringList{QStringLiteral("印刷中")});
    QCOMPARE(m_cups.allJobs().size(), jobsBefore + 1);
    QCOMPARE(pageTexts(output(Queue)), expectedPages(f, lines));
    QCOMPARE(f.form().PrintForm->printer().copyCount(), 1);
}

void TestPrintSystem::setupChoosesThePrinter()
{
    MainFormFixture f;
    const QStringList lines = fill(f, 3);
    f.dialogs().answerPrinter([](QPrinter& p) { p.setPrinterName(OtherQueue); });
    f.form().PrintForm->SpeedButton2->click();
    QVERIFY(f.dialogs().errors().isEmpty());
    print(f);
    QVERIFY(f.dialogs().errors().isEmpty());
    // Computed after the setup, so the page size is that of the chosen printer.
    QCOMPARE(pageTexts(output(OtherQueue)), expectedPages(f, lines));
    QVERIFY(!QFile::exists(output(Queue)));
}

void TestPrintSystem::refusedJobIsReported()
{
    MainFormFixture f;
    fill(f, 3);
    m_cups.acceptJobs(Queue, false);
    print(f);
    // Switched back before the checks, because a failed check leaves the function at once and the
    // queue would go on refusing jobs in later tests.
    m_cups.acceptJobs(Queue, true);
    const QStringList errors = f.dialogs().errors();
    QCOMPARE(errors.size(), 1);
    // Just the first line of the message is fixed; what follows the line break is not compared.
    QVERIFY2(errors[0].startsWith(QStringLiteral("プリンタに印刷できる状態ではありません\n")),
             qPrintable(errors[0]));
    QVERIFY(!QFile::exists(output(Queue)));
    QVERIFY(spoolFiles().isEmpty());
}

// Offers the printers, the page range preset to page 1 of 1 and the selection; no file.
void TestPrintSystem::realPrintDialog()
{
    QtDialogs dialogs;
    QPrinter printer(QPrinter::HighResolution);
    Dialogs::PrintRequest request{.pageRange = true, .selection = true};
    QStringList printers;
    // The starting values differ from the expected ones, so the test also fails if the dialog is
    // never inspected.
    int toMaximum = 0, toValue = 0;
    bool range = false, selection = false;
    whenDialogOpens(
        [&](QPrintDialog& dialog) {
            printers = items(dialog.findChild<QComboBox*>(QStringLiteral("printers")));
            const auto* to = dialog.findChild<QSpinBox*>(QStringLiteral("to"));
            // -1 stands for a spin box that was not found and cannot equal the expected 1.
            toMaximum = to ? to->maximum() : -1;
            toValue = to ? to->value() : -1;
            const auto* rangeButton = dialog.findChild<QRadioButton*>(QStringLiteral("printRange"));
            // The options are folded away at first: what the dialog offers is what it has not
            // hidden.
            range = rangeButton && !rangeButton->isHidden() && rangeButton->isEnabled();
            const auto* selectionButton =
                dialog.findChild<QRadioButton*>(QStringLiteral("printSelection"));
            selection = selectionButton && !selectionButton->isHidden();
        },
        false);
    QVERIFY(!dialogs.printDialog(printer, request));
    QCOMPARE(printers, (QStringList{Queue, OtherQueue}));
    QCOMPARE(toMaximum, 1);
    QCOMPARE(toValue, 1);
    QVERIFY(range);
    QVERIFY(selection);
}

// Chooses the printer for the jobs to come; no page range.
void TestPrintSystem::realPrinterSetup()
{
    QtDialogs dialogs;
    QPrinter printer(QPrinter::HighResolution);
    QString title, okText;
    // Starts as true, the opposite of what is expected, so the check proves that the dialog was
    // looked at. A missing group box counts as not offered, like a hidden one.
    bool range = true;
    whenDialogOpens(
        [&](QPrintDialog& dialog) {
            title = dialog.windowTitle();
            if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
                okText = buttons->button(QDialogButtonBox::Ok)->text();
            const auto* box = dialog.findChild<QWidget*>(QStringLiteral("gbPrintRange"));
            range = box && !box->isHidden();
            auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
            printers->setCurrentIndex(printers->findText(OtherQueue));
        },
        true);
    QVERIFY(dialogs.printerSetup(printer));
    QCOMPARE(title, QStringLiteral("プリンタの設定"));
    QCOMPARE(okText, QStringLiteral("OK"));
    QVERIFY(!range);
    QCOMPARE(printer.printerName(), OtherQueue);
}

void TestPrintSystem::realDialogsKeepThePaper_data()
{
    QTest::addColumn<bool>("setup");
    // Paper ids: held is what the printer object has before the dialog opens, paper what it must
    // have after OK.
    QTest::addColumn<int>("held");
    QTest::addColumn<bool>("openProperties");
    QTest::addColumn<QString>("choose"); // in the properties; empty: left as shown
    QTest::addColumn<int>("paper");
    const int a4 = QPageSize::A4, a5 = QPageSize::A5;
    QTest::newRow("印刷") << false << a5 << false << QString() << a5;
    QTest::newRow("プリンタの設定") << true << a5 << false << QString() << a5;
    QTest::newRow("印刷, properties looked at") << false << a5 << true << QString() << a5;
    QTest::newRow("印刷, A4 chosen") << false << a5 << true << QStringLiteral("A4") << a4;
    QTest::newRow("プリンタの設定, A4 chosen") << true << a5 << true << QStringLiteral("A4") << a4;
    // B5 is not among the queue's paper.
    QTest::newRow("印刷, paper the printer lacks")
        << false << int(QPageSize::B5) << false << QString() << a4;
}

// Qt's dialog would set the printer's default paper (A4 here) on OK; the paper the printer
// object holds is what its properties show, and what stays unless chosen otherwise there.
void TestPrintSystem::realDialogsKeepThePaper()
{
    QFETCH(bool, setup);
    QFETCH(int, held);
    QFETCH(bool, openProperties);
    QFETCH(QString, choose);
    QFETCH(int, paper);
    QtDialogs dialogs;
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::PageSizeId(held)));
    // Not the default orientation, so a dialog that resets the layout is noticed even where the
    // paper size happens to match.
    printer.setPageOrientation(QPageLayout::Landscape);
    QString shown;
    whenDialogOpens(
        [&](QPrintDialog& dialog) {
            if (!openProperties)
                return;
            // Gone with the print dialog if the properties never came.
            auto* poll = new QTimer(&dialog);
            poll->setInterval(10);
            // The timer pointer is captured by value because the variable ends with the enclosing
            // function; the rest is used by reference.
            QObject::connect(poll, &QTimer::timeout, [&, poll] {
                // Until the properties appear, the active modal widget is still the print dialog
                // itself, hence the comparison with it below.
                QWidget* properties = QApplication::activeModalWidget();
                auto* sizes =
                    properties && properties != &dialog
                        ? properties->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"))
                        : nullptr;
                if (!sizes || !properties->isVisible())
                    return;
                poll->stop();
                poll->deleteLater();
                // Read before the choice is made. In the A4 rows this gives "A5", the held paper,
                // and the change to A4 follows.
                shown = sizes->currentText();
                if (!choose.isEmpty())
                    sizes->setCurrentIndex(sizes->findText(choose));
                // Closes the properties with OK; the print dialog is then accepted by
                // whenDialogOpens() once inspect returns.
                static_cast<QDialog*>(properties)->accept();
            });
            poll->start();
            dialog.findChild<QPushButton*>(QStringLiteral("properties"))->click();
        },
        true);
    Dialogs::PrintRequest request;
    QVERIFY(setup ? dialogs.printerSetup(printer) : dialogs.printDialog(printer, request));
    // A fixed name is enough, as the rows that open the properties hold A5.
    if (openProperties)
        QCOMPARE(shown, QStringLiteral("A5"));
    QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::PageSizeId(paper));
    QCOMPARE(printer.pageLayout().orientation(), QPageLayout::Landscape);
    QCOMPARE(printer.printerName(), Queue);
}

QTEST_MAIN(TestPrintSystem)
#include "tst_printsystem.moc"
