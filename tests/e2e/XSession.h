#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

// A private X server (Xvfb) and the built program running in it, driven with real key and
// mouse events through xdotool, read back through the X clipboard.
class XSession
{
public:
    XSession();
    ~XSession();

    bool startServer();
    // Starts a copy of the built program in a fresh program folder; waits for its window.
    bool startProgram(const QStringList& arguments = {});
    QString programFolder() const { return m_folder.path() + u'/'; }

    // Runs an X client (xdotool, xclip, import ...) against the server; returns its stdout.
    QString x(const QString& program, const QStringList& arguments, int timeoutMs = 20000);
    void click(int x, int y);
    void type(const QString& text);
    void key(const QString& keys);
    QString clipboard();
    // Presses each of keys (e.g. ctrl+a, ctrl+c) and reads the clipboard, again and again
    // until done accepts it or timeoutMs passed, since typed keys may still be on their way.
    // Returns the last text read.
    QString copyUntil(const QStringList& keys, const std::function<bool(const QString&)>& done,
                      int timeoutMs = 10000);
    // Visible windows whose name matches the regular expression.
    QStringList windowsNamed(const QString& pattern);
    QString windowId() const { return m_window; }

private:
    QProcessEnvironment environment() const;

    QString m_display;
    QProcess m_server;
    QProcess m_program;
    QTemporaryDir m_folder;
    QString m_window;
};
