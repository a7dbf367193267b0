/*
 * Prepares and drives a private cupsd: start() writes the configuration and two PPDs, launches the
 * scheduler and polls until it answers, and the destructor ends it. The other operations go
 * through client(), which runs a CUPS command-line tool against the socket and turns a failure
 * into an empty optional with m_error set. Queue and job answers are read out of lpstat's text.
 * Call start() before the queue and job methods, because addFileQueue() hands lpadmin a PPD that
 * start() wrote.
 */
#include "CupsServer.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QList>
#include <QStandardPaths>
#include <QTest>
#include <csignal>
#include <grp.h>
#include <pwd.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Searched as well as PATH, because an ordinary user's PATH may leave out the sbin folders where
// cupsd and lpadmin can live.
const QStringList SbinFolders{QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin")};

// The full path of a tool, PATH first; empty when it is found nowhere, which missing() reports.
QString program(const QString& name)
{
    QString found = QStandardPaths::findExecutable(name);
    if (found.isEmpty())
        found = QStandardPaths::findExecutable(name, SbinFolders);
    return found;
}

// A PDF printer: the print system's own PDF filter applies page ranges, copies and collation
// (manual copies), and its output goes to the queue's file unchanged. Its paper: A4 and A5,
// and on request JIS B4 ("B4" in a PPD; ISO B4 would be "ISOB4").
QByteArray ppd(CupsServer::Paper paper)
{
    const bool b4 = paper == CupsServer::Paper::A4A5B4;
    QByteArray text = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "KORVANT.PPD"
*Manufacturer: "Korvan"
*Product: "(Korvan test queue)"
*ModelName: "Korvan test queue"
*ShortNickName: "Korvan test queue"
*NickName: "Korvan test queue"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsManualCopies: True
*cupsFilter2: "application/vnd.cups-pdf application/pdf 0 -"
)ppd";
    struct Size
    {
        const char* name;
        const char* points;
        const char* area;
    };
    // Sizes are in points; an area is left, bottom, right, top, with margins of 18 at the sides
    // and 36 at top and bottom. For A4 that gives 595 - 18 = 577 and 842 - 36 = 806.
    QList<Size> sizes{{"A4", "595 842", "18 36 577 806"}, {"A5", "420 595", "18 36 402 559"}};
    if (b4)
        sizes.append({"B4", "729 1032", "18 36 711 996"});
    // A PPD offers the same sizes under both options, so one loop writes both and they cannot
    // drift apart.
    for (const char* option : {"PageSize", "PageRegion"}) {
        text += QByteArray("*OpenUI *") + option + "/Media Size: PickOne\n" +
                "*OrderDependency: 10 AnySetup *" + option + "\n*Default" + option + ": A4\n";
        for (const Size& s : sizes)
            text += QByteArray("*") + option + ' ' + s.name + '/' + s.name + ": \"<</PageSize[" +
                    s.points + "]/ImagingBBox null>>setpagedevice\"\n";
        text += QByteArray("*CloseUI: *") + option + '\n';
    }
    // The defaults name A4, so A4 has to stay in sizes for every Paper value.
    text += "*DefaultImageableArea: A4\n";
    for (const Size& s : sizes)
        text += QByteArray("*ImageableArea ") + s.name + '/' + s.name + ": \"" + s.area + "\"\n";
    text += "*DefaultPaperDimension: A4\n";
    for (const Size& s : sizes)
        text += QByteArray("*PaperDimension ") + s.name + '/' + s.name + ": \"" + s.points + "\"\n";
    text += R"ppd(*OpenUI *Duplex/2-Sided Printing: PickOne
*OrderDependency: 10 AnySetup *Duplex
*DefaultDuplex: None
*Duplex None/Off: "<</Duplex false>>setpagedevice"
*Duplex DuplexNoTumble/Long Edge: "<</Duplex true/Tumble false>>setpagedevice"
*Duplex DuplexTumble/Short Edge: "<</Duplex true/Tumble true>>setpagedevice"
*CloseUI: *Duplex
)ppd";
    return text;
}

// Replaces the file's content; false when it cannot be opened or takes fewer bytes than given.
bool writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(content) == content.size();
}

} // namespace

CupsServer::CupsServer() = default;

// Asks with SIGTERM first and kills only after 10 seconds. This body runs before the members go,
// so the scheduler is stopped before m_dir removes the folder it works in.
CupsServer::~CupsServer()
{
    if (m_scheduler.state() != QProcess::NotRunning) {
        m_scheduler.terminate();
        if (!m_scheduler.waitForFinished(10000)) {
            m_scheduler.kill();
            m_scheduler.waitForFinished(5000);
        }
    }
}

QString CupsServer::missing()
{
    QStringList packages;
    if (program(QStringLiteral("cupsd")).isEmpty())
        packages << QStringLiteral("cups-daemon");
    if (program(QStringLiteral("lpadmin")).isEmpty() || program(QStringLiteral("lpstat")).isEmpty())
        packages << QStringLiteral("cups-client");
    if (!QFile::exists(QStringLiteral("/usr/lib/cups/filter/pdftopdf")))
        packages << QStringLiteral("cups-filters");
    if (packages.isEmpty())
        return {};
    return QStringLiteral("not installed: %1 (scripts/install-deps.sh)")
        .arg(packages.join(QStringLiteral(", ")));
}

QString CupsServer::socketPath() const
{
    return path(QStringLiteral("cups.sock"));
}

// Lays out the folders under m_dir and writes both configuration files and both PPDs; it must run
// before cupsd is launched, which gets these paths as arguments. Stops at the first step that
// fails.
bool CupsServer::writeConfiguration()
{
    // Run as root, the scheduler starts its filters as "lp", which must reach the spool.
    if (::chmod(QFile::encodeName(m_dir.path()).constData(), 0755) != 0)
        return false;
    for (const char* folder : {"conf", "conf/ppd", "spool", "spool/tmp", "cache", "state", "log"})
        if (!QDir().mkpath(path(QLatin1String(folder))))
            return false;

    QByteArray files;
    // Appends one "key value" directive, with the path in the file system's encoding.
    auto line = [&files](const char* key, const QString& value) {
        files += key;
        files += ' ';
        files += QFile::encodeName(value);
        files += '\n';
    };
    line("ServerRoot", path(QStringLiteral("conf")));
    line("RequestRoot", path(QStringLiteral("spool")));
    line("TempDir", path(QStringLiteral("spool/tmp")));
    line("CacheDir", path(QStringLiteral("cache")));
    line("StateDir", path(QStringLiteral("state")));
    line("Printcap", path(QStringLiteral("state/printcap")));
    line("AccessLog", path(QStringLiteral("log/access_log")));
    line("ErrorLog", path(QStringLiteral("log/error_log")));
    line("PageLog", path(QStringLiteral("log/page_log")));
    // CUPS refuses file: devices by default, and addFileQueue() relies on them.
    files += "FileDevice Yes\n";
    if (::getuid() != 0) {
        // Not root: the scheduler and its filters run as this user.
        const passwd* user = ::getpwuid(::getuid());
        const group* grp = ::getgrgid(::getgid());
        if (!user || !grp)
            return false;
        line("User", QString::fromLocal8Bit(user->pw_name));
        line("Group", QString::fromLocal8Bit(grp->gr_name));
        line("SystemGroup", QString::fromLocal8Bit(grp->gr_name));
    }

    // No authentication is asked for and the policy has no Require line, so lpadmin can change
    // queues without a password prompt. The scheduler listens on the socket in the temporary
    // folder alone, with no network port.
    QByteArray daemon = "LogLevel info\nBrowsing Off\nWebInterface No\nDefaultAuthType None\n";
    daemon += "Listen " + QFile::encodeName(socketPath()) + '\n';
    daemon += "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
              "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n";
    return writeFile(path(QStringLiteral("conf/cups-files.conf")), files) &&
           writeFile(path(QStringLiteral("conf/cupsd.conf")), daemon) &&
           writeFile(path(QStringLiteral("queue.ppd")), ppd(Paper::A4A5)) &&
           writeFile(path(QStringLiteral("queue-b4.ppd")), ppd(Paper::A4A5B4));
}

bool CupsServer::start()
{
    if (!m_dir.isValid() || !writeConfiguration()) {
        m_error = QStringLiteral("cannot prepare %1").arg(m_dir.path());
        return false;
    }
    qputenv("CUPS_SERVER", QFile::encodeName(socketPath()));
    // Puts cupsd's standard error into the same stream, so the readAll() below shows its start-up
    // complaints too.
    m_scheduler.setProcessChannelMode(QProcess::MergedChannels);
    // A test program that dies without its destructors takes the scheduler with it.
    m_scheduler.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // With -f cupsd stays in the foreground, so the child QProcess holds is the scheduler itself;
    // state() and terminate() would otherwise see only a launcher that exits at once.
    m_scheduler.start(program(QStringLiteral("cupsd")),
                      {QStringLiteral("-f"), QStringLiteral("-c"),
                       path(QStringLiteral("conf/cupsd.conf")), QStringLiteral("-s"),
                       path(QStringLiteral("conf/cups-files.conf"))});
    if (!m_scheduler.waitForStarted(5000)) {
        m_error = QStringLiteral("cupsd does not start: ") + m_scheduler.errorString();
        return false;
    }
    // Up to 200 rounds of 50 ms, so about 10 seconds of waiting plus the time the lpstat calls
    // take. A scheduler that has exited ends the loop early.
    for (int i = 0; i < 200; ++i) {
        if (m_scheduler.state() == QProcess::NotRunning)
            break;
        // The socket file alone does not prove an answer, so lpstat -r is asked as well. Its
        // "scheduler is not running" does not contain "is running", so the match tells the two
        // apart.
        if (QFile::exists(socketPath()) && client(QStringLiteral("lpstat"), {QStringLiteral("-r")})
                                               .value_or(QString())
                                               .contains(QStringLiteral("is running")))
            return true;
        // Runs the event loop while waiting, which lets m_scheduler notice that its process has
        // ended.
        QTest::qWait(50);
    }
    // Replaces whatever error the last lpstat attempt left with the scheduler's own output and
    // log.
    m_error = QStringLiteral("cupsd does not answer: ") +
              QString::fromLocal8Bit(m_scheduler.readAll()) + log();
    return false;
}

// Runs one tool to its end and returns its standard output, which may be an empty string on
// success. Success leaves m_error as it was, so callers must judge by the returned optional and
// not by error().
std::optional<QString> CupsServer::client(const QString& name, const QStringList& arguments)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("CUPS_SERVER"), socketPath());
    p.setProcessEnvironment(env);
    p.start(program(name), arguments);
    // Also false when the tool could not be started, so that case gets the same message.
    if (!p.waitForFinished(30000)) {
        p.kill();
        // Collects the killed process before p is destroyed.
        p.waitForFinished();
        m_error = name + QStringLiteral(" did not finish");
        return std::nullopt;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        m_error = QStringLiteral("%1 failed (exit code %2): %3")
                      .arg(name)
                      .arg(p.exitCode())
                      .arg(QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
        return std::nullopt;
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

bool CupsServer::addFileQueue(const QString& name, const QString& output, Paper paper)
{
    m_error.clear();
    // The -E has to follow -p: there it enables the queue and makes it accept jobs, while ahead of
    // it the option asks for encryption.
    client(QStringLiteral("lpadmin"),
           {QStringLiteral("-p"), name, QStringLiteral("-E"), QStringLiteral("-v"),
            QStringLiteral("file://") + output, QStringLiteral("-P"),
            path(paper == Paper::A4A5B4 ? QStringLiteral("queue-b4.ppd")
                                        : QStringLiteral("queue.ppd"))});
    // lpadmin warns on every PPD that drivers are deprecated; only a missing queue counts.
    return client(QStringLiteral("lpstat"), {QStringLiteral("-p"), name})
        .value_or(QString())
        .contains(QStringLiteral("enabled"));
}

// The result is dropped; a failure shows only in error().
void CupsServer::setDefault(const QString& name)
{
    client(QStringLiteral("lpadmin"), {QStringLiteral("-d"), name});
}

// Changes only whether new jobs are taken; jobs already queued still print. A failure shows only
// in error().
void CupsServer::acceptJobs(const QString& name, bool accept)
{
    client(accept ? QStringLiteral("cupsaccept") : QStringLiteral("cupsreject"), {name});
}

// Nothing when lpstat fails, as opposed to an empty list when there are no jobs; callers depend on
// that difference.
std::optional<QStringList> CupsServer::jobIds(const QString& which)
{
    // lpstat applies -W only to an -o that comes after it, so the order matters.
    const std::optional<QString> listing =
        client(QStringLiteral("lpstat"), {QStringLiteral("-W"), which, QStringLiteral("-o")});
    if (!listing)
        return std::nullopt;
    QStringList ids;
    // The id is the first column: a row "plain-7  user  1024 ..." gives "plain-7".
    for (const QString& row : listing->split(u'\n', Qt::SkipEmptyParts))
        ids << row.section(u' ', 0, 0, QString::SectionSkipEmpty);
    return ids;
}

QStringList CupsServer::allJobs()
{
    const std::optional<QStringList> ids = jobIds(QStringLiteral("all"));
    // qFail() records the failure but does not leave the test function, so the caller still gets
    // an empty list and runs on.
    if (!ids)
        QTest::qFail(qPrintable(m_error), __FILE__, __LINE__);
    return ids.value_or(QStringList());
}

QStringList CupsServer::activeJobs()
{
    const std::optional<QStringList> ids = jobIds(QStringLiteral("not-completed"));
    if (!ids)
        QTest::qFail(qPrintable(m_error), __FILE__, __LINE__);
    return ids.value_or(QStringList());
}

// Asks before it looks at the deadline, so even a timeout of 0 makes one query. A slow lpstat can
// carry the wait past timeoutMs. Only a failed query sets error(); a plain timeout does not.
bool CupsServer::waitUntilIdle(int timeoutMs)
{
    for (QDeadlineTimer deadline(timeoutMs);; QTest::qWait(100)) {
        const std::optional<QStringList> active = jobIds(QStringLiteral("not-completed"));
        if (!active)
            return false;
        if (active->isEmpty())
            return true;
        if (deadline.hasExpired())
            return false;
    }
}

// Empty when the log cannot be opened, for example before the scheduler has written one.
QString CupsServer::log() const
{
    QFile file(path(QStringLiteral("log/error_log")));
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}
