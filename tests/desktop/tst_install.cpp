/*
 * Installs the built program once into a temporary folder and then looks at what arrived there.
 * The tests share that folder through m_prefix and only read from it, so they do not depend on
 * each other's order, just on initTestCase having run. They compare the shipped data files byte by
 * byte, start the program through its link, read the desktop entry and icon, and hand the metadata
 * to outside validators where these are found.
 */
#include "NeededTool.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QXmlStreamReader>

// `cmake --install` into a temporary prefix: a self-contained program folder, a launcher on
// the PATH and the desktop integration files.
class TestInstall : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void shippedFilesStandBesideTheProgram_data();
    void shippedFilesStandBesideTheProgram();
    void launcherStartsTheInstalledProgram();
    void desktopEntryOpensTextFiles();
    void validators_data();
    void validators();

private:
    QString installed(const QString& relative) const { return m_prefix.path() + u'/' + relative; }
    // The keys of the [Desktop Entry] group.
    QHash<QString, QString> desktopEntry() const;

    // The folder lasts as long as the test object and is deleted with it.
    QTemporaryDir m_prefix;
};

namespace {

// The desktop entry and the metadata file are both named after this id.
const QString kAppId = QStringLiteral("io.github.korvan.Korvan");

QByteArray bytesOf(const QString& path)
{
    // A file that can't be opened gives the same empty result as an empty file, so callers that
    // compare contents check that the file exists first.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct Run
{
    // Stays -1 for a program that crashed or was killed, so a check for 0 fails there too.
    int exitCode = -1;
    QString output;
};

Run run(const QString& program, const QStringList& arguments)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, arguments);
    // After two minutes the program is killed, and the second wait lets QProcess record that end
    // before the exit status is read below.
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAll())};
}

} // namespace

void TestInstall::initTestCase()
{
    const QString cmake = QStandardPaths::findExecutable(QStringLiteral("cmake"));
    QVERIFY(!cmake.isEmpty());
    // The prefix given here takes the place of the configured one, so nothing is written to the
    // system's folders.
    const Run install = run(cmake, {QStringLiteral("--install"), QStringLiteral(KORVAN_BUILD_DIR),
                                    QStringLiteral("--prefix"), m_prefix.path()});
    QVERIFY2(install.exitCode == 0, qPrintable(install.output));
}

void TestInstall::shippedFilesStandBesideTheProgram_data()
{
    QTest::addColumn<QString>("relative");
    const QString data = QStringLiteral(KORVAN_SOURCE_DIR "/data/");
    // Rows come from the source folder itself, so a new data file is tested without a change here.
    QDirIterator it(data, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        // Cutting off the folder's path leaves the part that is the same in both places:
        // data/a/b.txt becomes a/b.txt.
        const QString relative = it.next().mid(data.size());
        QTest::newRow(qPrintable(relative)) << relative;
    }
}

void TestInstall::shippedFilesStandBesideTheProgram()
{
    QFETCH(QString, relative);
    const QString copy = installed(QStringLiteral("lib/korvan/") + relative);
    // bytesOf would give empty contents for a missing copy, which would equal an empty source
    // file.
    QVERIFY2(QFileInfo::exists(copy), qPrintable(copy));
    QCOMPARE(bytesOf(copy), bytesOf(QStringLiteral(KORVAN_SOURCE_DIR "/data/") + relative));
}

void TestInstall::launcherStartsTheInstalledProgram()
{
    const QFileInfo launcher(installed(QStringLiteral("bin/korvan")));
    QVERIFY(launcher.isSymLink());
    // The program finds its folder (and the files beside it) through the resolved link.
    QCOMPARE(launcher.canonicalFilePath(),
             QFileInfo(installed(QStringLiteral("lib/korvan/korvan"))).canonicalFilePath());
    // The check follows the link, so it also fails for a link that leads nowhere. For such a link
    // both canonical paths above would be empty and therefore equal.
    QVERIFY(launcher.isExecutable());
    const Run version = run(launcher.filePath(), {QStringLiteral("--version")});
    QCOMPARE(version.exitCode, 0);
    QVERIFY2(version.output.contains(QStringLiteral("Korvan ")), qPrintable(version.output));
}

QHash<QString, QString> TestInstall::desktopEntry() const
{
    QHash<QString, QString> keys;
    const QString text = QString::fromUtf8(bytesOf(
        installed(QStringLiteral("share/applications/") + kAppId + QStringLiteral(".desktop"))));
    bool inEntry = false;
    for (const QString& line : text.split(u'\n')) {
        // A header line switches reading on or off, so keys of other groups can't replace those of
        // the main one. A line is split at its first = alone, so a value may hold further ones.
        if (line.startsWith(u'['))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.contains(u'='))
            keys.insert(line.section(u'=', 0, 0), line.section(u'=', 1));
    }
    return keys;
}

void TestInstall::desktopEntryOpensTextFiles()
{
    const QHash<QString, QString> entry = desktopEntry();
    QCOMPARE(entry.value(QStringLiteral("Exec")), QStringLiteral("korvan %f"));
    // The list is split first, so text/plain has to be an entry of its own and not just the
    // beginning of a longer type.
    QVERIFY(
        entry.value(QStringLiteral("MimeType")).split(u';').contains(QStringLiteral("text/plain")));
    QCOMPARE(entry.value(QStringLiteral("Name")), QStringLiteral("Korvan"));
    QVERIFY(entry.value(QStringLiteral("Name[ja]")).contains(QStringLiteral("テキストエディタ")));
    // The icon named there is installed, and is an SVG document.
    const QString icon = installed(QStringLiteral("share/icons/hicolor/scalable/apps/") +
                                   entry.value(QStringLiteral("Icon")) + QStringLiteral(".svg"));
    QXmlStreamReader svg(bytesOf(icon));
    QVERIFY2(svg.readNextStartElement(), qPrintable(icon));
    QCOMPARE(svg.name(), QStringLiteral("svg"));
    // The root element alone says nothing about the rest. Reading to the end brings out an error
    // further down, such as an element left open.
    while (!svg.atEnd())
        svg.readNext();
    QVERIFY2(!svg.hasError(), qPrintable(svg.errorString()));
}

// The file to check has to be the last argument, since validators() looks there to see that it
// exists.
void TestInstall::validators_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("desktop entry") << QStringLiteral("desktop-file-validate")
                                   << QStringList{installed(QStringLiteral("share/applications/") +
                                                            kAppId + QStringLiteral(".desktop"))};
    // Without network access the result does not depend on whether the links in the metadata can
    // be reached.
    QTest::newRow("AppStream metadata")
        << QStringLiteral("appstreamcli")
        << QStringList{QStringLiteral("validate"), QStringLiteral("--no-net"),
                       installed(QStringLiteral("share/metainfo/") + kAppId +
                                 QStringLiteral(".metainfo.xml"))};
}

void TestInstall::validators()
{
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    const QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        SKIP_WITHOUT(
            qPrintable(program + QStringLiteral(" is not installed (scripts/install-deps.sh)")));
    // A missing file is reported by its path here, before the validator gets to complain in its
    // own words.
    QVERIFY2(QFileInfo::exists(arguments.constLast()), qPrintable(arguments.constLast()));
    const Run check = run(found, arguments);
    QVERIFY2(check.exitCode == 0, qPrintable(check.output));
}

QTEST_GUILESS_MAIN(TestInstall)
#include "tst_install.moc"
