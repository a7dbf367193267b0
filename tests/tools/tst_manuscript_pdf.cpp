// The manuscript window's PDF read back with pdftotext: the document's characters in reading
// order (columns right to left, each top to bottom), notation left out, on a real Aozora text.
#include "MainFormFixture.h"
#include "NeededTool.h"
#include "PdfText.h"
#include "text/AozoraText.h"
#include "tools/TManuscriptForm.h"

#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// The opening of 夏目漱石「吾輩は猫である」 as Aozora Bunko writes it, with a page break, dots,
// 縦中横 digits and ! ?, dashes, leaders and brackets added.
const char* const Neko =
    "吾輩《わがはい》は猫である\n"
    "　名前はまだ無い。\n"
    "　どこで生れたかとんと見当《けんとう》がつかぬ。何でも薄暗いじめじめした所でニャーニャー"
    "泣いていた事だけは記憶している。［＃「記憶」に傍点］吾輩はここで始めて人間というものを見た。"
    "しかもあとで聞くとそれは書生という人間中で一番｜獰悪《どうあく》な種族であったそうだ。\n"
    "［＃改ページ］\n"
    "　この書生というのは時々我々を捕《つかま》えて煮《に》て食うという話である。しかしその当時は"
    "何という考もなかったから別段恐しいとも思わなかった。ただ彼の掌《てのひら》に載せられてスーと"
    "持ち上げられた時何だかフワフワした感じがあったばかりである。\n"
    "　「明治38年（1905年）に書かれた――本当か!?」月の夜……。\n";

QString withoutBlanks(QString s)
{
    s.removeIf([](QChar c) { return c.isSpace() || c == u'\f'; });
    return s;
}

} // namespace

class TestManuscriptPdf : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pdfTextIsTheDocument_data()
    {
        QTest::addColumn<QString>("source");
        QTest::newRow("Aozora text") << QString::fromUtf8(Neko);
        // Long enough for several sheets: the order holds across them.
        QTest::newRow("several sheets") << QString::fromUtf8(Neko).repeated(4);
    }

    void pdfTextIsTheDocument()
    {
        QFETCH(QString, source);
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            SKIP_WITHOUT("pdftotext is not installed (poppler-utils)");
        MainFormFixture f;
        f.text().setText(source);
        f.runCommand(QStringLiteral("genko>>"));
        TManuscriptForm* form = f.form().ManuscriptForm;
        QVERIFY(form);
        QTemporaryDir out;
        const QString path = out.filePath(QStringLiteral("neko.pdf"));
        f.dialogs().answerFile(path);
        form->PdfButton->click();
        QTRY_VERIFY_WITH_TIMEOUT(!form->printerObject().printing(), 60000);
        QVERIFY(f.dialogs().errors().isEmpty());

        const QString read = runTool(QStringLiteral("pdftotext"),
                                     {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path,
                                      QStringLiteral("-")});
        const QString expected = withoutBlanks(parseAozora(source).text);
        const QString got = withoutBlanks(read);
        if (got != expected) {
            qsizetype i = 0;
            while (i < got.size() && i < expected.size() && got[i] == expected[i])
                ++i;
            QFAIL(qPrintable(QStringLiteral("from %1: read \"%2\", expected \"%3\"")
                                 .arg(i)
                                 .arg(got.mid(i, 20), expected.mid(i, 20))));
        }
    }
};

QTEST_MAIN(TestManuscriptPdf)
#include "tst_manuscript_pdf.moc"
