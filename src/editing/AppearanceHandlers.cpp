#include "app/TMainForm.h"

#include "platform/RichEdit.h"

namespace {
// Points from a font given either way; a pixel height is turned into points at the editor's
// resolution, so the dialog and the settings always see a size in points.
int pointSizeOf(const QFont& font, const QWidget& widget)
{
    if (font.pointSize() > 0)
        return font.pointSize();
    if (font.pointSizeF() > 0)
        return qMax(1, qRound(font.pointSizeF()));
    return qMax(1, qRound(font.pixelSize() * 72.0 / widget.logicalDpiY()));
}

void setEditorColor(RichEdit& edit, QPalette::ColorRole role, const QColor& color)
{
    QPalette p = edit.palette();
    p.setColor(role, color);
    edit.setPalette(p);
}

// One font dialog for both editors, opening on its own last confirmed font and colour. Only
// the name, the size and the colour are taken: the editor keeps its own style.
void chooseEditorFont(EditorContext& context, RichEdit& edit)
{
    DialogMemory& memory = context.dialogMemory;
    QFont initial = memory.FontDialog1Font;
    if (initial.pointSize() <= 0)
        initial.setPointSize(pointSizeOf(initial, edit));
    QColor color = memory.FontDialog1Color;
    const std::optional<QFont> chosen =
        context.dialogs.chooseFont(initial, memory.FontDialog1Color, &color);
    if (!chosen)
        return;
    memory.FontDialog1Font = *chosen;
    memory.FontDialog1Color = color;
    QFont font = edit.font();
    font.setFamilies(chosen->families().isEmpty() ? QStringList{chosen->family()}
                                                  : chosen->families());
    font.setPointSize(pointSizeOf(*chosen, edit));
    edit.setFont(font);
    setEditorColor(edit, QPalette::Text, color);
}

// One colour dialog for the four colour items, opening on its last confirmed colour.
void chooseEditorColor(EditorContext& context, RichEdit& edit, QPalette::ColorRole role)
{
    DialogMemory& memory = context.dialogMemory;
    const std::optional<QColor> chosen = context.dialogs.chooseColor(memory.ColorDialog1Color);
    if (!chosen)
        return;
    memory.ColorDialog1Color = *chosen;
    setEditorColor(edit, role, *chosen);
}
} // namespace

void TMainForm::N10Click()
{
    chooseEditorFont(context(), *TextEdit);
}

void TMainForm::N11Click()
{
    chooseEditorColor(context(), *TextEdit, QPalette::Base);
}

void TMainForm::N12Click()
{
    chooseEditorColor(context(), *TextEdit, QPalette::Text);
}

void TMainForm::N13Click()
{
    chooseEditorFont(context(), *CommandEdit);
}

void TMainForm::N14Click()
{
    chooseEditorColor(context(), *CommandEdit, QPalette::Base);
}

void TMainForm::N15Click()
{
    chooseEditorColor(context(), *CommandEdit, QPalette::Text);
}
