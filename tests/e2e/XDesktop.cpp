// The desktop around the program: openbox, a private session bus and fcitx5 or ibus with Anthy.
#include "XSession.h"

#include "DesktopConfig.h"

#include <QFile>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

namespace {

// Looks along the PATH of the test process itself, not the one startInputMethod() puts together
// for ibus.
bool hasProgram(const QString& name)
{
    return !QStandardPaths::findExecutable(name).isEmpty();
}

// The folder is the plugin path of the Qt this test runs with, so a plugin installed for another
// Qt does not count. The name "ibus" gives
// "platforminputcontexts/libibusplatforminputcontextplugin.so".
bool hasQtInputPlugin(const QString& name)
{
    return QFile::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                         QStringLiteral("/platforminputcontexts/lib") + name +
                         QStringLiteral("platforminputcontextplugin.so"));
}

// Replaces what the file held. The folder must exist already: a file that cannot be opened is
// passed over without a word, so callers make the path first.
void writeFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text);
}

} // namespace

QString XSession::missingWindowManager()
{
    return hasProgram(QStringLiteral("openbox")) ? QString() : QStringLiteral("openbox");
}

// Gathers every gap before answering, so one run names all that has to be installed: with only the
// engine and the Qt plugin absent, fcitx gives "fcitx5-anthy, fcitx5-frontend-qt6". An empty
// string means that all was found.
QString XSession::missingInputMethod(InputMethod method)
{
    QStringList missing;
    if (!hasProgram(QStringLiteral("dbus-daemon")) || !hasProgram(QStringLiteral("dbus-monitor")))
        missing << QStringLiteral("dbus");
    if (method == InputMethod::Fcitx) {
        if (!hasProgram(QStringLiteral("fcitx5")) || !hasProgram(QStringLiteral("fcitx5-remote")))
            missing << QStringLiteral("fcitx5");
        if (!QFile::exists(QStringLiteral("/usr/share/fcitx5/addon/anthy.conf")))
            missing << QStringLiteral("fcitx5-anthy");
        if (!hasQtInputPlugin(QStringLiteral("fcitx5")))
            missing << QStringLiteral("fcitx5-frontend-qt6");
    } else {
        if (!hasProgram(QStringLiteral("ibus-daemon")) || !hasProgram(QStringLiteral("ibus")))
            missing << QStringLiteral("ibus");
        if (!QFile::exists(QStringLiteral("/usr/share/ibus/component/anthy.xml")))
            missing << QStringLiteral("ibus-anthy");
        if (!hasQtInputPlugin(QStringLiteral("ibus")))
            missing << QStringLiteral("qt6-base (its ibus plugin)");
    }
    return missing.join(QStringLiteral(", "));
}

bool XSession::startWindowManager()
{
    // Has to come before environment(), which points HOME and the XDG folders at the private home
    // only once m_home is set. startBus() makes the same check, so the two can run in either order
    // and share one home.
    if (!m_home)
        m_home = std::make_unique<QTemporaryDir>();
    if (!startService(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")}, environment())) {
        tellWhy(QStringLiteral("openbox could not be run"));
        return false;
    }
    // It has taken the screen once it names itself on the root window; generous, by the
    // clock, and over as soon as it has ended.
    const QProcess& openbox = *m_services.back();
    // The wait also ends when openbox has died, so its result alone is no success; the state is
    // looked at again below.
    const bool named = QTest::qWaitFor([&] {
        return openbox.state() == QProcess::NotRunning ||
               x(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")})
                   .contains(QStringLiteral("window id"));
    }, 90000);
    if (named && openbox.state() != QProcess::NotRunning)
        return true;
    tellWhy(openbox.state() == QProcess::NotRunning ? QStringLiteral("openbox ended at its start")
                                                    : QStringLiteral("openbox did not take the screen in 90 s"));
    return false;
}

// Brings up the session bus once; later calls find the address set and return at once. Everything
// started afterwards gets that address through environment().
bool XSession::startBus()
{
    if (!m_busAddress.isEmpty())
        return true;
    if (!m_home)
        m_home = std::make_unique<QTemporaryDir>();
    const QString home = m_home->path();
    // These are the folders environment() names in its XDG variables, made before any service
    // looks for them.
    for (const char* folder : {"/.config", "/.local/share", "/.cache", "/run"})
        QDir().mkpath(home + QLatin1String(folder));
    // Access for the owner alone (0700), as the XDG rules ask of a runtime folder.
    QFile::setPermissions(home + QStringLiteral("/run"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    writeFile(home + QStringLiteral("/bus.conf"), DesktopConfig::busConfig);
    auto bus = std::make_unique<QProcess>();
    bus->setProcessEnvironment(environment());
    m_logged << QStringLiteral("dbus-daemon");
    bus->setStandardErrorFile(logOf(QStringLiteral("dbus-daemon")));
    // A session of its own makes the daemon the leader of a process group whose number is its
    // process id, which is what serviceGroups() reports.
    bus->setChildProcessModifier([] { ::setsid(); });
    // With --nofork the daemon stays the process that QProcess holds, so stopping that one stops
    // the bus. Its address comes on descriptor 1, the pipe read below.
    bus->start(QStringLiteral("dbus-daemon"),
               {QStringLiteral("--config-file=") + home + QStringLiteral("/bus.conf"),
                QStringLiteral("--address=unix:path=") + home + QStringLiteral("/run/bus"),
                QStringLiteral("--nofork"), QStringLiteral("--nosyslog"),
                QStringLiteral("--print-address=1")});
    QByteArray address;
    // The address may arrive in pieces, so reading goes on to the line's end. It gives up when the
    // daemon ends or stays silent for 10 s.
    if (bus->waitForStarted(5000))
        while (!address.endsWith('\n') && bus->waitForReadyRead(10000))
            address += bus->readAllStandardOutput();
    // Handed over even when no address came, so the session's end still cleans it up.
    m_services.push_back(std::move(bus));
    m_busAddress = QString::fromUtf8(address.trimmed());
    if (m_busAddress.isEmpty())
        tellWhy(QStringLiteral("the session bus named no address"));
    return !m_busAddress.isEmpty();
}

// Sets m_imModule only once the input method has answered. environment() turns that into
// QT_IM_MODULE and XMODIFIERS, so a program started before this returns does not get them.
bool XSession::startInputMethod(InputMethod method)
{
    if (!startBus())
        return false;
    const QString config = m_home->path() + QStringLiteral("/.config");
    // Taken after startBus(), so that it holds the bus address. It is a copy: what is changed for
    // ibus below reaches neither the program nor other services.
    QProcessEnvironment env = environment();
    if (method == InputMethod::Fcitx) {
        QDir().mkpath(config + QStringLiteral("/fcitx5"));
        writeFile(config + QStringLiteral("/fcitx5/profile"), DesktopConfig::fcitxProfile);
        writeFile(config + QStringLiteral("/fcitx5/config"), DesktopConfig::fcitxConfig);
        // Only what a Qt program on X needs: no Wayland, tray, notifications or other frontends.
        if (!startService(QStringLiteral("fcitx5"),
                          {QStringLiteral("--disable=wayland,waylandim,notificationitem,notifications,"
                                          "kimpanel,spell,clipboard,emoji,quickphrase,unicode,"
                                          "fcitx4frontend,ibusfrontend")},
                          env)) {
            tellWhy(QStringLiteral("fcitx5 could not be run"));
            return false;
        }
        // Counts tries, not time: the pauses alone make 15 s, and each run of fcitx5-remote may
        // add up to 5 s.
        for (int i = 0; i < 150; ++i) {
            QProcess remote;
            remote.setProcessEnvironment(env);
            remote.start(QStringLiteral("fcitx5-remote"), {});
            if (remote.waitForFinished(5000) && remote.exitCode() == 0) {
                m_imModule = QStringLiteral("fcitx");
                return true;
            }
            QTest::qWait(100);
        }
        tellWhy(QStringLiteral("fcitx5 did not answer on the bus"));
        return false;
    }
    // The Anthy engine is a Python program of the system's: a python3 of its own earlier on
    // the PATH (pyenv) lacks the GObject bindings it is written with.
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin:") + env.value(QStringLiteral("PATH")));
    // Settings stay in the memory of each process, so the user's stored ones are neither read nor
    // changed.
    env.insert(QStringLiteral("GSETTINGS_BACKEND"), QStringLiteral("memory"));
    env.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
    if (!startService(QStringLiteral("ibus-daemon"),
                      {QStringLiteral("--panel=disable"), QStringLiteral("--emoji-extension=disable"),
                       QStringLiteral("--config=disable")},
                      env)) {
        tellWhy(QStringLiteral("ibus-daemon could not be run"));
        return false;
    }
    // "ibus engine anthy" can fail while the daemon starts, and say so even when it took.
    const auto ibus = [&](const QStringList& arguments) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("ibus"), arguments);
        p.waitForFinished(5000);
        return QString::fromUtf8(p.readAllStandardOutput()).trimmed();
    };
    // Sets the engine, then asks which one is active; only the second answer counts.
    for (int i = 0; i < 150; ++i) {
        ibus({QStringLiteral("engine"), QStringLiteral("anthy")});
        if (ibus({QStringLiteral("engine")}) == u"anthy") {
            m_imModule = QStringLiteral("ibus");
            return true;
        }
        QTest::qWait(100);
    }
    tellWhy(QStringLiteral("ibus did not take the Anthy engine"));
    return false;
}

// The key goes to whatever has the focus, so the text field must be focused first. Under fcitx, or
// with no input method, nothing is pressed.
void XSession::switchJapaneseOn()
{
    // Anthy under ibus starts in Latin mode; Ctrl+J is its key for hiragana. fcitx5 was set up
    // to start with it on.
    if (m_imModule == u"ibus")
        key(QStringLiteral("ctrl+j"));
}

bool XSession::waitForJapaneseInput(int timeoutMs)
{
    // Only fcitx is asked for its state; otherwise true says nothing about whether Japanese input
    // is on.
    if (m_imModule != u"fcitx")
        return true;
    // fcitx5-remote tells the state of the focused input context: 0 none, 1 off, 2 on.
    return QTest::qWaitFor([&] {
        // A run that fails or times out gives an empty string, which is not "2", so the polling
        // just goes on.
        return x(QStringLiteral("fcitx5-remote"), {}).trimmed() == u"2";
    }, timeoutMs);
}

// Needs the bus, and must run before the input of interest: calls made before the monitor listens
// are not recorded.
bool XSession::watchCaretRectangles()
{
    if (m_busAddress.isEmpty())
        return false;
    m_monitorLog = m_home->path() + QStringLiteral("/monitor.log");
    auto monitor = std::make_unique<QProcess>();
    monitor->setProcessEnvironment(environment());
    monitor->setStandardOutputFile(m_monitorLog);
    m_logged << QStringLiteral("dbus-monitor");
    monitor->setStandardErrorFile(logOf(QStringLiteral("dbus-monitor")));
    monitor->setChildProcessModifier([] { ::setsid(); });
    monitor->start(QStringLiteral("dbus-monitor"),
                   {QStringLiteral("--address"), m_busAddress,
                    QStringLiteral("type='method_call',interface='org.fcitx.Fcitx.InputContext1'")});
    const bool started = monitor->waitForStarted(5000);
    // Stored before the wait, so the monitor is stopped with the session even if it never writes
    // anything.
    m_services.push_back(std::move(monitor));
    // It listens once its own greeting is in the log.
    for (int i = 0; started && i < 50; ++i) {
        QFile log(m_monitorLog);
        if (log.open(QIODevice::ReadOnly) && log.size() > 0)
            return true;
        QTest::qWait(100);
    }
    return false;
}

// Reads the whole log anew each time, so the list holds all rectangles since the watch began,
// oldest first. It is empty when there is no log to open.
QList<QRect> XSession::caretRectangles() const
{
    QList<QRect> rectangles;
    QFile log(m_monitorLog);
    if (!log.open(QIODevice::ReadOnly))
        return rectangles;
    const QString text = QString::fromUtf8(log.readAll());
    // Each call as dbus-monitor prints it: a header line, then x, y, width and height as
    // "int32 N" lines (the call may still be half written).
    const QRegularExpression call(QStringLiteral(
        "member=SetCursorRect\\S*\\n\\s*int32 (-?\\d+)\\n\\s*int32 (-?\\d+)\\n"
        "\\s*int32 (-?\\d+)\\n\\s*int32 (-?\\d+)\\n"));
    for (QRegularExpressionMatchIterator it = call.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        rectangles << QRect(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(),
                            m.captured(4).toInt());
    }
    return rectangles;
}
