#include "XSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTest>

XSession::XSession() = default;

XSession::~XSession()
{
    for (QProcess* p : {&m_program, &m_server}) {
        if (p->state() != QProcess::NotRunning) {
            p->kill();
            p->waitForFinished(5000);
        }
    }
}

QProcessEnvironment XSession::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), m_display);
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
}

bool XSession::startServer()
{
    // Xvfb picks a free display itself and names it once it accepts clients: choosing a number
    // here raced with other servers started at the same moment.
    m_server.start(QStringLiteral("Xvfb"),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                    QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp")});
    if (!m_server.waitForStarted(5000))
        return false;
    QByteArray number;
    while (!number.endsWith('\n') && m_server.waitForReadyRead(10000))
        number += m_server.readAllStandardOutput();
    bool ok = false;
    number.trimmed().toInt(&ok);
    if (!ok)
        return false;
    m_display = u':' + QString::fromLatin1(number.trimmed());
    return true;
}

bool XSession::startProgram(const QStringList& arguments)
{
    const QString built = QStringLiteral(KORVAN_BUILD_DIR "/korvan");
    const QString copy = programFolder() + QStringLiteral("korvan");
    if (!QFile::copy(built, copy))
        return false;
    m_program.setProcessEnvironment(environment());
    m_program.setWorkingDirectory(m_folder.path());
    m_program.start(copy, arguments);
    if (!m_program.waitForStarted(10000))
        return false;
    // Generous: a loaded machine or a cold font cache can make the first start slow.
    for (int i = 0; i < 900 && m_window.isEmpty(); ++i) {
        m_window = x(QStringLiteral("xdotool"),
                     {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^Korvan - ")})
                       .split(u'\n', Qt::SkipEmptyParts)
                       .value(0);
        if (m_window.isEmpty())
            QTest::qWait(100);
    }
    return !m_window.isEmpty();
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

void XSession::click(int px, int py)
{
    x(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("--window"), m_window,
                                 QString::number(px), QString::number(py), QStringLiteral("click"),
                                 QStringLiteral("1")});
    QTest::qWait(200);
}

void XSession::type(const QString& text)
{
    x(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                 QStringLiteral("20"), text});
    QTest::qWait(200);
}

void XSession::key(const QString& keys)
{
    x(QStringLiteral("xdotool"), {QStringLiteral("key"), keys});
    QTest::qWait(300);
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
    return x(QStringLiteral("xdotool"),
             {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
              pattern})
        .split(u'\n', Qt::SkipEmptyParts);
}
