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
void chooseEditorFont(TMainForm& form, RichEdit& edit)
{
    QFont initial = form.FontDialog1Font;
    if (initial.pointSize() <= 0)
        initial.setPointSize(pointSizeOf(initial, edit));
    QColor color = form.FontDialog1Color;
    const std::optional<QFont> chosen =
        form.dialogs().chooseFont(initial, form.FontDialog1Color, &color);
    if (!chosen)
        return;
    form.FontDialog1Font = *chosen;
    form.FontDialog1Color = color;
    QFont font = edit.font();
    font.setFamilies(chosen->families().isEmpty() ? QStringList{chosen->family()}
                                                  : chosen->families());
    font.setPointSize(pointSizeOf(*chosen, edit));
    edit.setFont(font);
    setEditorColor(edit, QPalette::Text, color);
}

// One colour dialog for the four colour items, opening on its last confirmed colour.
void chooseEditorColor(TMainForm& form, RichEdit& edit, QPalette::ColorRole role)
{
    const std::optional<QColor> chosen = form.dialogs().chooseColor(form.ColorDialog1Color);
    if (!chosen)
        return;
    form.ColorDialog1Color = *chosen;
    setEditorColor(edit, role, *chosen);
}
} // namespace

void TMainForm::N10Click()
{
    chooseEditorFont(*this, *TextEdit);
}

void TMainForm::N11Click()
{
    chooseEditorColor(*this, *TextEdit, QPalette::Base);
}

void TMainForm::N12Click()
{
    chooseEditorColor(*this, *TextEdit, QPalette::Text);
}

void TMainForm::N13Click()
{
    chooseEditorFont(*this, *CommandEdit);
}

void TMainForm::N14Click()
{
    chooseEditorColor(*this, *CommandEdit, QPalette::Base);
}

void TMainForm::N15Click()
{
    chooseEditorColor(*this, *CommandEdit, QPalette::Text);
}
