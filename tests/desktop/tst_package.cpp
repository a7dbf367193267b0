/*
 * Builds the Debian package with CPack and follows it through its life on a machine. The first
 * tests read the package file without installing it: its contents, its control fields, the
 * stripped program and lintian's opinion. The last one needs root and installs the package, drives
 * the program on a virtual X display, and purges it again. The tests share m_deb and m_contents,
 * which initTestCase fills.
 */
#include "NeededTool.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

// The Debian package as a user gets it: built with CPack, checked by lintian, installed with
// apt, a file opened with /usr/bin/korvan, and purged again without a trace.
class TestPackage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void packageHolds_data();
    void packageHolds();
    void controlFields_data();
    void controlFields();
    void programIsStripped();
    void lintianFindsNoError();
    void installOpenQuitPurge();

private:
    QTemporaryDir m_out;
    // The path of the one package file that cpack made in m_out.
    QString m_deb;
    QStringList m_contents; // paths as dpkg-deb lists them, "./usr/bin/korvan"
};

namespace {

struct Run
{
    int exitCode = -1;
    QString output;
};

// Output and errors come back as one text, so a failed check can show both. A program still
// running at the time limit is killed and gives -1.
Run run(const QString& program, const QStringList& arguments,
        const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
        int timeoutMs = 240000)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAll())};
}

bool has(const char* program)
{
    return !QStandardPaths::findExecutable(QLatin1String(program)).isEmpty();
}

// apt and dpkg are shared with whatever else installs packages on this machine.
Run apt(const QStringList& arguments)
{
    // flock waits for the lock file, runs apt-get while holding it and passes on its exit code.
    // Waiting for the lock counts towards the four minutes run() allows. The noninteractive
    // frontend keeps package scripts from asking questions that nobody would answer.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DEBIAN_FRONTEND"), QStringLiteral("noninteractive"));
    return run(QStringLiteral("flock"),
               QStringList{QStringLiteral("/tmp/apt.lock"), QStringLiteral("apt-get")} + arguments,
               env);
}

// The full status is compared because dpkg may still know a package that was removed with its
// settings kept, and that one is not installed.
bool installed()
{
    return run(QStringLiteral("dpkg-query"),
               {QStringLiteral("-W"), QStringLiteral("-f=${Status}"), QStringLiteral("korvan")})
        .output.contains(QStringLiteral("install ok installed"));
}

constexpr uid_t kUser = 65534; // nobody: the program runs as a plain user would

} // namespace

void TestPackage::initTestCase()
{
    if (!has("cpack") || !has("dpkg-deb") || !has("dpkg-shlibdeps"))
        SKIP_WITHOUT("cpack, dpkg-deb or dpkg-shlibdeps missing (Debian packages cmake, dpkg-dev)");
    // The package goes to the temporary folder, so packages from earlier builds can't be mistaken
    // for this one.
    const Run pack =
        run(QStringLiteral("cpack"),
            {QStringLiteral("--config"), QStringLiteral(KORVAN_BUILD_DIR "/CPackConfig.cmake"),
             QStringLiteral("-B"), m_out.path()});
    QVERIFY2(pack.exitCode == 0, qPrintable(pack.output));
    const QStringList debs = QDir(m_out.path()).entryList({QStringLiteral("korvan_*.deb")});
    // The name is taken from the first entry, so there must be exactly one.
    QCOMPARE(debs.size(), 1);
    // Two or three version numbers are accepted: korvan_1.2_amd64.deb passes,
    // korvan_1.2-1_amd64.deb does not.
    QVERIFY2(QRegularExpression(QStringLiteral("^korvan_\\d+\\.\\d+(\\.\\d+)?_amd64\\.deb$"))
                 .match(debs.first())
                 .hasMatch(),
             qPrintable(debs.first()));
    m_deb = m_out.filePath(debs.first());
    // A listing line begins with permissions, owner, size, date and time, so the path is field 5.
    // Columns are padded with blanks, hence the skipping of empty fields. Everything up to the end
    // is kept, which leaves a link with its " -> " and target.
    for (const QString& line : run(QStringLiteral("dpkg-deb"), {QStringLiteral("-c"), m_deb})
                                   .output.split(u'\n', Qt::SkipEmptyParts))
        m_contents << line.section(u' ', 5, -1, QString::SectionSkipEmpty);
}

void TestPackage::packageHolds_data()
{
    // Entries are compared as whole lines of the listing, so the row for /usr/bin/korvan also
    // fixes that it is a relative link and where it leads.
    QTest::addColumn<QString>("entry");
    for (const char* entry :
         {"./usr/lib/korvan/korvan", "./usr/bin/korvan -> ../lib/korvan/korvan",
          "./usr/lib/korvan/comlist.sys",
          "./usr/share/applications/io.github.korvan.Korvan.desktop",
          "./usr/share/icons/hicolor/scalable/apps/io.github.korvan.Korvan.svg",
          "./usr/share/metainfo/io.github.korvan.Korvan.metainfo.xml",
          "./usr/share/doc/korvan/copyright", "./usr/share/doc/korvan/changelog.gz",
          "./usr/share/man/man1/korvan.1.gz"})
        QTest::newRow(entry) << QString::fromLatin1(entry);
    // Every file the program folder ships, the include library too.
    const QString data = QStringLiteral(KORVAN_SOURCE_DIR "/data/");
    QDirIterator it(data, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // The path below data/ is the path below the program folder, as in the installed tree.
        const QString relative = it.next().mid(data.size());
        QTest::newRow(qPrintable(relative)) << QStringLiteral("./usr/lib/korvan/") + relative;
    }
}

void TestPackage::packageHolds()
{
    QFETCH(QString, entry);
    QVERIFY2(m_contents.contains(entry), qPrintable(m_contents.join(u'\n')));
}

void TestPackage::controlFields_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("pattern");
    // Anchored at both ends, so a longer package name would not pass.
    QTest::newRow("Package") << "Package"
                             << "^korvan$";
    QTest::newRow("Architecture") << "Architecture"
                                  << "^amd64$";
    // Found by dpkg-shlibdeps from what the program links.
    QTest::newRow("Depends: Qt") << "Depends"
                                 << "(^|, )libqt6widgets6 \\(>= 6";
    // The name has to begin the field or follow a comma, so another package whose name merely ends
    // the same way does not count. The version after >= is left open.
    QTest::newRow("Depends: CUPS") << "Depends"
                                   << "(^|, )libcups2 \\(>= ";
    QTest::newRow("Depends: C library") << "Depends"
                                        << "(^|, )libc6 \\(>= ";
    // The whole field is fixed, with its order and the alternative between fcitx5-frontend-qt6 and
    // ibus.
    QTest::newRow("Recommends")
        << "Recommends"
        << "^qt6-translations-l10n, qt6-wayland, fcitx5-frontend-qt6 \\| ibus, fonts-noto-cjk$";
    // find= reads romaji through migemo when these are there.
    QTest::newRow("Suggests") << "Suggests"
                              << "^cmigemo-common, libmigemo1$";
}

void TestPackage::controlFields()
{
    QFETCH(QString, field);
    QFETCH(QString, pattern);
    // Asked for a single field, dpkg-deb prints the value without the field's name, so the
    // patterns can start with ^.
    const Run f = run(QStringLiteral("dpkg-deb"), {QStringLiteral("-f"), m_deb, field});
    QCOMPARE(f.exitCode, 0);
    const QString value = f.output.trimmed();
    QVERIFY2(QRegularExpression(pattern).match(value).hasMatch(),
             qPrintable(field + QStringLiteral(": ") + value));
}

void TestPackage::programIsStripped()
{
    QTemporaryDir unpacked;
    // Unpacking runs no package scripts and needs no root, so this works where the install test is
    // skipped.
    QCOMPARE(
        run(QStringLiteral("dpkg-deb"), {QStringLiteral("-x"), m_deb, unpacked.path()}).exitCode,
        0);
    QFile program(unpacked.filePath(QStringLiteral("usr/lib/korvan/korvan")));
    QVERIFY(program.open(QIODevice::ReadOnly));
    const QByteArray bytes = program.readAll();
    // The literal is in two pieces because E is a hexadecimal digit: written together, the escape
    // would run on to \x7fE.
    QVERIFY(bytes.startsWith("\x7f"
                             "ELF"));
    // The section names of a program with symbols and debug information.
    QVERIFY(!bytes.contains(QByteArray(".debug_info\0", 12)));
    // Section names end with a zero byte in an ELF file. The length of 8 takes in that byte after
    // the seven characters, so the same letters inside a longer text do not match.
    QVERIFY(!bytes.contains(QByteArray(".symtab\0", 8)));
    // The build's own copy still has them: the check above can tell.
    QFile built(QStringLiteral(KORVAN_BUILD_DIR "/korvan"));
    // If the build had no symbols to begin with, the search above would succeed without any
    // stripping.
    QVERIFY(built.open(QIODevice::ReadOnly));
    QVERIFY(built.readAll().contains(QByteArray(".symtab\0", 8)));
}

void TestPackage::lintianFindsNoError()
{
    if (!has("lintian"))
        SKIP_WITHOUT("lintian is not installed (Debian package lintian)");
    // A limit of 0 lifts the cap on how often one tag is shown, so no error or warning is left out
    // of the output.
    const Run lintian = run(QStringLiteral("lintian"),
                            {QStringLiteral("--tag-display-limit"), QStringLiteral("0"), m_deb});
    const QStringList lines = lintian.output.split(u'\n', Qt::SkipEmptyParts);
    QStringList errors = lines.filter(QRegularExpression(QStringLiteral("^E: ")));
    QVERIFY2(errors.isEmpty(), qPrintable(lintian.output));
    // Exit status 1 is for errors only; anything else means lintian itself failed.
    QVERIFY2(lintian.exitCode == 0, qPrintable(lintian.output));
    // Warnings go to the test log and do not fail the test.
    for (const QString& warning : lines.filter(QRegularExpression(QStringLiteral("^W: "))))
        qInfo("%s", qPrintable(warning));
}

void TestPackage::installOpenQuitPurge()
{
    // Installing changes the machine itself, so all needs are checked before the first step that
    // does.
    if (::geteuid() != 0 || !has("apt-get") || !has("flock"))
        SKIP_WITHOUT("installing a package needs root and apt-get");
    if (!has("Xvfb") || !has("xdotool") || !has("xclip") || !has("setpriv"))
        SKIP_WITHOUT("Xvfb, xdotool, xclip or setpriv missing (Debian packages xvfb, xdotool, "
                     "xclip, util-linux)");
    // This has to come before the purge guard is set up, as the guard removes whatever korvan it
    // finds installed.
    QVERIFY2(!installed(),
             "korvan is installed on this machine already; the test would replace it");
    // A folder left from elsewhere would make the check at the end, that the purge removed it,
    // fail for the wrong reason.
    QVERIFY(!QFileInfo::exists(QStringLiteral("/usr/lib/korvan")));

    // m_deb is a path with slashes, so apt-get takes it as a file and not as the name of a package
    // to fetch.
    const Run install = apt({QStringLiteral("install"), QStringLiteral("-y"),
                             QStringLiteral("--no-install-recommends"), m_deb});
    // Set before the result is checked, because a failed check returns from the function at once.
    // After the regular purge further down, installed() is false and the guard does nothing.
    const auto purge = qScopeGuard([] {
        if (installed())
            apt({QStringLiteral("purge"), QStringLiteral("-y"), QStringLiteral("korvan")});
    });
    QVERIFY2(install.exitCode == 0 && installed(), qPrintable(install.output));

    // A plain user with a home of their own, a CP932 letter to open.
    QTemporaryDir user;
    ::chmod(QFile::encodeName(user.path()).constData(), 0755);
    // QTemporaryDir creates its folder for the owner alone, here root. Without mode 0755 the other
    // user could not get through it to their home.
    const QString home = user.filePath(QStringLiteral("home"));
    const QString runtime = user.filePath(QStringLiteral("run"));
    // The runtime folder gets mode 0700 and the user as owner, as the XDG rules ask of it.
    QVERIFY(QDir().mkpath(home) && QDir().mkpath(runtime));
    ::chmod(QFile::encodeName(runtime).constData(), 0700);
    const QString letter = home + QStringLiteral("/手紙.txt");
    {
        // The file is closed at the end of the block, so its bytes are written before the program
        // opens it.
        QFile f(letter);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("\x93\xfa\x96\x7b\x8c\xea\r\n"); // 日本語
    }
    // Root made these, so they are handed over; otherwise the program could not write its settings
    // into the home.
    for (const QString& path : {home, runtime, letter})
        QCOMPARE(::chown(QFile::encodeName(path).constData(), kUser, kUser), 0);

    QProcess server;
    // With -displayfd the server picks a free display and writes its number to the given
    // descriptor, here standard output, so test runs side by side do not collide.
    server.start(QStringLiteral("Xvfb"),
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                  QStringLiteral("0"), QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                  QStringLiteral("tcp")});
    QVERIFY(server.waitForStarted(5000));
    QByteArray number;
    // The number may arrive in pieces and is complete at the line break. Ten seconds without
    // output end the wait.
    while (!number.endsWith('\n') && server.waitForReadyRead(10000))
        number += server.readAllStandardOutput();
    QVERIFY2(!number.trimmed().isEmpty(), "Xvfb did not start");
    // Guards run in reverse order of their setting up, so the program is stopped before its
    // display goes, and the package is purged last.
    const auto stopServer = qScopeGuard([&] {
        server.kill();
        server.waitForFinished(5000);
    });
    // Starts out empty instead of copying the tester's environment, so no desktop, Qt or input
    // method setting from outside reaches the program.
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), QStringLiteral("/usr/bin:/bin"));
    env.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    env.insert(QStringLiteral("DISPLAY"), u':' + QString::fromLatin1(number.trimmed()));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // No socket exists at this address, so the program can't reach a session bus of the machine.
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
               QStringLiteral("unix:path=") + runtime + QStringLiteral("/no-bus"));
    // Exit codes are dropped, because a search that finds no window yet is an ordinary outcome for
    // the loops below; they look at the output.
    const auto x = [&](const QString& program, const QStringList& arguments) {
        return run(program, arguments, env, 20000).output;
    };

    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(home);
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    // setpriv takes on the user's ids, drops the other groups and then becomes korvan in the same
    // process. The exit code and the kill in the guard therefore concern the program itself.
    program.start(QStringLiteral("setpriv"),
                  {QStringLiteral("--reuid=%1").arg(kUser), QStringLiteral("--regid=%1").arg(kUser),
                   QStringLiteral("--clear-groups"), QStringLiteral("/usr/bin/korvan"), letter});
    const auto stopProgram = qScopeGuard([&] {
        program.kill();
        program.waitForFinished(5000);
    });
    QVERIFY(program.waitForStarted(10000));
    QString window;
    // The search repeats every 100 ms for up to 90 seconds. It prints one window id to a line, and
    // the first is taken.
    for (QDeadlineTimer deadline(90000); window.isEmpty() && !deadline.hasExpired();
         QTest::qWait(100))
        window = x(QStringLiteral("xdotool"),
                   {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                    QStringLiteral("--name"), QStringLiteral("^Korvan - 手紙.txt$")})
                     .section(u'\n', 0, 0);
    QVERIFY2(!window.isEmpty(), "the program's window did not appear");
    // The letter as the text editor holds it.
    QString copied;
    // A window that is visible may not take input yet, so click, select and copy are repeated
    // until the clipboard holds the text or ten seconds are over.
    for (QDeadlineTimer deadline(10000); copied != u"日本語\n" && !deadline.hasExpired();) {
        x(QStringLiteral("xdotool"),
          {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("200"),
           QStringLiteral("150"), QStringLiteral("click"), QStringLiteral("1"),
           QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")});
        copied = x(QStringLiteral("xclip"), {QStringLiteral("-o"), QStringLiteral("-selection"),
                                             QStringLiteral("clipboard")});
    }
    // The CP932 bytes were decoded, and the CRLF of the file is a plain \n in the copied text.
    QCOMPARE(copied, QStringLiteral("日本語\n"));

    // "終了", the last item of "ファイル", and the question answered with its default, はい.
    x(QStringLiteral("xdotool"),
      {QStringLiteral("mousemove"), QStringLiteral("--window"), window, QStringLiteral("28"),
       QStringLiteral("12"), QStringLiteral("click"), QStringLiteral("1"), QStringLiteral("sleep"),
       QStringLiteral("0.5"), QStringLiteral("key"), QStringLiteral("Up"),
       QStringLiteral("Return")});
    QString question;
    // The title is matched from end to end, so the main window can't be taken for the question.
    for (QDeadlineTimer deadline(10000); question.isEmpty() && !deadline.hasExpired();
         QTest::qWait(100))
        question =
            x(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                                          QStringLiteral("--name"), QStringLiteral("^確認$")});
    QVERIFY2(!question.isEmpty(), "no quit question");
    // No window is named, so the key goes to the one with the focus, which is the question.
    x(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    // The program has to end by itself here; ended by the guard's kill it would not give exit code
    // 0.
    QVERIFY(program.waitForFinished(20000));
    QCOMPARE(program.exitCode(), 0);

    // The settings went to the user's own folder; the program folder got nothing.
    QVERIFY(QFileInfo::exists(home + QStringLiteral("/.local/share/korvan/korvan.ini")));
    QVERIFY(!QFileInfo::exists(QStringLiteral("/usr/lib/korvan/korvan.ini")));

    // Root can write the package's folder, and still keeps its files in its own.
    {
        const QString rootHome = user.filePath(QStringLiteral("root-home"));
        QVERIFY(QDir().mkpath(rootHome));
        // Display and path stay the same, but the home is another one, so a settings file found
        // there must come from this second start.
        QProcessEnvironment rootEnv = env;
        rootEnv.insert(QStringLiteral("HOME"), rootHome);
        // That folder belongs to the other user and is not fit for root.
        rootEnv.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        QProcess asRoot;
        asRoot.setProcessEnvironment(rootEnv);
        asRoot.setWorkingDirectory(rootHome);
        asRoot.setProcessChannelMode(QProcess::ForwardedChannels);
        asRoot.start(QStringLiteral("/usr/bin/korvan"), QStringList{});
        // This copy is never asked to quit. The guard ends it with the block, so it no longer runs
        // when the package is purged below.
        const auto stopRoot = qScopeGuard([&] {
            asRoot.kill();
            asRoot.waitForFinished(5000);
        });
        QVERIFY(asRoot.waitForStarted(10000));
        const QString rootSettings = rootHome + QStringLiteral("/.local/share/korvan/korvan.ini");
        // The settings file is made at start, before the window shows.
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(rootSettings), 60000);
        // Hidden entries are listed too, and the pattern picks out by full name what the program
        // might have written there: its settings file and the folders backup and recovery.
        const QStringList written =
            QDir(QStringLiteral("/usr/lib/korvan"))
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                .filter(QRegularExpression(QStringLiteral("^(korvan\\.ini|backup|recovery)$")));
        QVERIFY2(written.isEmpty(), qPrintable(written.join(u' ')));
    }

    const Run removed =
        apt({QStringLiteral("purge"), QStringLiteral("-y"), QStringLiteral("korvan")});
    QVERIFY2(removed.exitCode == 0 && !installed(), qPrintable(removed.output));
    for (const QString& entry : m_contents) {
        // A link loses its target and then each path its leading dot: "./usr/bin/korvan ->
        // ../lib/korvan/korvan" becomes /usr/bin/korvan. Below, exists() follows links, so
        // isSymLink() is asked as well to catch a link left behind without its target.
        const QString path = entry.section(QStringLiteral(" -> "), 0, 0).mid(1);
        // Folders other packages share stay.
        if (!path.endsWith(u'/'))
            QVERIFY2(!QFileInfo::exists(path) && !QFileInfo(path).isSymLink(), qPrintable(path));
    }
    // The loop passes over folders, so the two that belong to this package alone are checked by
    // name. A file the program had left in one of them would keep it in place.
    QVERIFY(!QFileInfo::exists(QStringLiteral("/usr/lib/korvan")));
    QVERIFY(!QFileInfo::exists(QStringLiteral("/usr/share/doc/korvan")));
}

QTEST_GUILESS_MAIN(TestPackage)
#include "tst_package.moc"
