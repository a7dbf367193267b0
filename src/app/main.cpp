#include "app/TMainForm.h"
#include "platform/QtDialogs.h"

#include <QApplication>
#include <QFont>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvan"));
    // The design font does not exist on Linux: use the Japanese gothic fonts Debian ships.
    QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"),
                               {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")});
    QtDialogs dialogs;
    TMainForm form(ProgramFolder{QCoreApplication::applicationDirPath() + u'/'}, dialogs);
    form.show();
    app.exec();
    return 0;
}
