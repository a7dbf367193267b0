#include "XSession.h"

#include "ServiceGroups.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#include <xcb/xcb.h>

XSession::XSession() = default;

XSession::~XSession()
{
    if (m_xcb)
        xcb_disconnect(m_xcb);
    if (m_program.state() != QProcess::NotRunning) {
        m_program.kill();
        m_program.waitForFinished(5000);
    }
    stopServiceGroups(m_services);
    stopServer();
}

void XSession::stopServer()
{
    if (m_server.state() == QProcess::NotRunning)
        return;
    // Asked to end, the server removes its socket itself while it still holds the display's
    // name, so no other server can have made one there yet.
    m_server.terminate();
    if (m_server.waitForFinished(10000))
        return;
    m_server.kill();
    m_server.waitForFinished(5000);
    // Killed, it leaves the socket behind: that goes here, unless another server has made its
    // own there meanwhile (an inode number alone can be reused at once).
    struct stat socket;
    if (m_socketInode != 0 && ::stat(QFile::encodeName(m_socketPath).constData(), &socket) == 0 &&
        socket.st_ino == m_socketInode)
        ::unlink(QFile::encodeName(m_socketPath).constData());
}

QString XSession::logOf(const QString& program) const
{
    return m_logs.filePath(program + QStringLiteral(".log"));
}

void XSession::tellWhy(const QString& what) const
{
    QString said;
    for (const QString& program : m_logged) {
        QFile log(logOf(program));
        if (!log.open(QIODevice::ReadOnly))
            continue;
        // The end of it: why a service gave up comes last.
        if (log.size() > 4000)
            log.seek(log.size() - 4000);
        const QByteArray words = log.readAll().trimmed();
        said += QStringLiteral("\n--- %1 said:\n").arg(program) +
                (words.isEmpty() ? QStringLiteral("(nothing)") : QString::fromUtf8(words));
    }
    qWarning().noquote() << what << said;
}

QProcessEnvironment XSession::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_IM_MODULE"));
    env.remove(QStringLiteral("XMODIFIERS"));
    if (m_home) {
        // Services and the program share a home of their own: nothing reads or writes the
        // machine's user folders.
        const QString home = m_home->path();
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/.local/share"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/.cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home + QStringLiteral("/run"));
    }
    if (!m_busAddress.isEmpty())
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_busAddress);
    else // no bus at all: libdbus would otherwise start one for the display by itself
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                   QStringLiteral("unix:path=") + m_folder.path() + QStringLiteral("/no-bus"));
    if (!m_imModule.isEmpty()) {
        env.insert(QStringLiteral("QT_IM_MODULE"), m_imModule);
        env.insert(QStringLiteral("XMODIFIERS"), QStringLiteral("@im=") + m_imModule);
    }
    return env;
}

bool XSession::startServer()
{
    // Xvfb picks a free display itself (by its abstract socket; no lock file) and names it once
    // it accepts clients: choosing a number here raced with other servers started at the same
    // moment. -noreset: by default the server resets whenever its last client leaves and turns
    // away whoever is connecting just then; openbox started while the test polled the root
    // window with short-lived xprop runs died so ("Failed to open the display").
    m_logged << QStringLiteral("Xvfb");
    m_server.setStandardErrorFile(logOf(QStringLiteral("Xvfb")));
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                    QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("1024x768x24"),
                    QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    QByteArray number;
    if (m_server.waitForStarted(10000))
        for (QDeadlineTimer deadline(60000); !number.endsWith('\n') && !deadline.hasExpired();)
            if (m_server.waitForReadyRead(int(std::min<qint64>(deadline.remainingTime(), 1000))))
                number += m_server.readAllStandardOutput();
            else if (m_server.state() == QProcess::NotRunning)
                break;
    bool ok = false;
    number.trimmed().toInt(&ok);
    if (!ok) {
        tellWhy(QStringLiteral("Xvfb named no display"));
        return false;
    }
    m_display = u':' + QString::fromLatin1(number.trimmed());
    m_socketPath = QStringLiteral("/tmp/.X11-unix/X") + QString::fromLatin1(number.trimmed());
    struct stat socket;
    if (::stat(QFile::encodeName(m_socketPath).constData(), &socket) == 0)
        m_socketInode = socket.st_ino;
    return true;
}

bool XSession::startService(const QString& program, const QStringList& arguments,
                            const QProcessEnvironment& env)
{
    auto p = std::make_unique<QProcess>();
    p->setProcessEnvironment(env);
    // Their chatter (fcitx5 prints a backtrace when stopped) is no test output, but tells why
    // a start failed.
    m_logged << program;
    p->setProcessChannelMode(QProcess::MergedChannels);
    p->setStandardOutputFile(logOf(program));
    // Its own process group, so that whatever it spawns is stopped with it.
    p->setChildProcessModifier([] { ::setsid(); });
    p->start(program, arguments);
    const bool started = p->waitForStarted(10000);
    m_services.push_back(std::move(p));
    return started;
}

bool XSession::launchProgram(const QStringList& arguments, const QString& firstWindow)
{
    m_window.clear();
    QProcessEnvironment env = environment();
    env.insert(m_programVariables);
    m_program.setProcessEnvironment(env);
    m_program.setWorkingDirectory(m_folder.path());
    m_program.start(programFolder() + QStringLiteral("korvan"), arguments);
    if (!m_program.waitForStarted(10000))
        return false;
    // Generous: a loaded machine or a cold font cache can make the first start slow.
    m_window = waitForWindow(firstWindow, 90000);
    return !m_window.isEmpty();
}

bool XSession::waitForMainWindow(int timeoutMs)
{
    m_window = waitForWindow(QStringLiteral("^Korvan - "), timeoutMs);
    return !m_window.isEmpty();
}

bool XSession::killProgram()
{
    if (m_program.state() == QProcess::NotRunning)
        return false;
    m_program.kill(); // SIGKILL
    m_window.clear();
    return m_program.waitForFinished(20000);
}

bool XSession::startProgram(const QStringList& arguments)
{
    const QString built = QStringLiteral(KORVAN_BUILD_DIR "/korvan");
    if (!QFile::copy(built, programFolder() + QStringLiteral("korvan")))
        return false;
    return launchProgram(arguments, QStringLiteral("^Korvan - "));
}

bool XSession::restartProgram(const QStringList& arguments)
{
    return restartProgramAsking(QStringLiteral("^Korvan - "), arguments);
}

bool XSession::restartProgramAsking(const QString& pattern, const QStringList& arguments)
{
    if (m_program.state() != QProcess::NotRunning)
        return false;
    return launchProgram(arguments, pattern);
}

bool XSession::waitForProgramExit(int timeoutMs)
{
    return m_program.state() == QProcess::NotRunning || m_program.waitForFinished(timeoutMs);
}

QString XSession::x(const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess p;
    p.setProcessEnvironment(environment());
    p.start(program, arguments);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

namespace {

xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : XCB_ATOM_NONE;
    free(reply);
    return a;
}

} // namespace

// The program's toolkit answers a ping by sending it on to the root window, where this
// connection listens.
bool XSession::ping(quint32 serial, const QDeadlineTimer& deadline)
{
    const xcb_window_t window = m_window.toUInt();
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_xcb)).data->root;
    const xcb_atom_t protocols = atom(m_xcb, "WM_PROTOCOLS");
    const xcb_atom_t ping = atom(m_xcb, "_NET_WM_PING");
    xcb_client_message_event_t message = {};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = protocols;
    message.data.data32[0] = ping;
    message.data.data32[1] = serial;
    message.data.data32[2] = window;
    xcb_send_event(m_xcb, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    xcb_flush(m_xcb);
    while (!deadline.hasExpired()) {
        // A program that ends meanwhile answers no more; its end is what the input did.
        if (m_program.state() == QProcess::NotRunning || m_program.waitForFinished(0))
            return true;
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_xcb)) {
            bool answered = false;
            if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto* reply = reinterpret_cast<const xcb_client_message_event_t*>(event);
                answered = reply->window == root && reply->data.data32[0] == ping &&
                           reply->data.data32[1] == serial && reply->data.data32[2] == window;
            }
            free(event);
            if (answered)
                return true;
        }
        if (xcb_connection_has_error(m_xcb))
            return false;
        pollfd fd{xcb_get_file_descriptor(m_xcb), POLLIN, 0};
        ::poll(&fd, 1, 50);
    }
    return false;
}

bool XSession::waitUntilHandled(int timeoutMs)
{
    if (m_window.isEmpty() || m_program.state() == QProcess::NotRunning)
        return true;
    if (!m_xcb) {
        m_xcb = xcb_connect(m_display.toLocal8Bit().constData(), nullptr);
        if (xcb_connection_has_error(m_xcb)) {
            QTest::qFail("cannot connect to the X server", __FILE__, __LINE__);
            return false;
        }
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_xcb)).data->root;
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_xcb, root, XCB_CW_EVENT_MASK, &mask);
    }
    const QDeadlineTimer deadline(timeoutMs);
    if (ping(++m_pings, deadline) && ping(++m_pings, deadline))
        return true;
    QTest::qFail(qPrintable(QStringLiteral("the program did not handle its input within %1 s")
                                .arg(timeoutMs / 1000)),
                 __FILE__, __LINE__);
    return false;
}

void XSession::click(int px, int py)
{
    clickIn(m_window, px, py);
}

void XSession::clickIn(const QString& window, int px, int py)
{
    x(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), window,
                                 QString::number(px), QString::number(py), QStringLiteral("click"),
                                 QStringLiteral("1")});
    waitUntilHandled();
}

void XSession::type(const QString& text)
{
    x(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                 QStringLiteral("20"), text});
    waitUntilHandled();
}

void XSession::key(const QString& keys)
{
    x(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
    waitUntilHandled();
}

QString XSession::clipboard()
{
    return x(QStringLiteral("xclip"),
             {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
}

QString XSession::copyUntil(const QStringList& keys,
                            const std::function<bool(const QString&)>& done, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    QString text;
    do {
        for (const QString& k : keys)
            key(k);
        text = clipboard();
    } while (!done(text) && !deadline.hasExpired());
    return text;
}

QStringList XSession::windowsNamed(const QString& pattern)
{
    return x(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                         QStringLiteral("--name"), pattern})
        .split(u'\n', Qt::SkipEmptyParts);
}

QString XSession::waitForWindow(const QString& pattern, int timeoutMs)
{
    for (int waited = 0;; waited += 100) {
        const QStringList found = windowsNamed(pattern);
        if (!found.isEmpty() || waited >= timeoutMs)
            return found.value(0);
        QTest::qWait(100);
    }
}

QRect XSession::clientBounds(const QString& window)
{
    const QString info = x(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    const auto field = [&](const char* name) {
        const QRegularExpression re(QString::fromLatin1(name) + QStringLiteral(":\\s*(-?\\d+)"));
        return re.match(info).captured(1).toInt();
    };
    return {field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"),
            field("Height")};
}

QRect XSession::frameBounds(const QString& window)
{
    QRect bounds = clientBounds(window);
    // left, right, top, bottom; a window manager that draws no frame sets none.
    const QRegularExpression extents(QStringLiteral("= (\\d+), (\\d+), (\\d+), (\\d+)"));
    const QRegularExpressionMatch m = extents.match(
        x(QStringLiteral("xprop"), {QStringLiteral("-id"), window, QStringLiteral("_NET_FRAME_EXTENTS")}));
    if (m.hasMatch())
        bounds.adjust(-m.captured(1).toInt(), -m.captured(3).toInt(), m.captured(2).toInt(),
                      m.captured(4).toInt());
    return bounds;
}

QStringList XSession::stacking()
{
    const QString list = x(QStringLiteral("xprop"), {QStringLiteral("-root"),
                                                     QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    QStringList windows;
    QRegularExpressionMatchIterator it =
        QRegularExpression(QStringLiteral("0x[0-9a-f]+")).globalMatch(list);
    while (it.hasNext())
        windows << QString::number(it.next().captured().toULongLong(nullptr, 16));
    return windows;
}

QString XSession::focusedWindow()
{
    return x(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}).trimmed();
}

std::vector<qint64> XSession::serviceGroups() const
{
    std::vector<qint64> groups;
    // One that has ended (an openbox that failed to start) has no id any more: 0 would name
    // the caller's own group.
    for (const auto& p : m_services)
        if (p->processId() > 0)
            groups.push_back(p->processId());
    return groups;
}
