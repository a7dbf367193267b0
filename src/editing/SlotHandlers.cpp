#include "app/TMainForm.h"

#include "editing/EditingAids.h"
#include "platform/RichEdit.h"

void TMainForm::cutToSlot(int slot)
{
    if (TextEdit->isReadOnly())
        return; // like the control's own cut, which neither copies nor removes here
    copyToSlot(slot);
    replaceSelectionFromMenu(*TextEdit, QString());
}

void TMainForm::copyToSlot(int slot)
{
    Core.MemorySlots[slot] = TextEdit->selectedText();
}

void TMainForm::pasteFromSlot(int slot)
{
    replaceSelectionFromMenu(*TextEdit, Core.MemorySlots[slot]);
}
