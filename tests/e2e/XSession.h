#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>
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
    QString windowId() const { return m_window; }

private:
    QProcessEnvironment environment() const;

    QString m_display;
    QProcess m_server;
    QProcess m_program;
    QTemporaryDir m_folder;
    QString m_window;
};
