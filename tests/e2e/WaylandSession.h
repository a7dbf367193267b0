#pragma once

#include <QProcess>
#include <QRect>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

// A private Wayland compositor (sway, headless, drawing in memory) and the built program
// running in it natively, typed into with wtype through a virtual keyboard, clicked through a
// virtual pointer, its windows read, focused and closed through swaymsg, read back through the
// Wayland clipboard. Each input returns once the compositor has passed it on; what it must
// cause is waited for as the compositor or the clipboard shows it. wlroots refuses
// to run as root, so a root test runs everything here as the unprivileged user `nobody`, in a
// private runtime folder and home; all of it is gone with the session.
class WaylandSession
{
public:
    struct Window
    {
        qint64 id = 0; // sway's container id
        QString name;  // the caption
        QRect content; // the client's own area on the output
        bool focused = false;
    };

    WaylandSession();
    ~WaylandSession();

    // The Debian packages missing for this, or empty.
    static QString missingPackages();
    static QString missingInputMethod();

    bool startCompositor();
    // A private session bus with fcitx5 on it, Anthy switched on in every field. The program
    // uses it once told so (QT_IM_MODULE=fcitx, as the desktop sets it).
    bool startInputMethod();
    // Waits until fcitx5 has the program's focused field with Japanese input on; keys typed
    // before would go in as plain letters.
    bool waitForJapaneseInput(int timeoutMs = 30000);
    // An environment variable for the program only, as the user's desktop sets it.
    void setProgramVariable(const QString& name, const QString& value);
    // Copies the built program into a fresh program folder, starts it and waits for its window.
    bool startProgram(const QStringList& arguments = {});
    bool waitForProgramExit(int timeoutMs = 20000);
    QString programFolder() const { return m_root.path() + QStringLiteral("/program/"); }
    // Writes a file the program's user owns, in the program folder.
    bool writeFile(const QString& name, const QByteArray& bytes);
    QByteArray readFile(const QString& name) const;

    // The windows the compositor shows, oldest first.
    std::vector<Window> windows();
    // Waits for a window whose caption matches the regular expression; id 0 when none came.
    Window waitForWindow(const QString& pattern, int timeoutMs = 10000);
    // The same, for one that also has the keyboard.
    Window waitForFocus(const QString& pattern, int timeoutMs = 10000);
    // Runs a sway command ("[con_id=4] focus"); true when sway did it.
    bool sway(const QString& command);

    // Clicks at a point of the screen through a virtual pointer, as a user's mouse would.
    bool click(const QPoint& at);
    // Types text, then presses each of keys, with one keyboard: every run of wtype brings a
    // new one, and a new keyboard ends the input method's composition.
    void type(const QString& text, const QStringList& keys = {});
    // One key or chord in wtype's names: "Return", "ctrl+a".
    void key(const QString& keys);
    QString clipboard();
    // Presses ctrl+a, ctrl+c and reads the clipboard until done accepts it or timeoutMs passed.
    QString copyAllUntil(const std::function<bool(const QString&)>& done, int timeoutMs = 10000);

    // Process groups of everything started, the program included.
    std::vector<qint64> processGroups() const;
    QString rootFolder() const { return m_root.path(); }

private:
    QProcessEnvironment environment() const;
    // Runs program as the session's user; returns its stdout, empty on failure or timeout.
    QString run(const QString& program, const QStringList& arguments, int timeoutMs = 20000,
                bool* ok = nullptr);
    bool startService(const QString& program, const QStringList& arguments);
    bool startInputDevices();
    void prepareChild(QProcess& process, const QString& program, const QStringList& arguments);
    bool giveToUser(const QString& path);

    QTemporaryDir m_root;
    QString m_waylandDisplay;
    QString m_swaySocket;
    QString m_busAddress;
    QString m_lastFailure; // of the last helper program run that failed
    QProcessEnvironment m_programVariables;
    QProcess m_program;
    std::vector<std::unique_ptr<QProcess>> m_services;
    QProcess* m_input = nullptr; // the session's keyboard and pointer, one of the services
};
