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
    WriterCounts counts;
    counts.manuscriptPages = ManuscriptForm->pages()->index().pageCount();
    CommandEdit->addLine(writerCountLines(counts).last());
}
