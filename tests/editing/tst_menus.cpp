/*
 * Drives the main form's two editors and their context menus through simulated mouse presses,
 * typed keys and triggered actions, then compares text, selection, clipboard, memory slots, memo
 * and bookmarks with expected values. Each test that needs the form builds its own
 * MainFormFixture, while the clipboard is shared by the whole process and is cleared before every
 * test function and data row. Functions ending in _data fill the table whose rows the function of
 * the same name fetches. The menu previews are read as action captions, which are expected to
 * change when a menu opens, so those tests press the right button before comparing.
 */
#include "MainFormFixture.h"
#include "editing/PreviewCaption.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>
#include <QMimeData>
#include <QToolButton>

namespace {
// "beta" starts at offset 6 and is 4 long, so setSelection(6, 4) picks it; removing it leaves
// "alpha  gamma" with both spaces.
const QString kText = QStringLiteral("alpha beta gamma");

// Needs the application object to exist, so call it from running tests and not from static
// initialisers.
QClipboard* clipboard()
{
    return QGuiApplication::clipboard();
}

// Presses a button in an editor's text area, as the mouse would.
void press(RichEdit& edit, Qt::MouseButton button, Qt::KeyboardModifiers modifiers,
           QPoint at = QPoint(5, 5))
{
    // In a Qt scroll area the viewport is the child that receives mouse events, so the point is in
    // viewport coordinates.
    QTest::mousePress(edit.viewport(), button, modifiers, at);
    // The release completes the click, so that no button counts as held when the next press is
    // sent.
    QTest::mouseRelease(edit.viewport(), button, modifiers, at);
}

// Hides both menus whichever one is open, since hiding a hidden widget does nothing. A menu left
// open would spoil the next visibility check.
void closeMenus(TMainForm& form)
{
    form.PopupMenu1->hide();
    form.PopupMenu2->hide();
}
} // namespace

// Qt Test finds the tests through the meta-object, so a new one must be declared here as a private
// slot. Q_OBJECT in a .cpp file also needs the moc include at the end.
class TstMenus : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Clipboard contents outlive the fixture, so text from an earlier row would otherwise reach
    // the next one.
    void init() { clipboard()->clear(); }

    void pressOpensMenuOnlyForRightButton_data();
    void pressOpensMenuOnlyForRightButton();
    void menuOpensAtThePressPoint();
    void rightPressKeepsTheSelection();

    void clipboardPreview_data();
    void clipboardPreview();
    void clipboardWithoutText();
    void slotPreviewsFollowTheSlots();
    void previewCaption_data();
    void previewCaption();

    void clipboardItems();
    void undoAfterMenuItems_data();
    void undoAfterMenuItems();
    void emptyCopyToSlotThenPasteDeletes();
    void cutToSlotLeavesTheClipboard();
    void pasteFromSlotTwice();
    void slotKeepsLineBreaks();
    void deletingNothingChangesNothing();
    void readOnlyTextIsNotChanged();

    void memoWriteAndRead();
    void memoReadReplacesCommandText();
    void bookmarkSetAndClear();
    void bookmarkReturn();
    void bookmarkPastTheEnd();
    void selectAll();
    void undoActsOnItsOwnEditor_data();
    void undoActsOnItsOwnEditor();
};

void TstMenus::pressOpensMenuOnlyForRightButton_data()
{
    QTest::addColumn<bool>("inCommandEditor");
    QTest::addColumn<Qt::MouseButton>("button");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("opens");
    // A row value must have exactly the type of its column, hence a flags object here and the
    // explicit conversions below instead of bare enumerators.
    const Qt::KeyboardModifiers none;
    // Six presses for each of the two editors give 12 rows; a modifier key must not stop a right
    // press from opening the menu.
    for (bool command : {false, true}) {
        const char* where = command ? "command" : "text";
        QTest::addRow("%s left", where) << command << Qt::LeftButton << none << false;
        QTest::addRow("%s middle", where) << command << Qt::MiddleButton << none << false;
        QTest::addRow("%s right", where) << command << Qt::RightButton << none << true;
        QTest::addRow("%s right+ctrl", where)
            << command << Qt::RightButton << Qt::KeyboardModifiers(Qt::ControlModifier) << true;
        QTest::addRow("%s right+shift", where)
            << command << Qt::RightButton << Qt::KeyboardModifiers(Qt::ShiftModifier) << true;
        QTest::addRow("%s right+alt", where)
            << command << Qt::RightButton << Qt::KeyboardModifiers(Qt::AltModifier) << true;
    }
}

// A press refreshes the clipboard preview only when it opens the menu.
void TstMenus::pressOpensMenuOnlyForRightButton()
{
    QFETCH(bool, inCommandEditor);
    QFETCH(Qt::MouseButton, button);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, opens);
    MainFormFixture f;
    // Set after the form is built and before the press, so a caption with this text can be
    // credited to the press.
    clipboard()->setText(QStringLiteral("from another program"));
    RichEdit& edit = inCommandEditor ? f.command() : f.text();
    QMenu* menu = inCommandEditor ? f.form().PopupMenu2 : f.form().PopupMenu1;
    QMenu* other = inCommandEditor ? f.form().PopupMenu1 : f.form().PopupMenu2;
    QAction* preview = inCommandEditor ? f.form().ViewClpv2 : f.form().ViewClpv;

    press(edit, button, modifiers);
    QCOMPARE(menu->isVisible(), opens);
    // Each editor has its own menu, and a press in one must not open the menu of the other.
    QVERIFY(!other->isVisible());
    // The caption starts empty and must stay so after a left or middle press, although the
    // clipboard has text by then.
    QCOMPARE(preview->text(), opens ? QStringLiteral("from another program") : QString());
    closeMenus(f.form());
}

void TstMenus::menuOpensAtThePressPoint()
{
    MainFormFixture f;
    // QMenu shifts a popup that would cross a screen edge, and its position would then differ from
    // the press point. The top left corner leaves room to the right and below.
    f.form().move(0, 0);
    for (RichEdit* edit : {&f.text(), &f.command()}) {
        QMenu* menu = edit == &f.text() ? f.form().PopupMenu1 : f.form().PopupMenu2;
        // Unequal coordinates let the comparison notice x and y being swapped.
        const QPoint at(12, 7);
        press(*edit, Qt::RightButton, {}, at);
        QVERIFY(menu->isVisible());
        QCOMPARE(menu->pos(), edit->viewport()->mapToGlobal(at));
        closeMenus(f.form());
    }
}

// The slot items act on the selection, so opening the menu must not move it.
void TstMenus::rightPressKeepsTheSelection()
{
    MainFormFixture f;
    f.text().setText(kText);
    f.text().setSelection(6, 4);
    // The point is near the start of the text, away from "beta", so a press that moved the caret
    // there would lose the selection.
    press(f.text(), Qt::RightButton, {}, QPoint(2, 2));
    closeMenus(f.form());
    QCOMPARE(f.text().selectedText(), QStringLiteral("beta"));
}

void TstMenus::clipboardPreview_data()
{
    QTest::addColumn<QString>("clip");
    QTest::addColumn<QString>("caption");
    // Only the first line is expected, and no ellipsis stands for the lines left out.
    QTest::newRow("two lines LF") << "abc\ndef"
                                  << "abc";
    QTest::newRow("two lines CR LF") << "abc\r\ndef"
                                     << "abc";
    // The first line is empty here, so the caption is empty too; the preview does not search for
    // the first line with text.
    QTest::newRow("leading break") << "\nabc"
                                   << "";
    // A menu takes a single ampersand as the mark of a shortcut letter, so it must be doubled to
    // be drawn as one.
    QTest::newRow("ampersand shown") << "A&B"
                                     << "A&&B";
    QTest::newRow("japanese") << "日本語の文"
                              << "日本語の文";
    // Far longer than the 50 characters once shown, still far narrower than any screen.
    QTest::newRow("long first line")
        << QString(60, u'x') + "\nrest" << QString(60, u'x');
}

void TstMenus::clipboardPreview()
{
    QFETCH(QString, clip);
    QFETCH(QString, caption);
    MainFormFixture f;
    clipboard()->setText(clip);
    press(f.text(), Qt::RightButton, {});
    press(f.command(), Qt::RightButton, {});
    closeMenus(f.form());
    // Hiding a menu leaves its actions' captions alone, so they can still be compared after
    // closing.
    QCOMPARE(f.form().ViewClpv->text(), caption);
    QCOMPARE(f.form().ViewClpv2->text(), caption);
    QCOMPARE(clipboard()->text(), clip); // reading it changes nothing
}

void TstMenus::clipboardWithoutText()
{
    MainFormFixture f;
    // Fills the caption first, so that the empty one at the end proves it was cleared and not
    // merely never set.
    clipboard()->setText(QStringLiteral("old"));
    press(f.text(), Qt::RightButton, {});
    closeMenus(f.form());
    QCOMPARE(f.form().ViewClpv->text(), QStringLiteral("old"));
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    // Replaces the whole clipboard content, so no text is left beside the picture.
    clipboard()->setImage(picture);
    press(f.text(), Qt::RightButton, {});
    closeMenus(f.form());
    QCOMPARE(f.form().ViewClpv->text(), QString());
}

void TstMenus::slotPreviewsFollowTheSlots()
{
    MainFormFixture f;
    TMainForm& form = f.form();
    f.text().setText(kText);
    f.text().setSelection(6, 4);
    // Slot 3 is filled before slot 0, so captions handed out in the order of copying would fail
    // the checks below.
    form.CopySlot[3]->trigger();
    f.text().setSelection(0, 5);
    form.CopySlot[0]->trigger();
    press(f.text(), Qt::RightButton, {});
    closeMenus(form);
    QCOMPARE(form.ViewSlotv[3]->text(), QStringLiteral("beta"));
    QCOMPARE(form.ViewSlotv[0]->text(), QStringLiteral("alpha"));
    // Nothing was copied to slot 5, so its caption stays empty.
    QCOMPARE(form.ViewSlotv[5]->text(), QString());

    // The command editor's menu has no slot previews and leaves these as they were.
    f.text().setSelection(11, 5);
    // Slot 3 now holds "gamma", but its caption must go on saying "beta" until the text editor's
    // menu opens again.
    form.CopySlot[3]->trigger();
    press(f.command(), Qt::RightButton, {});
    closeMenus(form);
    QCOMPARE(form.ViewSlotv[3]->text(), QStringLiteral("beta"));
    press(f.text(), Qt::RightButton, {});
    closeMenus(form);
    QCOMPARE(form.ViewSlotv[3]->text(), QStringLiteral("gamma"));
}

void TstMenus::previewCaption_data()
{
    // A room of 6 characters by 3 lines, each character as wide as one unit.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("caption");
    QTest::newRow("empty") << ""
                           << "";
    // CR LF counts as one break, so no empty line appears between "a" and "b".
    QTest::newRow("line breaks stay, one each") << "a\r\nb\nc"
                                                << "a\nb\nc";
    QTest::newRow("lone CR a break") << "a\rb"
                                     << "a\nb";
    QTest::newRow("final break dropped") << "ab\r\n"
                                         << "ab";
    QTest::newRow("tab") << "a\tb"
                         << "a b";
    // The caption has 7 characters in a room of 6 and is still not cut: width counts the 4
    // characters of the text as drawn, before the ampersands are doubled.
    QTest::newRow("ampersands shown as they are") << "&&x&"
                                                  << "&&&&x&&";
    QTest::newRow("exactly the width") << "abcdef"
                                       << "abcdef";
    // Seven characters do not fit in 6, and the ellipsis needs a place of its own, so 5 are kept.
    QTest::newRow("one over the width") << "abcdefg"
                                        << "abcde…";
    QTest::newRow("each long line cut") << "abcdefgh\nxyzuvwst\nok"
                                        << "abcde…\nxyzuv…\nok";
    QTest::newRow("exactly the lines") << "a\nb\nc"
                                       << "a\nb\nc";
    // Of four lines three fit, and the ellipsis on the last one shown tells that more follow.
    QTest::newRow("more lines than fit") << "a\nb\nc\nd"
                                         << "a\nb\nc…";
    // One character stored as two UTF-16 units. The text measures 7, so 5 characters and the
    // ellipsis remain; keeping 5 units instead would cut the pair in half.
    const QString pair = QStringLiteral("𠮷");
    QTest::newRow("surrogate pair not split") << "abcd" + pair + "xy"
                                              << "abcd" + pair + u'…';
}

void TstMenus::previewCaption()
{
    QFETCH(QString, text);
    QFETCH(QString, caption);
    // Measures by counting code points, so the result depends on no font and a surrogate pair is
    // one wide.
    const PreviewRoom room{6, 3, [](QStringView s) { return int(s.toUcs4().size()); }};
    // The leading colons are needed: inside this class the plain name finds the test slot and not
    // the function under test.
    QCOMPARE(::previewCaption(text, room), caption);
}

void TstMenus::clipboardItems()
{
    MainFormFixture f;
    TMainForm& form = f.form();
    f.text().setText(kText);
    f.text().setSelection(6, 4);
    form.Copy->trigger();
    QCOMPARE(clipboard()->text(), QStringLiteral("beta"));
    QCOMPARE(f.document(), kText);

    // Copy left the selection in place, so this removes the same "beta" and puts it on the
    // clipboard again.
    form.Cut->trigger();
    QCOMPARE(f.document(), QStringLiteral("alpha  gamma"));
    f.text().setCaret(0);
    form.Paste->trigger();
    QCOMPARE(f.document(), QStringLiteral("betaalpha  gamma"));

    f.command().setText(QStringLiteral("one two"));
    f.command().setSelection(0, 3);
    form.Cut6->trigger();
    QCOMPARE(f.command().text(), QStringLiteral(" two"));
    QCOMPARE(clipboard()->text(), QStringLiteral("one"));
    // The text is " two" by now, so offset 1 skips the space.
    f.command().setSelection(1, 3);
    form.Copy6->trigger();
    QCOMPARE(clipboard()->text(), QStringLiteral("two"));
    f.command().setCaret(0);
    form.Paste6->trigger();
    QCOMPARE(f.command().text(), QStringLiteral("two two"));
    // Selects "two " with its space. The clipboard holds "two" without one, so a delete that also
    // copied would show in the last check.
    f.command().setSelection(0, 4);
    form.Delete1->trigger();
    QCOMPARE(f.command().text(), QStringLiteral("two"));
    QCOMPARE(clipboard()->text(), QStringLiteral("two")); // delete leaves the clipboard
}

// Sets down which edits one undo takes back: clipboard cut and paste, but neither the delete items
// nor those working on slots. Every row starts with "beta" selected in kText.
void TstMenus::undoAfterMenuItems_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("after");
    QTest::addColumn<QString>("afterUndo");
    QTest::newRow("cut comes back") << "Cut"
                                    << "alpha  gamma" << kText;
    // The paste replaces the selection, and a single undo must both remove "CLIP" and bring back
    // "beta".
    QTest::newRow("paste goes again") << "Paste"
                                      << "alpha CLIP gamma" << kText;
    QTest::newRow("delete stays") << "Delete"
                                  << "alpha  gamma"
                                  << "alpha  gamma";
    QTest::newRow("cut to slot stays") << "Cut1"
                                       << "alpha  gamma"
                                       << "alpha  gamma";
    QTest::newRow("paste from slot stays") << "Paste1"
                                           << "alpha SLOT gamma"
                                           << "alpha SLOT gamma";
    QTest::newRow("command cut comes back") << "Cut6"
                                            << "alpha  gamma" << kText;
    QTest::newRow("command delete stays") << "Delete1"
                                          << "alpha  gamma"
                                          << "alpha  gamma";
}

void TstMenus::undoAfterMenuItems()
{
    QFETCH(QString, item);
    QFETCH(QString, after);
    QFETCH(QString, afterUndo);
    MainFormFixture f;
    TMainForm& form = f.form();
    // In this table names ending in 6 and Delete1 belong to the command editor; Cut1 and Paste1
    // act on the text editor. The flag also picks the matching undo action.
    const bool command = item.endsWith(u'6') || item == QStringLiteral("Delete1");
    RichEdit& edit = command ? f.command() : f.text();
    clipboard()->setText(QStringLiteral("CLIP"));
    // Cut1 and Paste1 use the slot with index 1, so Paste1 inserts this text.
    form.Core.MemorySlots[1] = QStringLiteral("SLOT");
    edit.setText(kText);
    edit.setSelection(6, 4);
    // The lookup goes by object name and gives null for a misspelt row, hence the check before
    // triggering.
    auto* action = form.findChild<QAction*>(item);
    QVERIFY(action);
    action->trigger();
    QCOMPARE(edit.text(), after);
    (command ? form.N19 : form.Undo)->trigger();
    QCOMPARE(edit.text(), afterUndo);
}

void TstMenus::emptyCopyToSlotThenPasteDeletes()
{
    MainFormFixture f;
    TMainForm& form = f.form();
    // An earlier value shows that copying an empty selection overwrites the slot and does not skip
    // it.
    form.Core.MemorySlots[2] = QStringLiteral("old");
    f.text().setText(kText);
    f.text().setCaret(3);
    form.CopySlot[2]->trigger();
    QCOMPARE(form.Core.MemorySlots[2], QString());
    f.text().setSelection(6, 4);
    // Pasting replaces the selection with the slot's empty text, which amounts to deleting "beta"
    // and leaves the caret at 6.
    form.PasteSlot[2]->trigger();
    QCOMPARE(f.document(), QStringLiteral("alpha  gamma"));
    QCOMPARE(f.text().selStart(), 6);
    QCOMPARE(f.text().selLength(), 0);
}

void TstMenus::cutToSlotLeavesTheClipboard()
{
    MainFormFixture f;
    TMainForm& form = f.form();
    clipboard()->setText(QStringLiteral("earlier"));
    f.text().setText(kText);
    f.text().setSelection(6, 4);
    form.CutSlot[0]->trigger();
    QCOMPARE(form.Core.MemorySlots[0], QStringLiteral("beta"));
    QCOMPARE(f.document(), QStringLiteral("alpha  gamma"));
    QCOMPARE(clipboard()->text(), QStringLiteral("earlier"));
    // The cut left the caret between the two spaces, so the older clipboard text lands where
    // "beta" was.
    form.Paste->trigger();
    QCOMPARE(f.document(), QStringLiteral("alpha earlier gamma"));
}

void TstMenus::pasteFromSlotTwice()
{
    MainFormFixture f;
    TMainForm& form = f.form();
    clipboard()->setText(QStringLiteral("clip"));
    form.Core.MemorySlots[5] = QStringLiteral("五");
    f.text().setText(kText);
    f.text().setCaret(5);
    form.PasteSlot[5]->trigger();
    // The second paste needs no new caret: each one moves it past the inserted character, from 5
    // to 6 to 7. The slot is not used up.
    form.PasteSlot[5]->trigger();
    QCOMPARE(f.document(), QStringLiteral("alpha五五 beta gamma"));
    QCOMPARE(f.text().selStart(), 7);
    QCOMPARE(form.Core.MemorySlots[5], QStringLiteral("五"));
    QVERIFY(f.text().isModified());
    QCOMPARE(clipboard()->text(), QStringLiteral("clip"));
}

// A slot holds the selection with its line breaks and gives the same lines back.
void TstMenus::slotKeepsLineBreaks()
{
    MainFormFixture f;
    TMainForm& form = f.form();
    f.text().setText(QStringLiteral("one\r\ntwo\r\nthree"));
    f.text().setSelection(2, 6); // "e", break, "two", CR LF counting 2
    form.CopySlot[4]->trigger();
    QCOMPARE(form.Core.MemorySlots[4], QStringLiteral("e\r\ntwo"));
    // Appends at the very end, so the slot's first "e" joins "three" and its break starts a fourth
    // line.
    f.text().setCaret(f.text().length());
    form.PasteSlot[4]->trigger();
    QCOMPARE(f.document(), QStringLiteral("one\r\ntwo\r\nthreee\r\ntwo"));
    QCOMPARE(f.text().logicalLineCount(), 4);
}

// With nothing selected and nothing to insert, no item marks the document modified.
void TstMenus::deletingNothingChangesNothing()
{
    MainFormFixture f;
    TMainForm& form = f.form();
    f.text().setText(kText);
    // The caret stands before the last "a" of "alpha", so a Delete item acting like the Delete key
    // would remove that letter.
    f.text().setCaret(4);
    form.Delete->trigger();
    form.CutSlot[1]->trigger();
    // Slot 2 was never filled, so there is nothing to insert.
    form.PasteSlot[2]->trigger();
    QCOMPARE(f.document(), kText);
    QVERIFY(!f.text().isModified());
    QCOMPARE(f.text().selStart(), 4);
}

void TstMenus::readOnlyTextIsNotChanged()
{
    MainFormFixture f;
    TMainForm& form = f.form();
    clipboard()->setText(QStringLiteral("clip"));
    // Gives the slot paste something to insert, so an unchanged document means that it was
    // refused.
    form.Core.MemorySlots[0] = QStringLiteral("slot");
    f.text().setText(kText);
    f.text().setSelection(0, 5);
    f.text().setReadOnly(true);
    // The order matters: the slot paste runs while slot 0 still holds "slot", and the slot cut
    // then replaces that with "alpha".
    for (QAction* item : {form.Cut, form.Paste, form.Delete, form.PasteSlot[0], form.CutSlot[0]})
        item->trigger();
    QCOMPARE(f.document(), kText);
    // Filling a slot changes no document: cut fills it and only the deletion is refused.
    QCOMPARE(form.Core.MemorySlots[0], QStringLiteral("alpha"));
    form.CopySlot[1]->trigger();
    QCOMPARE(form.Core.MemorySlots[1], QStringLiteral("alpha")); // copying is still fine
    QVERIFY(!f.text().isModified());
}

void TstMenus::memoWriteAndRead()
{
    MainFormFixture f;
    TMainForm& form = f.form();
    form.MemoRead->trigger();
    QCOMPARE(f.command().text(), QStringLiteral("\r\n")); // empty memo: one line break

    f.text().setText(QStringLiteral("abc xyz"));
    f.text().setSelection(0, 3);
    form.WriteMemo->trigger();
    f.text().setSelection(4, 3);
    form.WriteMemo->trigger();
    // Each write appends the selection and two line feeds, keeping what the memo already held.
    QCOMPARE(form.Core.MemoText, QStringLiteral("abc\n\nxyz\n\n"));
    QCOMPARE(f.document(), QStringLiteral("abc xyz"));
    QCOMPARE(f.text().selectedText(), QStringLiteral("xyz"));

    f.text().setCaret(1);
    // With nothing selected the two line feeds are still appended.
    form.WriteMemo->trigger();
    QCOMPARE(form.Core.MemoText, QStringLiteral("abc\n\nxyz\n\n\n\n"));
    form.MemoRead->trigger();
    form.MemoRead->trigger(); // shown once: the command editor is cleared each time
    // The memo's 6 line feeds become CR LF, and showing it adds one more break, which makes 7.
    QCOMPARE(f.command().text(), QStringLiteral("abc\r\n\r\nxyz\r\n\r\n\r\n\r\n\r\n"));
}

// The command editor's earlier text is gone for good, undo included.
void TstMenus::memoReadReplacesCommandText()
{
    MainFormFixture f;
    TMainForm& form = f.form();
    form.Core.MemoText = QStringLiteral("memo\n\n");
    f.command().setFocus();
    // Typed and not set, so that the undo history holds something that could wrongly come back.
    QTest::keyClicks(&f.command(), QStringLiteral("typed"));
    QCOMPARE(f.command().text(), QStringLiteral("typed"));
    form.MemoRead->trigger();
    QCOMPARE(f.command().text(), QStringLiteral("memo\r\n\r\n\r\n"));
    // Undo in the command editor must restore neither the typed text nor an empty editor.
    form.N19->trigger();
    QCOMPARE(f.command().text(), QStringLiteral("memo\r\n\r\n\r\n"));
}

void TstMenus::bookmarkSetAndClear()
{
    MainFormFixture f;
    TMainForm& form = f.form();
    f.text().setText(QString(40, u'x'));
    f.text().setSelection(10, 5);
    form.MarkingItems[1]->trigger();
    // The bookmark takes the start of the selection, and both menu items for it show a check mark.
    QCOMPARE(form.Core.BookmarkPos[1], 10);
    QVERIFY(form.Core.BookmarkSet[1]);
    QVERIFY(form.MarkingItems[1]->isChecked());
    QVERIFY(form.MarkedItems[1]->isChecked());
    for (int n : {0, 2})
        QVERIFY(!form.MarkingItems[n]->isChecked() && !form.MarkedItems[n]->isChecked());

    form.MarkedItems[1]->trigger(); // returning changes no mark
    // Triggering a checkable QAction flips its own check mark, so the form has to keep it in step
    // with BookmarkSet.
    QVERIFY(form.MarkingItems[1]->isChecked());
    QVERIFY(form.MarkedItems[1]->isChecked());

    f.text().setCaret(20);
    form.MarkingItems[1]->trigger();
    QVERIFY(!form.Core.BookmarkSet[1]);
    // Clearing still records the caret, so BookmarkSet and not the position tells whether a
    // bookmark exists.
    QCOMPARE(form.Core.BookmarkPos[1], 20);
    QVERIFY(!form.MarkingItems[1]->isChecked());
    QVERIFY(!form.MarkedItems[1]->isChecked());
}

void TstMenus::bookmarkReturn()
{
    MainFormFixture f;
    TMainForm& form = f.form();
    f.text().setText(QStringLiteral("line one\r\nline two"));
    f.text().setSelection(2, 3);
    form.MarkedItems[0]->trigger(); // unset: nothing moves
    QCOMPARE(f.text().selStart(), 2);
    QCOMPARE(f.text().selLength(), 3);

    // Offset 12 is in the second line: 8 characters, 2 for CR LF, then "li". Returning there also
    // drops the selection.
    f.text().setCaret(12);
    form.MarkingItems[0]->trigger();
    f.text().setSelection(0, 4);
    form.MarkedItems[0]->trigger();
    QCOMPARE(f.text().selStart(), 12);
    QCOMPARE(f.text().selLength(), 0);
}

void TstMenus::bookmarkPastTheEnd()
{
    MainFormFixture f;
    TMainForm& form = f.form();
    f.text().setText(QString(600, u'y'));
    f.text().setCaret(500);
    form.MarkingItems[2]->trigger();
    // Removes offsets 100 to 599, so the bookmark at 500 now points beyond the 100 characters
    // left.
    f.text().setSelection(100, 500);
    form.Delete->trigger();
    QCOMPARE(f.text().length(), 100);
    // Moves the caret off the end first, so that arriving at 100 can only come from the jump.
    f.text().setCaret(3);
    form.MarkedItems[2]->trigger();
    QCOMPARE(f.text().selStart(), 100);
    QCOMPARE(form.Core.BookmarkPos[2], 500); // not adjusted
}

void TstMenus::selectAll()
{
    MainFormFixture f;
    f.text().setText(QStringLiteral("one\r\ntwo"));
    // From inside the first line the selection must reach back to the start as well as across the
    // break.
    f.text().setCaret(2);
    f.form().AllSelect->trigger();
    QCOMPARE(f.text().selectedText(), QStringLiteral("one\r\ntwo"));
}

void TstMenus::undoActsOnItsOwnEditor_data()
{
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<bool>("textUndone");
    QTest::addColumn<bool>("commandUndone");
    QTest::newRow("text menu") << "Undo" << true << false;
    // The tool bar button undoes in the text editor, like that editor's menu item.
    QTest::newRow("tool bar") << "SpeedButton5" << true << false;
    QTest::newRow("command menu") << "N19" << false << true;
}

void TstMenus::undoActsOnItsOwnEditor()
{
    QFETCH(QString, trigger);
    QFETCH(bool, textUndone);
    QFETCH(bool, commandUndone);
    MainFormFixture f;
    TMainForm& form = f.form();
    // Typing gives both editors an undo step, so an undo reaching the wrong one would show. One
    // undo takes back all three letters.
    QTest::keyClicks(&f.text(), QStringLiteral("doc"));
    QTest::keyClicks(&f.command(), QStringLiteral("cmd"));
    // The name belongs to a button or to an action; the typed lookup gives null for an action,
    // which leads to the other branch.
    if (auto* button = form.findChild<QToolButton*>(trigger))
        button->click();
    else
        form.findChild<QAction*>(trigger)->trigger();
    QCOMPARE(f.document(), textUndone ? QString() : QStringLiteral("doc"));
    QCOMPARE(f.command().text(), commandUndone ? QString() : QStringLiteral("cmd"));
}

// Supplies main with the application object that the widgets and the clipboard need.
QTEST_MAIN(TstMenus)
#include "tst_menus.moc"
