#include "app/JapaneseFonts.h"
#include "app/TMainForm.h"
#include "platform/LargeBuffers.h"
#include "platform/QtDialogs.h"

#include <QApplication>
#include <QCommandLineParser>

int main(int argc, char* argv[])
{
    mapLargeBuffers();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvan"));
    QApplication::setApplicationVersion(QStringLiteral(KORVAN_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("io.github.korvan.Korvan"));

    QCommandLineParser arguments;
    arguments.setApplicationDescription(
        QStringLiteral("Japanese text editor (Shift_JIS) with a command pane"));
    arguments.addHelpOption();
    arguments.addVersionOption();
    arguments.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The document to open."),
                                    QStringLiteral("[file]"));
    arguments.process(app);

    useJapaneseFonts();
    const QString executableFolder = QCoreApplication::applicationDirPath();
    const ProgramFolder folder =
        chooseProgramFolder(executableFolder, canCreateFilesIn(executableFolder), userDataFolder());
    QtDialogs dialogs;
    TMainForm form(folder, dialogs);
    form.show();
    // Shown first, so an error box about the file has its window.
    if (!arguments.positionalArguments().isEmpty())
        form.openAtStart(arguments.positionalArguments().constFirst());
    app.exec();
    return 0;
}
