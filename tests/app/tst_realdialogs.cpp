#include "TestFiles.h"
#include "app/TMainForm.h"
#include "platform/QtDialogs.h"
#include "platform/RichEdit.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <functional>

// The product's own message boxes, answered with the keys and the close box a user has, and
// one real failing timer ticking while a real box waits.
class TestRealDialogs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void questionAnswers_data();
    void questionAnswers();
    void failingTickInsideOpenBoxShowsOneBox();
};

namespace {

const QString QuitQuestion = u"終了します。"_qs;
const QString ModifiedQuestion = u"テキストが変更されています。保存しますか?"_qs;

// Runs action on the first open message box (the innermost when boxes stack), once it is up.
void onMessageBox(const std::function<void(QMessageBox*)>& action)
{
    QTimer::singleShot(10, qApp, [action] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->isVisible())
            action(box);
        else
            onMessageBox(action);
    });
}

// Where a key the user presses goes: the box's focus widget once the box is active.
QWidget* keyTarget(QMessageBox* box)
{
    box->activateWindow();
    QWidget* focus = QApplication::focusWidget();
    return focus && focus->window() == box ? focus : box;
}

} // namespace

void TestRealDialogs::questionAnswers_data()
{
    QTest::addColumn<QString>("question");
    QTest::addColumn<int>("buttons");
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("answer");

    const int yesNo = int(Dialogs::Buttons::YesNo);
    const int yesNoCancel = int(Dialogs::Buttons::YesNoCancel);
    const int yes = int(Dialogs::Answer::Yes);
    const int no = int(Dialogs::Answer::No);
    const int cancel = int(Dialogs::Answer::Cancel);
    QTest::newRow("quit, Escape") << QuitQuestion << yesNo << "Escape" << no;
    QTest::newRow("quit, close box") << QuitQuestion << yesNo << "close box" << no;
    QTest::newRow("quit, Enter") << QuitQuestion << yesNo << "Enter" << yes;
    QTest::newRow("modified, Escape") << ModifiedQuestion << yesNoCancel << "Escape" << cancel;
    QTest::newRow("modified, close box")
        << ModifiedQuestion << yesNoCancel << "close box" << cancel;
    QTest::newRow("modified, Enter") << ModifiedQuestion << yesNoCancel << "Enter" << yes;
}

void TestRealDialogs::questionAnswers()
{
    QFETCH(QString, question);
    QFETCH(int, buttons);
    QFETCH(QString, how);
    QFETCH(int, answer);

    QtDialogs dialogs;
    QString caption;
    QString text;
    QStringList buttonTexts;
    bool ignored = false;
    onMessageBox([&](QMessageBox* box) {
        caption = box->windowTitle();
        text = box->text();
        for (QAbstractButton* b : box->buttons())
            buttonTexts << b->text();
        if (how == u"Escape")
            QTest::keyClick(keyTarget(box), Qt::Key_Escape);
        else if (how == u"Enter")
            QTest::keyClick(keyTarget(box), Qt::Key_Return);
        else // as the window manager delivers a click on the close box
            box->windowHandle()->close();
        // A box the key did not close would wait for ever; closing it here answers No or
        // Cancel, which is what most rows expect, so that answer counts for nothing.
        QTimer::singleShot(10000, box, [box, &ignored] {
            ignored = true;
            box->done(-1);
        });
    });
    const Dialogs::Answer given = dialogs.confirm(question, Dialogs::Buttons(buttons));
    QVERIFY2(!ignored, qPrintable(how + u" did not close the box"_qs));
    QCOMPARE(caption, u"確認"_qs);
    QCOMPARE(text, question);
    buttonTexts.sort();
    QStringList expected{u"はい(&Y)"_qs, u"いいえ(&N)"_qs};
    if (Dialogs::Buttons(buttons) == Dialogs::Buttons::YesNoCancel)
        expected << u"キャンセル"_qs;
    expected.sort();
    QCOMPARE(buttonTexts, expected);
    QCOMPARE(int(given), answer);
}

// The save timer fails at every tick while the quit question waits: the user sees one error
// box, closes it, and the ticks after it fail without another; the question waiting
// underneath is answered as usual afterwards.
void TestRealDialogs::failingTickInsideOpenBoxShowsOneBox()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QtDialogs dialogs;
    TMainForm form(ProgramFolder{dir.path() + u'/'}, dialogs);
    form.show();
    writeFileBytes(dir.filePath(u"plain"_qs), "a file, not a folder");
    const QString target = dir.filePath(u"plain/doc.txt"_qs);
    form.Core.FileName = target;
    form.TextEdit->setText(u"text"_qs);
    form.TextEdit->setModified(true);
    form.SaveTimer->setInterval(20);

    QStringList boxes; // the text of every box other than the question, once per box
    int ticks = 0;
    bool questionSeen = false;
    connect(form.SaveTimer, &QTimer::timeout, &form, [&] { ++ticks; });
    onMessageBox([&](QMessageBox* question) {
        questionSeen = question->text() == QuitQuestion;
        form.SaveTimer->start();
        auto* watch = new QTimer(question);
        watch->setInterval(5);
        connect(watch, &QTimer::timeout, question, [&, question, watch] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* box = qobject_cast<QMessageBox*>(w);
                if (box && box != question && box->isVisible() && !box->property("seen").toBool()) {
                    box->setProperty("seen", true);
                    boxes << box->text();
                }
            }
            // The user reads each box and presses OK.
            auto* active = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (active && active != question) {
                active->accept();
                return;
            }
            if (ticks < 40 || active != question)
                return;
            watch->stop();
            form.SaveTimer->stop();
            QTest::keyClick(keyTarget(question), Qt::Key_Escape);
        });
        watch->start();
    });
    QVERIFY(!form.close()); // Escape answers No: the program goes on
    QVERIFY(questionSeen);
    QVERIFY2(ticks >= 40, qPrintable(QString::number(ticks)));
    QCOMPARE(boxes, QStringList{target + u" に書き込めません"_qs});
    QVERIFY(form.TextEdit->isModified());
}

QTEST_MAIN(TestRealDialogs)
#include "tst_realdialogs.moc"
