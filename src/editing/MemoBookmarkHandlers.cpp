#include "app/TMainForm.h"

#include "platform/RichEdit.h"

#include <QAction>

void TMainForm::WriteMemoClick()
{
    Core.MemoText += TextEdit->selectedText() + QStringLiteral("\n\n");
}

void TMainForm::MemoReadClick()
{
    CommandEdit->clearText();
    CommandEdit->addLine(Core.MemoText);
}

namespace {
// Both items of a bookmark show its flag. An item is checkable only while its mark is on, so
// an unset bookmark shows no empty box, and a click never flips a mark on its own.
void showBookmark(QAction* item, bool set)
{
    item->setCheckable(set);
    item->setChecked(set);
}
} // namespace

void TMainForm::markingClick(int bookmark)
{
    Core.BookmarkPos[bookmark] = qint32(TextEdit->selStart());
    Core.BookmarkSet[bookmark] = !Core.BookmarkSet[bookmark];
    showBookmark(MarkingItems[bookmark], Core.BookmarkSet[bookmark]);
    showBookmark(MarkedItems[bookmark], Core.BookmarkSet[bookmark]);
}

void TMainForm::markedClick(int bookmark)
{
    // Choosing a checked item toggled its mark; put it back.
    showBookmark(MarkedItems[bookmark], Core.BookmarkSet[bookmark]);
    if (Core.BookmarkSet[bookmark])
        TextEdit->setCaret(Core.BookmarkPos[bookmark]); // past the end: the end
}

void TMainForm::AllSelectClick()
{
    TextEdit->selectAllText();
}

// A read-only editor keeps its text: undo is a change like any other.
void TMainForm::UndoClick()
{
    if (!TextEdit->isReadOnly())
        TextEdit->undo();
}

void TMainForm::N19Click()
{
    if (!CommandEdit->isReadOnly())
        CommandEdit->undo();
}

void TMainForm::SpeedButton5Click()
{
    UndoClick();
}
