#include "app/JapaneseFonts.h"

#include <QApplication>
#include <QFont>

void useJapaneseFonts()
{
    const QString design = QStringLiteral("ＭＳ Ｐゴシック");
    QFont::insertSubstitutions(design,
                               {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")});
    QFont font = QApplication::font();
    font.setFamily(design);
    QApplication::setFont(font);
}
