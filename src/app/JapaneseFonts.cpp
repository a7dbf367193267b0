/*
 * Registers substitutes for the design font's name, then changes only the family of the
 * application font, keeping its size.
 */
#include "app/JapaneseFonts.h"

#include "core/Messages.h"
#include <QApplication>
#include <QFont>

void useJapaneseFonts()
{
    const QString design = Messages::DesignFont;
    QFont::insertSubstitutions(design,
                               {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")});
    QFont font = QApplication::font();
    font.setFamily(design);
    QApplication::setFont(font);
}
