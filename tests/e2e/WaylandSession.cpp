/*
 * Runs a program inside a private headless sway session and drives it from outside. Each child
 * gets an environment built from the session's root folder plus the display, sway socket and bus
 * address found so far. A running child keeps the environment it started with, so
 * startCompositor() comes first and startInputMethod(), if wanted, before startProgram(). After
 * that, windows are polled from sway's tree, keys go through wtype and clicks through a Python
 * helper on a pipe. Long-running helpers collect in m_services, which the destructor stops after
 * the program.
 */
#include "WaylandSession.h"

#include "DesktopConfig.h"
#include "ServiceGroups.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// wlroots will not run as root; nobody owns nothing the session could touch.
constexpr uid_t kUser = 65534;
constexpr gid_t kGroup = 65534;

// Decides whether children must change user and files must change owner; otherwise both steps fall
// away and everything runs as the current user.
bool asRoot()
{
    return ::geteuid() == 0;
}

bool hasProgram(const QString& name)
{
    return !QStandardPaths::findExecutable(name).isEmpty();
}

// Has to match the output resolution in kSwayConfig: sway reads that one, the input helper is told
// this one.
const QSize kScreen(1024, 768);

// Floating windows, as on a desktop: a tiling layout would size them itself.
const char kSwayConfig[] = R"(output HEADLESS-1 resolution 1024x768 position 0 0
xwayland disable
for_window [app_id=".*"] floating enable
)";

} // namespace

WaylandSession::WaylandSession()
{
    // Becomes XDG_RUNTIME_DIR, which must be private to its user, hence the explicit 0700 whatever
    // the umask.
    QDir().mkpath(m_root.path() + QStringLiteral("/run"));
    QDir().mkpath(m_root.path() + QStringLiteral("/home/.config"));
    QDir().mkpath(m_root.path() + QStringLiteral("/program"));
    ::chmod(QFile::encodeName(m_root.path() + QStringLiteral("/run")).constData(), 0700);
    // The root folder stays the test's (0700 too): only the user's own folders inside open to it.
    if (asRoot()) {
        ::chmod(QFile::encodeName(m_root.path()).constData(), 0711);
        // Ownership is not passed down, so /home/.config is listed besides /home. The 0711 above
        // lets the user pass through the root folder without listing it.
        for (const char* folder : {"/run", "/home", "/home/.config", "/program"})
            giveToUser(m_root.path() + QLatin1String(folder));
    }
}

WaylandSession::~WaylandSession()
{
    // The program goes before the compositor and bus it is connected to. The negative pid
    // addresses the whole group that setsid() made in prepareChild(). The state check matters: a
    // process that is not running has pid 0, and kill(0) would hit the test's own group.
    if (m_program.state() != QProcess::NotRunning) {
        ::kill(pid_t(-m_program.processId()), SIGKILL);
        m_program.waitForFinished(5000);
    }
    stopServiceGroups(m_services);
}

// Returns package names, not program names, and an empty string when everything is there. Without
// wtype and wl-paste it gives "wtype, wl-clipboard".
QString WaylandSession::missingPackages()
{
    QStringList missing;
    if (!hasProgram(QStringLiteral("sway")) || !hasProgram(QStringLiteral("swaymsg")))
        missing << QStringLiteral("sway");
    if (!hasProgram(QStringLiteral("wtype")))
        missing << QStringLiteral("wtype");
    if (!hasProgram(QStringLiteral("wl-paste")))
        missing << QStringLiteral("wl-clipboard");
    if (!hasProgram(QStringLiteral("python3")))
        missing << QStringLiteral("python3");
    // Needed only as root, because only then does prepareChild() put setpriv in front of the
    // command.
    if (asRoot() && !hasProgram(QStringLiteral("setpriv")))
        missing << QStringLiteral("util-linux (setpriv)");
    // Qt loads this plugin at run time for the QT_QPA_PLATFORM=wayland that startProgram() sets,
    // so no program search would find it.
    if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::PluginsPath) +
                       QStringLiteral("/platforms/libqwayland-generic.so")))
        missing << QStringLiteral("qt6-wayland");
    return missing.join(QStringLiteral(", "));
}

// What startInputMethod() needs on top of missingPackages(); the compositor starts without any of
// it.
QString WaylandSession::missingInputMethod()
{
    QStringList missing;
    if (!hasProgram(QStringLiteral("dbus-daemon")))
        missing << QStringLiteral("dbus");
    if (!hasProgram(QStringLiteral("fcitx5")) || !hasProgram(QStringLiteral("fcitx5-remote")))
        missing << QStringLiteral("fcitx5");
    // Anthy is an addon that fcitx5 loads, not a program of its own, so its description file is
    // looked for instead.
    if (!QFile::exists(QStringLiteral("/usr/share/fcitx5/addon/anthy.conf")))
        missing << QStringLiteral("fcitx5-anthy");
    // Loaded by the Qt program, not by fcitx5, so startInputMethod() would succeed without it.
    if (!QFile::exists(
            QLibraryInfo::path(QLibraryInfo::PluginsPath) +
            QStringLiteral("/platforminputcontexts/libfcitx5platforminputcontextplugin.so")))
        missing << QStringLiteral("fcitx5-frontend-qt6");
    return missing.join(QStringLiteral(", "));
}

// Does nothing and succeeds when not root. As root it changes this one path only, which must
// already exist.
bool WaylandSession::giveToUser(const QString& path)
{
    return !asRoot() || ::chown(QFile::encodeName(path).constData(), kUser, kGroup) == 0;
}

// Built anew for each child from an empty environment, so it holds what is known at that moment:
// sway itself is started without WAYLAND_DISPLAY and SWAYSOCK, the swaymsg calls after it get
// both.
QProcessEnvironment WaylandSession::environment() const
{
    QProcessEnvironment env;
    // Nothing of the machine's session: its displays, bus, input method or Qt settings.
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/local/bin:/usr/bin:/bin"));
    // UTF-8 without depending on an installed language; run() decodes all output as UTF-8.
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    const QString home = m_root.path() + QStringLiteral("/home");
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_root.path() + QStringLiteral("/run"));
    // wlroots reads these three: an output without a screen, drawing on the CPU, and no failure
    // when there are no input devices.
    env.insert(QStringLiteral("WLR_BACKENDS"), QStringLiteral("headless"));
    env.insert(QStringLiteral("WLR_RENDERER"), QStringLiteral("pixman"));
    env.insert(QStringLiteral("WLR_LIBINPUT_NO_DEVICES"), QStringLiteral("1"));
    if (!m_waylandDisplay.isEmpty())
        env.insert(QStringLiteral("WAYLAND_DISPLAY"), m_waylandDisplay);
    if (!m_swaySocket.isEmpty())
        env.insert(QStringLiteral("SWAYSOCK"), m_swaySocket);
    // No bus at all unless the session runs one: libdbus would otherwise start one itself.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               m_busAddress.isEmpty()
                   ? QStringLiteral("unix:path=") + m_root.path() + QStringLiteral("/run/no-bus")
                   : m_busAddress);
    // Sanitizer settings of the test run reach the program.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (qEnvironmentVariableIsSet(name))
            env.insert(QLatin1String(name), qEnvironmentVariable(name));
    return env;
}

// Prepares but does not start, so callers can still change the output channels or, like
// startProgram(), the environment and folder.
void WaylandSession::prepareChild(QProcess& process, const QString& program,
                                  const QStringList& arguments)
{
    process.setProcessEnvironment(environment());
    process.setWorkingDirectory(m_root.path() + QStringLiteral("/home"));
    // Its own process group, so that whatever it spawns is stopped with it.
    process.setChildProcessModifier([] { ::setsid(); });
    if (asRoot()) {
        // setpriv changes user and then becomes the program, so the pid and group QProcess knows
        // stay right. The "--" keeps the program's own options from setpriv: sway runs as "setpriv
        // --reuid=65534 --regid=65534 --clear-groups -- sway -c ...".
        process.setProgram(QStringLiteral("setpriv"));
        process.setArguments(QStringList{QStringLiteral("--reuid=%1").arg(kUser),
                                         QStringLiteral("--regid=%1").arg(kGroup),
                                         QStringLiteral("--clear-groups"), QStringLiteral("--"),
                                         program} +
                             arguments);
    } else {
        process.setProgram(program);
        process.setArguments(arguments);
    }
}

// True means only that the process started, not that the service is ready; callers poll for that.
// As root it is setpriv whose start is seen.
bool WaylandSession::startService(const QString& program, const QStringList& arguments)
{
    auto p = std::make_unique<QProcess>();
    prepareChild(*p, program, arguments);
    p->setStandardOutputFile(QProcess::nullDevice());
    p->setStandardErrorFile(QProcess::nullDevice());
    p->start();
    const bool started = p->waitForStarted(10000);
    // Kept even when the start was not confirmed, so that a late starter is still stopped with the
    // session.
    m_services.push_back(std::move(p));
    return started;
}

// Runs a short-lived tool to its end and returns its standard output, also after a nonzero exit
// code; a timeout gives an empty string. Callers that must tell failure from empty output pass ok.
QString WaylandSession::run(const QString& program, const QStringList& arguments, int timeoutMs,
                            bool* ok)
{
    QProcess p;
    prepareChild(p, program, arguments);
    p.start();
    const bool finished = p.waitForFinished(timeoutMs);
    if (!finished) {
        ::kill(pid_t(-p.processId()), SIGKILL);
        p.waitForFinished();
    }
    // The exit code means something only after a normal exit, so a crash is ruled out first.
    const bool succeeded = finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (ok)
        *ok = succeeded;
    // A later success does not clear this text, so it belongs to the most recent failure, not
    // necessarily to the last call.
    if (!succeeded)
        m_lastFailure = program + u' ' + arguments.join(u' ') + u' ' +
                        (finished ? QStringLiteral("exited with %1: ").arg(p.exitCode())
                                  : QStringLiteral("did not end in %1 ms: ").arg(timeoutMs)) +
                        QString::fromUtf8(p.readAllStandardError()).trimmed();
    return finished ? QString::fromUtf8(p.readAllStandardOutput()) : QString();
}

bool WaylandSession::startCompositor()
{
    const QString config = m_root.path() + QStringLiteral("/home/sway.config");
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly) || file.write(kSwayConfig) < 0)
        return false;
    file.close();
    giveToUser(config);
    if (!startService(QStringLiteral("sway"), {QStringLiteral("-c"), config}))
        return false;
    // Ready once both its sockets are there and it answers.
    const QDir runtime(m_root.path() + QStringLiteral("/run"));
    for (QDeadlineTimer deadline(20000); !deadline.hasExpired(); QTest::qWait(100)) {
        // Sockets are not regular files; entryList() returns them only with QDir::System.
        const QStringList ipc =
            runtime.entryList({QStringLiteral("sway-ipc.*.sock")}, QDir::System);
        const QStringList displays = runtime.entryList({QStringLiteral("wayland-*")}, QDir::System);
        // The glob also fits names like wayland-1.lock; only "wayland-" followed by digits is a
        // display.
        const QStringList sockets =
            displays.filter(QRegularExpression(QStringLiteral("^wayland-\\d+$")));
        if (ipc.isEmpty() || sockets.isEmpty())
            continue;
        // Set before the probe below, because run() passes both on through environment(). The
        // display stays a bare name: clients look it up in XDG_RUNTIME_DIR.
        m_swaySocket = runtime.filePath(ipc.first());
        m_waylandDisplay = sockets.first();
        bool ok = false;
        // A socket file can exist before sway serves it, so only an answered request counts as
        // ready; otherwise the next round tries again.
        run(QStringLiteral("swaymsg"), {QStringLiteral("-t"), QStringLiteral("get_version")}, 5000,
            &ok);
        if (ok)
            return startInputDevices();
    }
    return false;
}

bool WaylandSession::startInputDevices()
{
    // The session's user may not read the checkout (a clone in a private folder): it reads a
    // copy of its own.
    const QString script = m_root.path() + QStringLiteral("/home/wayland_input.py");
    // QFile::copy() does not overwrite, so this works once per session.
    if (!QFile::copy(QStringLiteral(KORVAN_SOURCE_DIR "/tests/e2e/wayland_input.py"), script) ||
        !giveToUser(script)) {
        qWarning("the input helper could not be copied into the session");
        return false;
    }
    auto p = std::make_unique<QProcess>();
    prepareChild(*p, QStringLiteral("python3"),
                 {script, QString::number(kScreen.width()), QString::number(kScreen.height())});
    p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p->start();
    // Borrowed: m_services owns the process, and moving the unique_ptr leaves the QProcess where
    // it is.
    m_input = p.get();
    m_services.push_back(std::move(p));
    QByteArray answer;
    if (m_input->waitForStarted(10000))
        while (!answer.endsWith('\n') && m_input->waitForReadyRead(20000))
            answer += m_input->readAllStandardOutput();
    // The helper's first line may arrive in pieces, so it was gathered up to the newline. A
    // timeout or an early exit leaves it incomplete and fails here.
    return answer == "ready\n";
}

// Order matters: the configuration files first, then the bus, then fcitx5, which finds the bus
// through the address stored in between.
bool WaylandSession::startInputMethod()
{
    const QString home = m_root.path() + QStringLiteral("/home");
    const QString config = home + QStringLiteral("/.config");
    // The daemon creates its socket in the bus folder, so the session's user must be able to write
    // there.
    for (const QString& folder :
         {config + QStringLiteral("/fcitx5"), home + QStringLiteral("/bus")}) {
        QDir().mkpath(folder);
        giveToUser(folder);
    }
    const auto write = [&](const QString& path, const char* text) {
        QFile f(path);
        const bool written = f.open(QIODevice::WriteOnly) && f.write(text) >= 0;
        f.close();
        return written && giveToUser(path);
    };
    if (!write(config + QStringLiteral("/fcitx5/profile"), DesktopConfig::fcitxProfile) ||
        !write(config + QStringLiteral("/fcitx5/config"), DesktopConfig::fcitxConfig) ||
        !write(home + QStringLiteral("/bus.conf"), DesktopConfig::busConfig))
        return false;

    auto bus = std::make_unique<QProcess>();
    // The --address option overrides the listen entry of the configuration file. With --nofork the
    // daemon stays the process QProcess knows, and --print-address=1 writes the address to
    // standard output, where the loop below reads it.
    prepareChild(*bus, QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--config-file=") + home + QStringLiteral("/bus.conf"),
                  QStringLiteral("--address=unix:path=") + home + QStringLiteral("/bus/socket"),
                  QStringLiteral("--nofork"), QStringLiteral("--nosyslog"),
                  QStringLiteral("--print-address=1")});
    bus->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    bus->start();
    QByteArray address;
    if (bus->waitForStarted(5000))
        while (!address.endsWith('\n') && bus->waitForReadyRead(10000))
            address += bus->readAllStandardOutput();
    // Stored before the address is checked, so that a bus that never reported one is stopped too.
    m_services.push_back(std::move(bus));
    m_busAddress = QString::fromUtf8(address.trimmed());
    if (m_busAddress.isEmpty())
        return false;

    // Only what a Qt program needs: no Wayland or X frontends, tray or notifications.
    if (!startService(QStringLiteral("fcitx5"),
                      {QStringLiteral("--disable=wayland,waylandim,xcb,xim,notificationitem,"
                                      "notifications,kimpanel,spell,clipboard,emoji,quickphrase,"
                                      "unicode,fcitx4frontend,ibusfrontend")}))
        return false;
    // fcitx5-remote fails until fcitx5 answers on the bus.
    for (QDeadlineTimer deadline(15000); !deadline.hasExpired(); QTest::qWait(100)) {
        bool ok = false;
        run(QStringLiteral("fcitx5-remote"), {}, 5000, &ok);
        if (ok)
            return true;
    }
    return false;
}

// Needs a focused input field in the program. The profile makes anthy the default and
// ActiveByDefault switches it on, so state 2 is reached without a key press.
bool WaylandSession::waitForJapaneseInput(int timeoutMs)
{
    // fcitx5-remote tells the state of the focused input context: 0 none, 1 off, 2 on.
    return QTest::qWaitFor(
        [&] { return run(QStringLiteral("fcitx5-remote"), {}, 5000).trimmed() == u"2"; }, timeoutMs);
}

// Takes effect at the next startProgram() and for the program only, not for services or tools.
void WaylandSession::setProgramVariable(const QString& name, const QString& value)
{
    m_programVariables.insert(name, value);
}

bool WaylandSession::writeFile(const QString& name, const QByteArray& bytes)
{
    QFile f(programFolder() + name);
    const bool written = f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    f.close();
    return written && giveToUser(f.fileName());
}

// A missing file and an empty one both give an empty array.
QByteArray WaylandSession::readFile(const QString& name) const
{
    QFile f(programFolder() + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool WaylandSession::startProgram(const QStringList& arguments)
{
    const QString program = programFolder() + QStringLiteral("korvan");
    // Copied once: a second start in the same session reuses the file. QFile::copy() carries the
    // permissions over, so the copy stays executable.
    if (!QFile::exists(program) &&
        (!QFile::copy(QStringLiteral(KORVAN_BUILD_DIR "/korvan"), program) || !giveToUser(program)))
        return false;
    prepareChild(m_program, program, arguments);
    QProcessEnvironment env = m_program.processEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    // Inserted last, so a test's variable wins over the session's, QT_QPA_PLATFORM included.
    env.insert(m_programVariables);
    m_program.setProcessEnvironment(env);
    m_program.setWorkingDirectory(programFolder());
    m_program.setProcessChannelMode(QProcess::ForwardedChannels);
    m_program.start();
    if (!m_program.waitForStarted(10000))
        return false;
    // Generous: a loaded machine or a cold font cache can make the first start slow.
    return waitForWindow(QStringLiteral("^Korvan - "), 90000).id != 0;
}

// waitForFinished() returns false for a process that has already ended, hence the state check
// first.
bool WaylandSession::waitForProgramExit(int timeoutMs)
{
    return m_program.state() == QProcess::NotRunning || m_program.waitForFinished(timeoutMs);
}

// Takes a fresh snapshot at each call. If swaymsg gives no output, the JSON is empty and so is the
// list.
std::vector<WaylandSession::Window> WaylandSession::windows()
{
    const QJsonObject tree =
        QJsonDocument::fromJson(
            run(QStringLiteral("swaymsg"),
                {QStringLiteral("-r"), QStringLiteral("-t"), QStringLiteral("get_tree")}, 10000)
                .toUtf8())
            .object();
    std::vector<Window> found;
    const std::function<void(const QJsonObject&)> walk = [&](const QJsonObject& node) {
        // Outputs, workspaces and plain containers have no app_id; they are only walked through.
        if (node.contains(QStringLiteral("app_id")) &&
            node.value(QStringLiteral("pid")).toInt() > 0) {
            const QJsonObject rect = node.value(QStringLiteral("rect")).toObject();
            const QJsonObject inner = node.value(QStringLiteral("window_rect")).toObject();
            Window w;
            w.id = node.value(QStringLiteral("id")).toInteger();
            w.name = node.value(QStringLiteral("name")).toString();
            // window_rect is relative to rect, so the sum gives screen coordinates: rect at 100,80
            // with window_rect 2,25 600x400 becomes 102,105 600x400. As the output sits at 0,0,
            // click() can use them directly.
            w.content = QRect(
                rect.value(QStringLiteral("x")).toInt() + inner.value(QStringLiteral("x")).toInt(),
                rect.value(QStringLiteral("y")).toInt() + inner.value(QStringLiteral("y")).toInt(),
                inner.value(QStringLiteral("width")).toInt(),
                inner.value(QStringLiteral("height")).toInt());
            w.focused = node.value(QStringLiteral("focused")).toBool();
            found.push_back(w);
        }
        // sway lists floating windows apart, and kSwayConfig makes every window float; "nodes"
        // alone would miss them.
        for (const char* children : {"nodes", "floating_nodes"})
            for (const QJsonValue child : node.value(QLatin1String(children)).toArray())
                walk(child.toObject());
    };
    walk(tree);
    // Sorting by id keeps the order steady however sway rearranges its tree.
    std::sort(found.begin(), found.end(),
              [](const Window& a, const Window& b) { return a.id < b.id; });
    return found;
}

// Looks at least once, even with a timeout of 0, and gives up early when the program has ended.
// Not found is a Window with id 0; of several matches the lowest id wins. The pattern may match
// anywhere in the title unless anchored.
WaylandSession::Window WaylandSession::waitForWindow(const QString& pattern, int timeoutMs)
{
    const QRegularExpression re(pattern);
    for (QDeadlineTimer deadline(timeoutMs);; QTest::qWait(100)) {
        for (const Window& w : windows())
            if (re.match(w.name).hasMatch())
                return w;
        if (deadline.hasExpired() || m_program.state() == QProcess::NotRunning)
            return {};
    }
}

// Like waitForWindow(), but the window must also have the focus. Use it before type() or key(),
// whose keystrokes go to whatever is focused.
WaylandSession::Window WaylandSession::waitForFocus(const QString& pattern, int timeoutMs)
{
    const QRegularExpression re(pattern);
    for (QDeadlineTimer deadline(timeoutMs);; QTest::qWait(50)) {
        for (const Window& w : windows())
            if (w.focused && re.match(w.name).hasMatch())
                return w;
        if (deadline.hasExpired() || m_program.state() == QProcess::NotRunning)
            return {};
    }
}

bool WaylandSession::sway(const QString& command)
{
    bool ok = false;
    run(QStringLiteral("swaymsg"), {command}, 10000, &ok);
    return ok;
}

// Takes screen coordinates, as in Window::content. One line goes out, such as "click 512 384", and
// "done" must come back before the next click. False before the helper has started or after it has
// ended.
bool WaylandSession::click(const QPoint& at)
{
    if (!m_input || m_input->state() != QProcess::Running)
        return false;
    m_input->write(QStringLiteral("click %1 %2\n").arg(at.x()).arg(at.y()).toLatin1());
    QByteArray answer;
    while (!answer.endsWith('\n') && m_input->waitForReadyRead(20000))
        answer += m_input->readAllStandardOutput();
    return answer == "done\n";
}

// Types the text with 20 ms between keystrokes, then presses the named keys in order: "abc" with
// Return becomes "wtype -d 20 abc -k Return". A failure shows only in m_lastFailure.
void WaylandSession::type(const QString& text, const QStringList& keys)
{
    QStringList arguments{QStringLiteral("-d"), QStringLiteral("20"), text};
    for (const QString& k : keys)
        arguments << QStringLiteral("-k") << k;
    run(QStringLiteral("wtype"), arguments);
}

// The last part is the key, those before it are modifiers held around it: "ctrl+shift+z" becomes
// "-M ctrl -M shift -k z -m ctrl -m shift". As "+" separates, that key itself needs its name,
// "plus".
void WaylandSession::key(const QString& keys)
{
    QStringList arguments;
    QStringList parts = keys.split(u'+');
    const QString last = parts.takeLast();
    for (const QString& modifier : parts)
        arguments << QStringLiteral("-M") << modifier;
    arguments << QStringLiteral("-k") << last;
    for (const QString& modifier : parts)
        arguments << QStringLiteral("-m") << modifier;
    run(QStringLiteral("wtype"), arguments);
}

// With -n wl-paste adds no newline of its own, so the text can be compared exactly. Empty also
// when the call fails.
QString WaylandSession::clipboard()
{
    return run(QStringLiteral("wl-paste"), {QStringLiteral("-n")}, 5000);
}

// The program handles the keys in its own time, so the clipboard may still hold older text; the
// whole copy is repeated until done accepts it. After a timeout the last text is returned anyway,
// so callers must check it. Replaces the selection in the focused field.
QString WaylandSession::copyAllUntil(const std::function<bool(const QString&)>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QString text;
    do {
        key(QStringLiteral("ctrl+a"));
        key(QStringLiteral("ctrl+c"));
        text = clipboard();
    } while (!done(text) && !deadline.hasExpired());
    return text;
}

// Each child leads its own group through setsid(), so its pid is also the group id.
std::vector<qint64> WaylandSession::processGroups() const
{
    std::vector<qint64> groups;
    for (const auto& p : m_services)
        groups.push_back(p->processId());
    if (m_program.processId() > 0)
        groups.push_back(m_program.processId());
    return groups;
}
