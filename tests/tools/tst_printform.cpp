#include "MainFormFixture.h"
#include "tools/PageLayout.h"
#include "tools/TPrintForm.h"

#include <QFile>
#include <QFontMetrics>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>
#include <QToolButton>

namespace {

struct PdfWord
{
    QString text;
    QRectF box; // points, from the top left of the paper
};
using PdfPage = QList<PdfWord>;

QString runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), p.readAllStandardError().constData());
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Every word pdftotext finds, page by page, with its box.
QList<PdfPage> readPdf(const QString& path)
{
    const QString html =
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    QList<PdfPage> pages;
    static const QRegularExpression tag(
        QStringLiteral(R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" )re"
                       R"re(yMax="([\d.]+)">([^<]*)</word>)re"));
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0) == QStringLiteral("<page ")) {
            pages.append(PdfPage{});
            continue;
        }
        const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
        pages.last().append({m.captured(5), QRectF(topLeft, bottomRight)});
    }
    return pages;
}

int pdfPageCount(const QString& path)
{
    static const QRegularExpression pagesLine(QStringLiteral(R"(Pages:\s+(\d+))"));
    const auto m = pagesLine.match(runTool(QStringLiteral("pdfinfo"), {path}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QStringList texts(const PdfPage& page)
{
    QStringList result;
    for (const PdfWord& w : page)
        result << w.text;
    return result;
}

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
    // Confirms the print dialog and presses "印刷".
    void print()
    {
        dialogs().answerAccept(true);
        window().SpeedButton1->click();
    }
    double toPoints(double devicePixels)
    {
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
    w.move(420, 95);
    f.form().Print->trigger(); // already visible: stays where it is
    QCOMPARE(w.pos(), QPoint(420, 95));
    QVERIFY(f.dialogs().errors().isEmpty());
}

void TestPrintForm::printsPagesAsLaidOut()
{
    PrintFixture f;
    f.setFontSize(40);
    QStringList lines;
    for (int i = 1; i <= 40; ++i)
        lines << QStringLiteral("L%1").arg(i, 2, 10, QChar(u'0'));
    f.text().setText(lines.join(QStringLiteral("\r\n")));
    f.print();
    QVERIFY(f.dialogs().errors().isEmpty());

    QPrinter& printer = f.window().printer();
    const PageGeometry geometry{printer.width(), printer.height()};
    const int lineHeight = QFontMetrics(f.text().font(), &printer).height();
    const auto placed = layoutPages(std::vector<int>(lines.size(), lineHeight), geometry);
    QList<QStringList> expected(placed.back().page + 1);
    for (qsizetype i = 0; i < lines.size(); ++i)
        expected[placed[i].page] << lines[i];
    QVERIFY(expected.size() >= 3);

    QCOMPARE(pdfPageCount(f.pdf), expected.size());
    const QList<PdfPage> pages = readPdf(f.pdf);
    QCOMPARE(pages.size(), expected.size());
    const QRectF area = printer.pageRect(QPrinter::Point);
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
    const double stop =
        f.toPoints(f.text().tabStopDistance() * printer.logicalDpiX() / f.text().logicalDpiX());
    const double left = page[0].box.left();
    QVERIFY(stop > 5);
    QVERIFY(qAbs(page[1].box.left() - left - stop) < 1.0);
    QVERIFY(qAbs(page[2].box.left() - left - stop) < 1.0);
    // Past the first stop: the next one.
    const double d = page[6].box.left() - left;
    QVERIFY(page[5].box.right() - left > stop);
    QVERIFY(qAbs(d - stop * std::ceil((page[5].box.right() - left) / stop)) < 1.0);
}

void TestPrintForm::emptyDocumentPrintsOneEmptyPage()
{
    PrintFixture f;
    f.print();
    QVERIFY(f.dialogs().errors().isEmpty());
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
    QVERIFY(QTest::qWaitForWindowExposed(&f.form()));
    QStringList shown = f.text().lines();
    QVERIFY(shown.size() > 1);
    f.print();
    QVERIFY(f.dialogs().errors().isEmpty());

    // One printed line per display line: the pitch between the words that start them.
    const PdfPage page = readPdf(f.pdf).value(0);
    QCOMPARE(texts(page), words);
    QStringList printedLines;
    double lastTop = -1;
    for (const PdfWord& w : page) {
        if (qAbs(w.box.top() - lastTop) > 0.5)
            printedLines << w.text;
        else
            printedLines.last() += u' ' + w.text;
        lastTop = w.box.top();
    }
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
    QTimer::singleShot(0, [&f] { f.text().addLine(QStringLiteral("added")); });
    f.print();
    QVERIFY(f.dialogs().errors().isEmpty());
    QCOMPARE(texts(readPdf(f.pdf).value(0)), (QStringList{"before", "added"}));
}

void TestPrintForm::abortStopsQuietlyWithNothingSent()
{
    PrintFixture f;
    f.text().setText(QStringLiteral("one\r\ntwo"));
    QTimer::singleShot(0, [&f] { f.window().SpeedButton3->click(); });
    f.print();
    QVERIFY(f.dialogs().errors().isEmpty());
    QVERIFY(!QFile::exists(f.pdf));
    QVERIFY(!f.window().printing());

    f.print(); // the next job runs normally
    QCOMPARE(texts(readPdf(f.pdf).value(0)), (QStringList{"one", "two"}));
}

void TestPrintForm::refusals_data()
{
    QTest::addColumn<bool>("installed");
    QTest::addColumn<bool>("duringJob");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("error");

    const QString none = QStringLiteral("デフォルト プリンタが存在しません");
    const QString busy = QStringLiteral("印刷中");
    QTest::newRow("setup without printer") << false << false << "SpeedButton2" << none;
    QTest::newRow("print without printer") << false << false << "SpeedButton1" << none;
    QTest::newRow("abort without a job") << true << false << "SpeedButton3"
                                         << "プリンタに印刷できる状態ではありません";
    QTest::newRow("print during a job") << true << true << "SpeedButton1" << busy;
    QTest::newRow("setup during a job") << true << true << "SpeedButton2" << busy;
}

void TestPrintForm::refusals()
{
    QFETCH(bool, installed);
    QFETCH(bool, duringJob);
    QFETCH(QString, button);
    QFETCH(QString, error);
    PrintFixture f;
    if (!installed)
        f.window().setTarget(TPrintForm::Target::NoPrinter);
    auto* pressed = f.window().findChild<QToolButton*>(button);
    QVERIFY(pressed);
    f.text().setText(QStringLiteral("kept"));

    if (duringJob) {
        QTimer::singleShot(0, [pressed] { pressed->click(); });
        f.print();
    } else {
        pressed->click();
    }
    QCOMPARE(f.dialogs().errors(), QStringList{error});
    // No dialog opened for the refused press; a running job went on to the end.
    QStringList asked;
    for (const auto& request : f.dialogs().requests())
        asked << request.kind;
    const QStringList expectedAsked =
        duringJob ? QStringList{"print", "error"} : QStringList{"error"};
    QCOMPARE(asked, expectedAsked);
    QVERIFY(!f.dialogs().overrun());
    if (duringJob)
        QCOMPARE(texts(readPdf(f.pdf).value(0)), QStringList{"kept"});
    else
        QVERIFY(!QFile::exists(f.pdf));
}

void TestPrintForm::cancelledDialogPrintsNothing()
{
    PrintFixture f;
    f.text().setText(QStringLiteral("text"));
    f.dialogs().answerAccept(false);
    f.window().SpeedButton1->click();
    QVERIFY(f.dialogs().errors().isEmpty());
    QVERIFY(!QFile::exists(f.pdf));
}

QTEST_MAIN(TestPrintForm)
#include "tst_printform.moc"
