/*
 * Carries out the edit commands of the two editors: cut, copy and paste go straight to the editor,
 * and both delete handlers replace the selection with an empty string.
 */
#include "app/TMainForm.h"

#include "editing/EditingAids.h"
#include "platform/RichEdit.h"

void replaceSelectionFromMenu(RichEdit& edit, const QString& s)
{
    // An empty s over a selection still goes through, as a deletion.
    if (edit.isReadOnly() || (s.isEmpty() && edit.selLength() == 0))
        return;
    edit.replaceSelection(s);
}

void TMainForm::CutClick()
{
    TextEdit->cut();
}

void TMainForm::CopyClick()
{
    TextEdit->copy();
}

void TMainForm::PasteClick()
{
    TextEdit->paste();
}

void TMainForm::DeleteClick()
{
    replaceSelectionFromMenu(*TextEdit, QString());
}

void TMainForm::Cut6Click()
{
    CommandEdit->cut();
}

void TMainForm::Copy6Click()
{
    CommandEdit->copy();
}

void TMainForm::Paste6Click()
{
    CommandEdit->paste();
}

void TMainForm::Delete1Click()
{
    replaceSelectionFromMenu(*CommandEdit, QString());
}
