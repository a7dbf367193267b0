// The document's name where Korvan shows it beside the title bar: in the PDFs it writes (the
// print window's jobs and the manuscript window's "PDF に保存") and on the manuscript sheets,
// also after 名前を付けて保存.
#include "MainFormFixture.h"
#include "NeededTool.h"
#include "PdfText.h"
#include "tools/ManuscriptPages.h"
#include "tools/TManuscriptForm.h"
#include "tools/TPrintForm.h"

#include <QStandardPaths>
#include <QToolButton>

namespace {

// A field of pdfinfo's report, "" when the PDF has none.
QString pdfInfo(const QString& path, const QString& field)
{
    const QString info = runTool(QStringLiteral("pdfinfo"), {path});
    for (const QString& line : info.split(u'\n'))
        if (line.startsWith(field + u':'))
            return line.mid(field.size() + 1).trimmed();
    return {};
}

void saveAs(MainFormFixture& f, const QString& path)
{
    f.dialogs().answerFile(path);
    f.form().SaveAsClick();
    QCOMPARE(f.form().Core.FileName, path);
}

} // namespace

class TestDocumentName : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
            SKIP_WITHOUT("pdfinfo is not installed (poppler-utils)");
    }

    void pdfsCarryTitleAndCreator_data()
    {
        QTest::addColumn<bool>("manuscript");
        QTest::addColumn<QString>("fileName"); // empty: never saved
        QTest::newRow("print window") << false << "手紙.txt";
        QTest::newRow("print window, untitled") << false << QString();
        QTest::newRow("manuscript PDF") << true << "原稿.txt";
        QTest::newRow("manuscript PDF, untitled") << true << QString();
    }

    void pdfsCarryTitleAndCreator()
    {
        QFETCH(bool, manuscript);
        QFETCH(QString, fileName);
        MainFormFixture f;
        f.text().setText(QStringLiteral("吾輩は猫である。"));
        if (!fileName.isEmpty())
            saveAs(f, f.folder() + fileName);
        const QString pdf = f.folder() + QStringLiteral("out.pdf");
        if (manuscript) {
            f.runCommand(QStringLiteral("genko>>"));
            TManuscriptForm* form = f.form().ManuscriptForm;
            QVERIFY(form);
            f.dialogs().answerFile(pdf);
            form->PdfButton->click();
            QTRY_VERIFY_WITH_TIMEOUT(!form->printerObject().printing(), 60000);
        } else {
            TPrintForm& window = *f.form().PrintForm;
            window.setTarget(TPrintForm::Target::PdfFile, pdf);
            f.dialogs().answerAccept(true);
            window.SpeedButton1->click();
            QTRY_VERIFY_WITH_TIMEOUT(!window.printing(), 60000);
        }
        QVERIFY(f.dialogs().errors().isEmpty());
        // The manuscript names the work, as its 柱 does: the file's name without .txt.
        const QString title =
            manuscript && fileName.endsWith(QLatin1String(".txt")) ? fileName.chopped(4) : fileName;
        QCOMPARE(pdfInfo(pdf, QStringLiteral("Title")), title);
        QCOMPARE(pdfInfo(pdf, QStringLiteral("Creator")), QStringLiteral("Korvan"));
    }

    // The open window's sheets take the new name at once, without an edit or a new read.
    void sheetsFollowSaveAs()
    {
        MainFormFixture f;
        f.text().setText(QStringLiteral("吾輩は猫である。"));
        saveAs(f, f.folder() + QStringLiteral("前.txt"));
        f.runCommand(QStringLiteral("genko>>"));
        TManuscriptForm* form = f.form().ManuscriptForm;
        QVERIFY(form && form->pages());
        QCOMPARE(form->pages()->title(), QStringLiteral("前"));
        saveAs(f, f.folder() + QStringLiteral("後.txt"));
        QCOMPARE(form->pages()->title(), QStringLiteral("後"));
        // And so does what it writes from them.
        const QString pdf = f.folder() + QStringLiteral("sheets.pdf");
        f.dialogs().answerFile(pdf);
        form->PdfButton->click();
        QTRY_VERIFY_WITH_TIMEOUT(!form->printerObject().printing(), 60000);
        // The 柱 is drawn, not in the PDF's text (which is the document's): the title says it.
        QCOMPARE(pdfInfo(pdf, QStringLiteral("Title")), QStringLiteral("後"));
        QVERIFY(f.dialogs().errors().isEmpty());
    }
};

QTEST_MAIN(TestDocumentName)
#include "tst_document_name.moc"
