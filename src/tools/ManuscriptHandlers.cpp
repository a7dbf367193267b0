#include "app/TMainForm.h"

#include "core/WriterCounts.h"
#include "platform/RichEdit.h"
#include "tools/ManuscriptPages.h"
#include "tools/TManuscriptForm.h"

void TMainForm::openManuscript()
{
    if (!ManuscriptForm)
        ManuscriptForm = new TManuscriptForm(context(), this);
    ManuscriptForm->show();
    ManuscriptForm->raise();
    ManuscriptForm->activateWindow();
    ManuscriptForm->showAtCaret();
    // The count goes to the command editor once the whole text is read.
    ManuscriptForm->whenCounted([this](int sheets) {
        WriterCounts counts;
        counts.manuscriptPages = sheets;
        CommandEdit->addLine(writerCountLines(counts).last());
    });
}
