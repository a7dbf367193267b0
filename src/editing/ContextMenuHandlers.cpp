#include "app/TMainForm.h"

#include "editing/PreviewCaption.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>

namespace {
QString clipboardPreview()
{
    return previewCaption(firstLine(QGuiApplication::clipboard()->text()));
}

// At the press point itself: fixed allowances for a window frame would miss it on any
// window manager but the one they were measured on.
void openAtPress(QMenu* menu, const QMouseEvent* event)
{
    menu->popup(event->globalPosition().toPoint());
}
} // namespace

void TMainForm::TextEditMouseDown(QMouseEvent* event)
{
    if (event->button() != Qt::RightButton)
        return;
    refreshPreviews();
    openAtPress(PopupMenu1, event);
}

void TMainForm::CommandEditMouseDown(QMouseEvent* event)
{
    if (event->button() != Qt::RightButton)
        return;
    ViewClpv2->setText(clipboardPreview());
    openAtPress(PopupMenu2, event);
}

// The previews of the text editor's menu: the clipboard and slots 0 to 5.
void TMainForm::refreshPreviews()
{
    ViewClpv->setText(clipboardPreview());
    for (int n = 0; n < 6; ++n)
        ViewSlotv[n]->setText(previewCaption(Core.MemorySlots[n]));
}
