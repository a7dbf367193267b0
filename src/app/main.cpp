#include "app/JapaneseFonts.h"
#include "app/TMainForm.h"
#include "core/PackageFolder.h"
#include "platform/InputMethodCheck.h"
#include "platform/LargeBuffers.h"
#include "platform/QtDialogs.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFile>
#include <QLibraryInfo>
#include <QTimer>
#include <QTranslator>
#include <private/qguiapplication_p.h>
#include <qpa/qplatforminputcontext.h>
#include <qpa/qplatforminputcontextfactory_p.h>
#include <qpa/qplatformintegration.h>

namespace {

// What this desktop says about its input method, and what Qt can load for it.
InputMethodSetting currentInputMethodSetting()
{
    InputMethodSetting setting;
    setting.qtImModule = qEnvironmentVariable("QT_IM_MODULE");
    setting.xModifiers = qEnvironmentVariable("XMODIFIERS");
    setting.x11 = QGuiApplication::platformName() == QLatin1String("xcb");
    const QPlatformInputContext* context =
        QGuiApplicationPrivate::platformIntegration()->inputContext();
    // Without a text-input protocol Qt falls back to its plain compose context; only its own
    // Wayland contexts speak to the compositor.
    setting.compositorTextInput =
        !setting.x11 && setting.qtImModule.isEmpty() && context &&
        QByteArray(context->metaObject()->className()).startsWith("QtWaylandClient::");
    setting.pluginKeys = QPlatformInputContextFactory::keys();
    // Only a bus the desktop runs: asking for none would make libdbus start one.
    const QString runtimeBus = qEnvironmentVariable("XDG_RUNTIME_DIR") + QStringLiteral("/bus");
    if (setting.compositorTextInput || !setting.qtImModule.isEmpty() ||
        (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS") && !QFile::exists(runtimeBus)))
        return setting;
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return setting;
    if (bus.interface()->isServiceRegistered(QStringLiteral("org.fcitx.Fcitx5")).value())
        setting.busNames << QStringLiteral("fcitx5");
    if (bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.IBus")).value())
        setting.busNames << QStringLiteral("ibus");
    return setting;
}

} // namespace

int main(int argc, char* argv[])
{
    mapLargeBuffers();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Korvan"));
    QApplication::setApplicationVersion(QStringLiteral(KORVAN_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("io.github.korvan.Korvan"));
    // The program's own texts are Japanese in every locale, so the dialogs Qt draws are too.
    // Without the translation (Debian's qt6-translations-l10n) they stay English.
    QTranslator qtJapanese;
    if (qtJapanese.load(QStringLiteral("qtbase_ja"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtJapanese);

    QCommandLineParser arguments;
    arguments.setApplicationDescription(
        QStringLiteral("Japanese text editor (CP932) with a command pane"));
    arguments.addHelpOption();
    arguments.addVersionOption();
    arguments.addPositionalArgument(QStringLiteral("file"), QStringLiteral("The document to open."),
                                    QStringLiteral("[file]"));
    arguments.process(app);

    useJapaneseFonts();
    const QString executableFolder = QCoreApplication::applicationDirPath();
    const bool ownFolder = canCreateFilesIn(executableFolder) && !ownedByPackage(executableFolder);
    const ProgramFolder folder = chooseProgramFolder(executableFolder, ownFolder, userDataFolder());
    QtDialogs dialogs;
    TMainForm form(folder, dialogs);
    form.show();
    // Without a word the user would only find a window that takes no Japanese.
    const QString inputMethodNotice = missingInputMethodMessage(currentInputMethodSetting());
    if (!inputMethodNotice.isEmpty())
        QTimer::singleShot(0, &form, [&] { dialogs.message(inputMethodNotice); });
    // Shown first, so an error box about the file has its window.
    if (!arguments.positionalArguments().isEmpty())
        form.openAtStart(arguments.positionalArguments().constFirst());
    app.exec();
    return 0;
}
