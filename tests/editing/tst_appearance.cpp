/*
 * Checks inside the test process how the main form's font and colour items change the two editors,
 * and what the dialogs remember between uses. Most tests queue an answer with the fixture's
 * scripted dialogs, trigger an item, and then read the editor's font and palette and the values
 * the dialog was opened with. The two tests of the real dialogs go through QtDialogs instead;
 * there onNextDialog has to be called before the dialog opens, because opening it blocks the test.
 * The last test follows the notice about forced wrapping through commands, edits and a loaded
 * file.
 */
#include "MainFormFixture.h"
#include "platform/QtDialogs.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QFontDialog>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {
QFont font(const QString& family, int points, bool bold)
{
    QFont f(family);
    f.setPointSize(points);
    f.setBold(bold);
    return f;
}

QColor color(const RichEdit& edit, QPalette::ColorRole role)
{
    return edit.palette().color(role);
}

// Runs action on the next modal dialog once it is open.
void onNextDialog(std::function<void(QDialog*)> action)
{
    // The timer fires in the event loop that the dialog itself runs, while the call that opened it
    // is still waiting. If no dialog is modal yet, the function queues itself again until one is.
    // The action is copied along, but whatever it captures by reference must live until then.
    QTimer::singleShot(0, qApp, [action] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            onNextDialog(action);
            return;
        }
        action(dialog);
    });
}
} // namespace

class TstAppearance : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void fontTakesNameSizeAndColourNotStyle_data();
    void fontTakesNameSizeAndColourNotStyle();
    void fontDialogOpensOnItsLastFont();
    void fontDialogColourReplacesTextColour();
    void colourDialogSharedByFourItems();
    void cancelChangesNothing();
    void realFontDialogGivesColour();
    void realFontDialogCancel();
    void longLineNoticeShowsWhileWrapIsForced();
};

void TstAppearance::fontTakesNameSizeAndColourNotStyle_data()
{
    // Each row names a menu item by its object name and says which editor it changes; the other
    // editor must stay as it was.
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("textEditor");
    QTest::newRow("text editor") << "N10" << true;
    QTest::newRow("command editor") << "N13" << false;
}

void TstAppearance::fontTakesNameSizeAndColourNotStyle()
{
    QFETCH(QString, item);
    QFETCH(bool, textEditor);
    MainFormFixture f;
    RichEdit& edit = textEditor ? f.text() : f.command();
    RichEdit& other = textEditor ? f.command() : f.text();
    const QFont otherFont = other.font();
    const QColor otherColor = color(other, QPalette::Text);
    // The editor is made italic and the dialog answers with a bold upright font, so the two styles
    // can be told apart: a font taken over whole would end up bold and not italic.
    QFont italic = edit.font();
    italic.setItalic(true);
    edit.setFont(italic);

    f.dialogs().answerFont(font(QStringLiteral("Courier"), 14, true), Qt::red);
    f.form().findChild<QAction*>(item)->trigger();
    QCOMPARE(f.dialogs().texts(QStringLiteral("font")).size(), 1);
    // The dialog opened on a size in points, not on the design font's pixel height.
    QVERIFY(f.dialogs().lastInitialFont.pointSize() > 0);
    QCOMPARE(edit.font().family(), QStringLiteral("Courier"));
    QCOMPARE(edit.font().pointSize(), 14);
    QVERIFY(!edit.font().bold());
    QVERIFY(edit.font().italic()); // the editor's own style stays
    QCOMPARE(color(edit, QPalette::Text), QColor(Qt::red));
    QCOMPARE(other.font(), otherFont);
    QCOMPARE(color(other, QPalette::Text), otherColor);
}

void TstAppearance::fontDialogOpensOnItsLastFont()
{
    MainFormFixture f;
    const QFont chosen = font(QStringLiteral("Courier"), 14, true);
    f.dialogs().answerFont(chosen, Qt::red);
    f.form().N10->trigger();
    // The second dialog belongs to the other editor's item, yet opens on the first one's choice,
    // bold included, though the text editor did not take the bold. Cancelling leaves the command
    // editor's font alone.
    f.dialogs().answerCancel();
    f.form().N13->trigger();
    QCOMPARE(f.dialogs().lastInitialFont.family(), QStringLiteral("Courier"));
    QCOMPARE(f.dialogs().lastInitialFont.pointSize(), 14);
    QVERIFY(f.dialogs().lastInitialFont.bold());
    QCOMPARE(f.dialogs().lastInitialColor, QColor(Qt::red));
    QVERIFY(f.command().font().family() != QStringLiteral("Courier")); // cancelled
}

// Confirming the font dialog unchanged gives the editor the dialog's colour, not its own.
void TstAppearance::fontDialogColourReplacesTextColour()
{
    MainFormFixture f;
    f.dialogs().answerColor(Qt::blue);
    f.form().N12->trigger();
    QCOMPARE(color(f.text(), QPalette::Text), QColor(Qt::blue));
    // Answering with the remembered font and colour plays a user who presses OK without touching
    // anything.
    const QColor fontDialogColor = f.form().Remembered.FontDialog1Color;
    f.dialogs().answerFont(f.form().Remembered.FontDialog1Font, fontDialogColor);
    f.form().N10->trigger();
    QCOMPARE(f.dialogs().lastInitialColor, fontDialogColor);
    QCOMPARE(color(f.text(), QPalette::Text), fontDialogColor);
}

void TstAppearance::colourDialogSharedByFourItems()
{
    MainFormFixture f;
    TMainForm& form = f.form();
    struct Step
    {
        QAction* item;
        RichEdit* edit;
        QPalette::ColorRole role;
        QColor answer;
        QColor opensOn;
    };
    // Each opensOn is the answer of the step before, starting from black. The steps change between
    // editors and between text and background, so a memory kept per item or per editor would fail
    // at the second one.
    const Step steps[] = {
        {form.N14, &f.command(), QPalette::Base, Qt::green, Qt::black},
        {form.N12, &f.text(), QPalette::Text, Qt::darkRed, Qt::green},
        {form.N11, &f.text(), QPalette::Base, Qt::yellow, Qt::darkRed},
        {form.N15, &f.command(), QPalette::Text, Qt::blue, Qt::yellow},
    };
    for (const Step& step : steps) {
        f.dialogs().answerColor(step.answer);
        step.item->trigger();
        QCOMPARE(f.dialogs().lastInitialColor, step.opensOn);
        QCOMPARE(color(*step.edit, step.role), step.answer);
    }
    // Later steps set the other colour of the same editors; the earlier ones must outlast them.
    QCOMPARE(color(f.command(), QPalette::Base), QColor(Qt::green));
    QCOMPARE(color(f.text(), QPalette::Text), QColor(Qt::darkRed));
}

void TstAppearance::cancelChangesNothing()
{
    MainFormFixture f;
    TMainForm& form = f.form();
    // A first confirmed choice gives the cancelled dialogs something to spoil: a background that
    // is set and a remembered green.
    f.dialogs().answerColor(Qt::green);
    form.N11->trigger();
    const QFont textFont = f.text().font();
    const QPalette textPalette = f.text().palette();
    const QFont dialogFont = form.Remembered.FontDialog1Font;
    f.dialogs().answerCancel();
    form.N10->trigger();
    f.dialogs().answerCancel();
    form.N12->trigger();
    QCOMPARE(f.text().font(), textFont);
    QCOMPARE(f.text().palette(), textPalette);
    QCOMPARE(form.Remembered.FontDialog1Font, dialogFont);
    f.dialogs().answerCancel();
    form.N14->trigger();
    // Still the green confirmed at the start, although another colour dialog was cancelled in
    // between.
    QCOMPARE(f.dialogs().lastInitialColor, QColor(Qt::green));
    QVERIFY(!f.dialogs().overrun());
}

// The product's font dialog lets the user pick the colour that goes with the font.
void TstAppearance::realFontDialogGivesColour()
{
    QtDialogs dialogs;
    QColor colourDialogOpenedOn;
    onNextDialog([&](QDialog* dialog) {
        auto* fonts = dialog->findChild<QFontDialog*>();
        auto* button = dialog->findChild<QPushButton*>(QStringLiteral("fontColorButton"));
        // Rejecting lets chooseFont return, so that the test fails at its checks instead of
        // waiting forever.
        if (!fonts || !button) {
            dialog->reject();
            return;
        }
        fonts->setCurrentFont(font(QStringLiteral("Courier"), 15, false));
        // Queued before the click, which returns only when the colour dialog has closed.
        onNextDialog([&, dialog](QDialog* colors) {
            if (auto* colorDialog = qobject_cast<QColorDialog*>(colors)) {
                colourDialogOpenedOn = colorDialog->currentColor();
                colorDialog->setCurrentColor(Qt::magenta);
                colorDialog->accept();
            } else {
                colors->reject();
            }
            // Put off to the event loop, as this still runs inside the colour dialog's own; the
            // font dialog is accepted once that one is done.
            QTimer::singleShot(0, dialog, &QDialog::accept);
        });
        button->click();
    });
    QColor chosen;
    // Blocks until the handlers above have finished. The start values, 11 points and dark green,
    // differ from the 15 and magenta picked on the way, so an unchanged result would show.
    const auto result =
        dialogs.chooseFont(font(QStringLiteral("Courier"), 11, false), Qt::darkGreen, &chosen);
    QVERIFY(result.has_value());
    QCOMPARE(colourDialogOpenedOn, QColor(Qt::darkGreen));
    QCOMPARE(result->pointSize(), 15);
    QCOMPARE(chosen, QColor(Qt::magenta));
}

void TstAppearance::realFontDialogCancel()
{
    QtDialogs dialogs;
    onNextDialog([](QDialog* dialog) { dialog->reject(); });
    // Neither the default nor the red passed in, so any write to it on cancel would be seen.
    QColor chosen = Qt::cyan;
    QVERIFY(!dialogs.chooseFont(QFont(), Qt::red, &chosen).has_value());
    QCOMPARE(chosen, QColor(Qt::cyan));
}

// Lines too long to lay out unwrapped are wrapped anyway; the tool bar says so while that goes
// against the user's setting.
void TstAppearance::longLineNoticeShowsWhileWrapIsForced()
{
    MainFormFixture f;
    const QLabel& notice = *f.form().LongLineNotice;
    RichEdit& edit = f.text();
    f.runCommand(QStringLiteral("wrap_t=manual>>"));
    // isHidden looks at the label's own state; isVisible would also need the whole form to be on
    // the screen.
    QVERIFY(notice.isHidden());

    // One character over the limit is enough to force wrapping, against the manual setting.
    edit.insertPlainText(QString(RichEdit::kLongLine + 1, u'あ'));
    QVERIFY(!notice.isHidden());
    QCOMPARE(edit.lineWrapMode(), QPlainTextEdit::WidgetWidth);
    // The line is as long as before, but wrapping is now what the user asked for, so there is
    // nothing to tell. Going back to manual brings the notice up again without an edit.
    f.runCommand(QStringLiteral("wrap_t=auto>>"));
    QVERIFY(notice.isHidden());
    f.runCommand(QStringLiteral("wrap_t=manual>>"));
    QVERIFY(!notice.isHidden());
    // With the long line replaced, the user's setting applies again and wrapping goes off.
    edit.selectAll();
    edit.insertPlainText(QStringLiteral("short"));
    QVERIFY(notice.isHidden());
    QCOMPARE(edit.lineWrapMode(), QPlainTextEdit::NoWrap);

    const QString path = f.folder() + QStringLiteral("long.txt");
    writeFileBytes(path, "first\r\n" + QByteArray(RichEdit::kLongLine + 1, 'a') + "\r\n");
    f.form().openDocument(path);
    // The notice may come only after openDocument has returned, hence the wait.
    QTRY_VERIFY(!notice.isHidden());
    // Counts lines of text, not rows on the screen: the wrapped line is one, and the line break at
    // the end adds none.
    QCOMPARE(edit.lineCount(), 2);
}

QTEST_MAIN(TstAppearance)
#include "tst_appearance.moc"
