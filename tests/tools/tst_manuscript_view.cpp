// The manuscript window on screen: zoom by Ctrl + wheel and Ctrl + plus / minus, kept in the
// settings file; a click on a character's cell puts the editor's caret on that character.
#include "MainFormFixture.h"
#include "core/SettingsKeys.h"
#include "platform/IniFile.h"
#include "tools/ManuscriptPainter.h"
#include "tools/ManuscriptView.h"
#include "tools/TManuscriptForm.h"

#include <QTest>
#include <QWheelEvent>

namespace {

void ctrlWheel(QWidget* widget, int delta)
{
    const QPointF at = QRectF(widget->rect()).center();
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton,
                      Qt::ControlModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &event);
}

} // namespace

class TestManuscriptView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void zoomKeysAndWheel()
    {
        MainFormFixture f;
        f.text().setText(QStringLiteral("吾輩は猫である。"));
        f.runCommand(QStringLiteral("genko>>"));
        TManuscriptForm* form = f.form().ManuscriptForm;
        QVERIFY(form);
        ManuscriptView* view = form->PageView;
        QCOMPARE(view->zoom(), 1.0);
        const qreal fitted = view->paperRect().width();
        ctrlWheel(view, 120);
        QCOMPARE(view->zoom(), ManuscriptView::ZoomStep);
        QVERIFY(qAbs(view->paperRect().width() - fitted * ManuscriptView::ZoomStep) < 0.5);
        QCOMPARE(form->page(), 0); // a zoom turns no page
        QTest::keyClick(view, Qt::Key_Plus, Qt::ControlModifier);
        QCOMPARE(view->zoom(), ManuscriptView::ZoomStep * ManuscriptView::ZoomStep);
        QCOMPARE(f.form().State.ManuscriptZoom, qRound(100 * view->zoom()));
        QTest::keyClick(view, Qt::Key_Minus, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_Minus, Qt::ControlModifier);
        QTest::keyClick(view, Qt::Key_Minus, Qt::ControlModifier);
        QCOMPARE(view->zoom(), 1.0); // never smaller than the whole paper
        QCOMPARE(f.form().State.ManuscriptZoom, 100);
        for (int i = 0; i < 20; ++i)
            ctrlWheel(view, 120);
        QCOMPARE(view->zoom(), ManuscriptView::MaxZoom);

        // The next opening starts at the zoom kept.
        f.form().State.ManuscriptZoom = 150;
        form->close();
        f.runCommand(QStringLiteral("genko>>"));
        QCOMPARE(f.form().ManuscriptForm->PageView->zoom(), 1.5);
    }

    // The key is kept once it says something; a first start's file does not have it.
    void zoomInTheSettingsFile()
    {
        SettingsValues values;
        IniFile untouched = IniFile::fromBytes("[Application]\r\nTop=1\r\n");
        writeSettings(untouched, values);
        QVERIFY(!untouched.value(QStringLiteral("Application"), QStringLiteral("ManuscriptZoom")));
        QVERIFY(!firstStartSettingsText(values).contains(QStringLiteral("ManuscriptZoom")));

        values.ManuscriptZoom = 200;
        IniFile ini = IniFile::fromBytes("[Application]\r\nTop=1\r\n");
        writeSettings(ini, values);
        QCOMPARE(ini.value(QStringLiteral("Application"), QStringLiteral("ManuscriptZoom")),
                 std::optional<QString>(QStringLiteral("200")));
        QCOMPARE(readSettings(ini, SettingsValues{}).ManuscriptZoom, 200);
        values.ManuscriptZoom = 100; // back to the default: written, as the file has the key
        writeSettings(ini, values);
        QCOMPARE(ini.value(QStringLiteral("Application"), QStringLiteral("ManuscriptZoom")),
                 std::optional<QString>(QStringLiteral("100")));
    }

    void clickPutsTheCaret_data()
    {
        QTest::addColumn<qreal>("zoom");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("caret"); // in the source; -1: stays where it was
        // Source: "あいう\n前｜漢字《かんじ》です", seven empty lines,
        // "吾輩は猫である名前はまだ無い": column 1 is 前漢字です, column 9 (beside the centre
        // strip) the last line.
        QTest::newRow("first cell") << 1.0 << 0 << 0 << 0;
        QTest::newRow("after a ruby") << 1.0 << 1 << 3 << 13;
        QTest::newRow("ruby base") << 1.0 << 1 << 1 << 6;
        QTest::newRow("zoomed in") << 2.0 << 9 << 10 << 33;
        QTest::newRow("empty cell") << 1.0 << 0 << 5 << -1;
        QTest::newRow("empty column") << 1.0 << 7 << 0 << -1;
    }

    void clickPutsTheCaret()
    {
        QFETCH(qreal, zoom);
        QFETCH(int, column);
        QFETCH(int, row);
        QFETCH(int, caret);
        MainFormFixture f;
        const QString source = QStringLiteral("あいう\n前｜漢字《かんじ》です") + QString(8, u'\n') +
                               QStringLiteral("吾輩は猫である名前はまだ無い");
        f.text().setText(source);
        f.text().setCaret(2);
        f.runCommand(QStringLiteral("genko>>"));
        TManuscriptForm* form = f.form().ManuscriptForm;
        QVERIFY(form);
        ManuscriptView* view = form->PageView;
        view->setZoom(zoom);
        const ManuscriptPainter::Grid grid = ManuscriptPainter::gridFor(view->sheetArea());
        const QPoint at = grid.cellRect(column, row).center().toPoint();
        QVERIFY(view->rect().contains(at));
        QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(f.text().toDocumentPosition(f.text().caretPosition()), caret < 0 ? 2 : caret);
    }
};

QTEST_MAIN(TestManuscriptView)
#include "tst_manuscript_view.moc"
