// Printing the manuscript window through a private CUPS scheduler whose queue writes the PDF
// it would send to a printer into a file.
#include "CupsServer.h"
#include "MainFormFixture.h"
#include "NeededTool.h"
#include "PdfText.h"
#include "tools/TManuscriptForm.h"

#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPrinter>
#include <QRegularExpression>
#include <QToolButton>

namespace {

const QString Queue = QStringLiteral("korvan");
// The same printer with JIS B4 paper as well.
const QString B4Queue = QStringLiteral("korvan-b4");

int sheetsShown(const QString& output)
{
    static const QRegularExpression sheets(QStringLiteral("原稿用紙 (\\d+) 枚"));
    const auto m = sheets.match(output);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// The character that tells each line apart: none of them is anywhere else in the text, nor
// shares its glyph with a radical or a compatibility ideograph, whose code point a PDF reader
// would give instead.
const QString Markers = QStringLiteral(
    "三四五七九百千万円時分秒川空花本森町村市国春夏秋冬朝昼夜池駅橋桜松杉岩島湖波港坂畑道星雲"
    "電曇光影声歌詩紙筆机窓扉庭家店岸");

// Rubies, dots, a page break and digits: notation that must take no cell. Each line is one
// column, short of a column's end.
QString corpus()
{
    QStringList lines;
    for (int i = 0; i < 30; ++i)
        lines << Markers[i] + QStringLiteral("｜吾輩《わがはい》は猫である。名前《なまえ》はまだ無"
                                             "い。［＃「無い」に傍点］");
    lines << QStringLiteral("［＃改ページ］");
    for (int i = 30; i < 60; ++i)
        lines << Markers[i] + QStringLiteral("1905年、東京《とうきょう》で書かれた。");
    return lines.join(QStringLiteral("\r\n"));
}

// The lines of each sheet, by their markers: twenty columns to a sheet, and the page break
// starts one.
QStringList corpusSheets()
{
    return {Markers.mid(0, 20), Markers.mid(20, 10), Markers.mid(30, 20), Markers.mid(50, 10)};
}

// The markers each page of a PDF shows, in the order of the markers.
QStringList markersShown(const QString& pdf)
{
    QStringList shown;
    for (const QStringList& words : pageTexts(pdf)) {
        const QString all = words.join(QString());
        QString found;
        for (const QChar m : Markers)
            if (all.contains(m))
                found += m;
        shown << found;
    }
    return shown;
}

} // namespace

class TestManuscriptPrint : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        const QString missing = CupsServer::missing();
        if (!missing.isEmpty())
            SKIP_WITHOUT(qPrintable(missing));
        QVERIFY(m_temp.isValid() && m_outputs.isValid());
        QVERIFY2(m_cups.start(), qPrintable(m_cups.error()));
        QVERIFY2(m_cups.addFileQueue(Queue, output()), qPrintable(m_cups.error()));
        QVERIFY2(m_cups.addFileQueue(B4Queue, output(B4Queue), CupsServer::Paper::A4A5B4),
                 qPrintable(m_cups.error()));
        qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
    }

    void init()
    {
        QVERIFY(m_cups.waitUntilIdle());
        QFile::remove(output());
        QFile::remove(output(B4Queue));
        m_cups.setDefault(Queue);
    }

    void printedPagesAreTheSheets()
    {
        MainFormFixture f;
        f.text().setText(corpus());
        f.runCommand(QStringLiteral("count_chars>>"));
        const int sheets = sheetsShown(f.command().text());
        QCOMPARE(sheets, int(corpusSheets().size()));
        f.runCommand(QStringLiteral("genko>>"));
        TManuscriptForm* form = f.form().ManuscriptForm;
        QVERIFY(form);
        const qsizetype jobsBefore = m_cups.allJobs().size();
        f.dialogs().answerAccept(true);
        form->PrintButton->click();
        QTRY_VERIFY_WITH_TIMEOUT(!form->printerObject().printing(), 60000);
        QVERIFY2(m_cups.waitUntilIdle(), qPrintable(m_cups.log()));
        QVERIFY(f.dialogs().errors().isEmpty());
        QCOMPARE(m_cups.allJobs().size(), jobsBefore + 1);
        QCOMPARE(pdfPageCount(output()), sheets);
        // Each printed page is its sheet: no column lost, repeated or moved at a sheet's end.
        QCOMPARE(markersShown(output()), corpusSheets());
        // The queue's A4 media takes the landscape sheets turned, as paper goes through.
        QCOMPARE(form->printerObject().settings().pageLayout().orientation(),
                 QPageLayout::Landscape);
        QVERIFY(spoolFiles().isEmpty());
    }

    void abortSendsNothing()
    {
        MainFormFixture f;
        f.text().setText(corpus());
        f.runCommand(QStringLiteral("genko>>"));
        TManuscriptForm* form = f.form().ManuscriptForm;
        QVERIFY(form);
        const QStringList jobsBefore = m_cups.allJobs();
        int lastPage = 0;
        connect(&form->printerObject(), &Printer::progressed, this, [&](int page, int) {
            lastPage = page;
            if (page == 3)
                form->AbortButton->click();
        });
        f.dialogs().answerAccept(true);
        form->PrintButton->click();
        QTRY_VERIFY_WITH_TIMEOUT(!form->printerObject().printing(), 60000);
        QCOMPARE(lastPage, 3);
        QVERIFY(f.dialogs().errors().isEmpty());
        QCOMPARE(m_cups.allJobs(), jobsBefore);
        QVERIFY(!QFile::exists(output()));
        QVERIFY(spoolFiles().isEmpty());
    }

    // The first print takes JIS B4 where the printer the dialog opens on has it, A4 otherwise,
    // landscape both; "PDF に保存" writes the standard sheet's own paper whatever the printer.
    void paperFollowsThePrinter_data()
    {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<int>("paper");
        QTest::newRow("A4 and A5 only") << Queue << int(QPageSize::A4);
        QTest::newRow("JIS B4 offered") << B4Queue << int(QPageSize::JisB4);
    }

    void paperFollowsThePrinter()
    {
        QFETCH(QString, queue);
        QFETCH(int, paper);
        m_cups.setDefault(queue);
        MainFormFixture f;
        f.text().setText(corpus());
        f.runCommand(QStringLiteral("genko>>"));
        TManuscriptForm* form = f.form().ManuscriptForm;
        QVERIFY(form);
        printAndWait(f, *form);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(form->printerObject().settings().printerName(), queue);
        QCOMPARE(form->printerObject().settings().pageLayout().orientation(),
                 QPageLayout::Landscape);
        // The queue writes the paper as it goes through the printer: upright, sheets turned.
        const QSizeF upright = QPageSize(QPageSize::PageSizeId(paper)).size(QPageSize::Point);
        QVERIFY(comparePages(output(queue), upright, form->pageCount()));

        const QString pdf = f.folder() + QStringLiteral("sheets.pdf");
        f.dialogs().answerFile(pdf);
        form->PdfButton->click();
        QTRY_VERIFY_WITH_TIMEOUT(!form->printerObject().printing(), 60000);
        QVERIFY(f.dialogs().errors().isEmpty());
        // A file is no printer's: the standard sheet's own paper, JIS B4 landscape, either way.
        const QSizeF b4 = QPageSize(QPageSize::JisB4).size(QPageSize::Point);
        QVERIFY(comparePages(pdf, b4.transposed(), form->pageCount()));
    }

    // A paper chosen in the dialog wins over the printer's B4 and stays for the next print.
    void dialogChoiceIsKept()
    {
        m_cups.setDefault(B4Queue);
        MainFormFixture f;
        f.text().setText(corpus());
        f.runCommand(QStringLiteral("genko>>"));
        TManuscriptForm* form = f.form().ManuscriptForm;
        QVERIFY(form);
        QPageSize::PageSizeId offered = QPageSize::Custom;
        f.dialogs().answerPrinter([&offered](QPrinter& printer) {
            offered = printer.pageLayout().pageSize().id();
            printer.setPageSize(QPageSize(QPageSize::A5));
        });
        printAndWait(f, *form, false);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(offered, QPageSize::JisB4);
        const QSizeF a5 = QPageSize(QPageSize::A5).size(QPageSize::Point);
        QVERIFY(comparePages(output(B4Queue), a5, form->pageCount()));
        QFile::remove(output(B4Queue));
        printAndWait(f, *form);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(comparePages(output(B4Queue), a5, form->pageCount()));
    }

private:
    // Presses 印刷, confirms the dialog (as scripted already, or unchanged) and waits until the
    // queue has written the job.
    void printAndWait(MainFormFixture& f, TManuscriptForm& form, bool accept = true)
    {
        const qsizetype jobsBefore = m_cups.allJobs().size();
        if (accept)
            f.dialogs().answerAccept(true);
        form.PrintButton->click();
        QTRY_VERIFY_WITH_TIMEOUT(!form.printerObject().printing(), 60000);
        QVERIFY2(m_cups.waitUntilIdle(), qPrintable(m_cups.log()));
        QVERIFY(f.dialogs().errors().isEmpty());
        QCOMPARE(m_cups.allJobs().size(), jobsBefore + 1);
    }

    // The PDF has count pages, each of that size within a point.
    static bool comparePages(const QString& path, const QSizeF& paper, int count)
    {
        if (!QFile::exists(path)) {
            qWarning("%s was not written", qPrintable(path));
            return false;
        }
        const QList<QSizeF> sizes = pdfPageSizes(path);
        bool same = sizes.size() == count;
        for (const QSizeF& size : sizes)
            same = same && qAbs(size.width() - paper.width()) < 1 &&
                   qAbs(size.height() - paper.height()) < 1;
        if (!same) {
            QStringList shown;
            for (const QSizeF& size : sizes)
                shown << QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
            qWarning("%s: %s, expected %d pages of %gx%g", qPrintable(path),
                     qPrintable(shown.join(u' ')), count, paper.width(), paper.height());
        }
        return same;
    }

    QString output(const QString& queue = Queue) const
    {
        return m_outputs.filePath(queue + QStringLiteral(".pdf"));
    }
    QStringList spoolFiles() const
    {
        return QDir(m_temp.path())
            .entryList({QStringLiteral(".korvan-print-*")}, QDir::Files | QDir::Hidden);
    }

    QTemporaryDir m_temp;
    QTemporaryDir m_outputs;
    CupsServer m_cups;
};

QTEST_MAIN(TestManuscriptPrint)
#include "tst_manuscript_print.moc"
