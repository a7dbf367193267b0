#pragma once

#include <QDeadlineTimer>
#include <QProcess>
#include <QRect>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

struct xcb_connection_t;

// A private X server (Xvfb) and the built program running in it, driven with real key and
// mouse events through xdotool, read back through the X clipboard. On request it also runs
// what a desktop user has around the program: a window manager, a session bus and a Japanese
// input method, each started here on private sockets and folders and gone with the session.
class XSession
{
public:
    enum class InputMethod { Fcitx, Ibus };

    XSession();
    ~XSession();

    // Why the component cannot run on this machine (the Debian package to install), or empty.
    static QString missingWindowManager();
    static QString missingInputMethod(InputMethod method);

    // Fails with what the server said printed (so do the other starts, each with its own
    // service's words and the server's).
    bool startServer();
    // The server's socket in the file system; the session removes it when it ends.
    QString socketPath() const { return m_socketPath; }
    bool startWindowManager();
    // A private session bus with the input method on it, Japanese (Anthy) input switched on.
    bool startInputMethod(InputMethod method);
    // Switches the input method to Japanese in the focused field, as a user does.
    void switchJapaneseOn();
    // Waits until fcitx5 has the program's focused field with Japanese input on; keys typed
    // before would go in as plain letters. True at once under ibus (its engine is global).
    bool waitForJapaneseInput(int timeoutMs = 30000);
    // Records the caret rectangles that programs hand to fcitx5 on the session bus.
    bool watchCaretRectangles();
    // Every caret rectangle handed to the input method so far, oldest first, in screen pixels.
    QList<QRect> caretRectangles() const;
    // An environment variable for the program only, as the user's desktop sets it.
    void setProgramVariable(const QString& name, const QString& value) { m_programVariables.insert(name, value); }
    // Starts a copy of the built program in a fresh program folder; waits for its window.
    bool startProgram(const QStringList& arguments = {});
    // Starts the program again in the same folder, as a user starts it the next day.
    bool restartProgram(const QStringList& arguments = {});
    // The same, for a start that asks something before its main window shows: waits for the
    // first window captioned as pattern says, which takes the input (and the pings of
    // waitUntilHandled) until waitForMainWindow.
    bool restartProgramAsking(const QString& pattern, const QStringList& arguments = {});
    // Waits for the main window, which then takes the input.
    bool waitForMainWindow(int timeoutMs = 90000);
    // Ends the program as a crash or a power cut does: SIGKILL, nothing of it runs on.
    bool killProgram();
    // Waits for the program to end by itself.
    bool waitForProgramExit(int timeoutMs = 20000);
    QString programFolder() const { return m_folder.path() + u'/'; }
    // The home of the services and the program, once a service has made one.
    QString homeFolder() const { return m_home ? m_home->path() : QString(); }

    // Runs an X client (xdotool, xclip, import ...) against the server; returns its stdout.
    QString x(const QString& program, const QStringList& arguments, int timeoutMs = 20000);
    // Waits until the program has handled every X event sent to it so far: its window answers
    // two pings (_NET_WM_PING) in turn, the second after the event loop has delivered what came
    // before the first. Fails the running test when no answer comes; true at once when the
    // program has no window or has ended.
    bool waitUntilHandled(int timeoutMs = 30000);
    // Input as a user gives it; each returns once the program has handled it.
    void click(int x, int y);
    void clickIn(const QString& window, int x, int y);
    void type(const QString& text);
    void key(const QString& keys);
    QString clipboard();
    // Presses each of keys (e.g. ctrl+a, ctrl+c) and reads the clipboard, again and again
    // until done accepts it or timeoutMs passed, since typed keys may still be on their way.
    // Returns the last text read.
    QString copyUntil(const QStringList& keys, const std::function<bool(const QString&)>& done,
                      int timeoutMs = 10000);
    QString windowId() const { return m_window; }
    // Visible windows whose caption matches the regular expression, oldest first.
    QStringList windowsNamed(const QString& pattern);
    // Waits for a visible window with that caption; empty when none came.
    QString waitForWindow(const QString& pattern, int timeoutMs = 10000);
    // The window's client area on the screen, frame excluded.
    QRect clientBounds(const QString& window);
    // The window's outer bounds on the screen, frame included, as the window manager drew it.
    QRect frameBounds(const QString& window);
    // Top-level windows from bottom to top, as the window manager stacks them.
    QStringList stacking();
    // The client window that has the keyboard focus.
    QString focusedWindow();
    // Process ids of everything the session started besides the server and the program.
    std::vector<qint64> serviceGroups() const;

private:
    QProcessEnvironment environment() const;
    bool startService(const QString& program, const QStringList& arguments,
                      const QProcessEnvironment& env);
    // Where a service's stdout and stderr go: kept for the failure report, not test output.
    QString logOf(const QString& program) const;
    // Prints why something did not start: the words of every service started so far.
    void tellWhy(const QString& what) const;
    void stopServer();
    bool startBus();
    bool launchProgram(const QStringList& arguments, const QString& firstWindow);
    bool ping(quint32 serial, const QDeadlineTimer& deadline);

    QString m_display;
    QTemporaryDir m_logs;
    QStringList m_logged; // programs with a log, in start order
    QProcess m_server;
    QString m_socketPath;
    quint64 m_socketInode = 0; // of the socket this session's server made
    QProcess m_program;
    QTemporaryDir m_folder;
    QString m_window;
    // Services in start order; each runs in its own process group, stopped whole.
    std::vector<std::unique_ptr<QProcess>> m_services;
    std::unique_ptr<QTemporaryDir> m_home;
    QString m_busAddress;
    QString m_imModule;
    QString m_monitorLog;
    QProcessEnvironment m_programVariables;
    xcb_connection_t* m_xcb = nullptr;
    quint32 m_pings = 0;
};
