// Printing the manuscript window through a private CUPS scheduler whose queue writes the PDF
// it would send to a printer into a file.
#include "CupsServer.h"
#include "MainFormFixture.h"
#include "NeededTool.h"
#include "PdfText.h"
#include "tools/TManuscriptForm.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QToolButton>

namespace {

const QString Queue = QStringLiteral("korvan");

int sheetsShown(const QString& output)
{
    static const QRegularExpression sheets(QStringLiteral("原稿用紙 (\\d+) 枚"));
    const auto m = sheets.match(output);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// Rubies, dots, a page break and digits: notation that must take no cell.
QString corpus()
{
    QStringList lines;
    for (int i = 0; i < 30; ++i)
        lines << QStringLiteral("｜吾輩《わがはい》は猫である。名前《なまえ》はまだ無い。［＃「無い」に傍点］");
    lines << QStringLiteral("［＃改ページ］");
    for (int i = 0; i < 30; ++i)
        lines << QStringLiteral("1905年、東京《とうきょう》で書かれた。");
    return lines.join(QStringLiteral("\r\n"));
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
        m_cups.setDefault(Queue);
        qputenv("TMPDIR", QFile::encodeName(m_temp.path()));
    }

    void init()
    {
        QVERIFY(m_cups.waitUntilIdle());
        QFile::remove(output());
    }

    void printedPagesAreTheSheets()
    {
        MainFormFixture f;
        f.text().setText(corpus());
        f.runCommand(QStringLiteral("count_chars>>"));
        const int sheets = sheetsShown(f.command().text());
        QCOMPARE(sheets, 4); // 30 + 30 columns, the second half on a sheet of its own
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

private:
    QString output() const { return m_outputs.filePath(Queue + QStringLiteral(".pdf")); }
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
