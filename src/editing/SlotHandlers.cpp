#include "app/TMainForm.h"

#include "editing/EditingAids.h"
#include "platform/RichEdit.h"

// Filling a slot leaves the document alone, so a read-only document still gives its
// selection; only the deletion is refused there.
void TMainForm::cutToSlot(int slot)
{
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
