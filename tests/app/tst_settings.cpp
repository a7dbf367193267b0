/*
 * Checks how the settings in korvan.ini reach the main window at start and return to the file at
 * quit. The fixture's first start writes the file; tests edit it through IniFile, call restart()
 * to have it read again and look at the result through probe(). The other way goes through quit(),
 * which queues the answer to the closing question and closes the form, after which the file is
 * parsed afresh. An edit has to be on disk before restart(), and the answer queued before the
 * close. The last two tests put a folder or a plain file in the way, so that writing fails.
 */
#include "MainFormFixture.h"
#include "platform/IniFile.h"
#include "platform/WindowBounds.h"
#include "tools/TNewForm.h"
#include "tools/TPrintForm.h"
#include "tools/TSearchForm.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSplitter>

namespace {

const QString App = QStringLiteral("Application");
const QString Sys = QStringLiteral("System");

QString iniPath(MainFormFixture& f)
{
    return f.folder() + QStringLiteral("korvan.ini");
}

// Parses the file anew at each call, so the result shows what is on disk at that moment and not
// later changes.
IniFile readIni(MainFormFixture& f)
{
    return IniFile::fromBytes(readFileBytes(iniPath(f)));
}

// Rewrites the settings file with one key changed, then starts the program again.
void restartWith(MainFormFixture& f, const QString& section, const QString& key,
                 const QString& value)
{
    IniFile ini = readIni(f);
    ini.writeString(section, key, value);
    writeFileBytes(iniPath(f), ini.toBytes().value());
    f.restart();
}

// Answers the quit question and closes the main window as its close box would.
bool quit(MainFormFixture& f, Dialogs::Answer answer)
{
    // close() asks the question while it runs, so the answer has to be there first. The result is
    // true when the window closed and false when No kept it open.
    f.dialogs().answer(answer);
    return f.form().close();
}

// Turns one aspect of the window into text, so a table row can name the aspect and its expected
// value as strings.
QString probe(TMainForm& form, const QString& what)
{
    if (what == u"textWrap")
        return form.TextEdit->wordWrap() ? QStringLiteral("on") : QStringLiteral("off");
    if (what == u"commandWrap")
        return form.CommandEdit->wordWrap() ? QStringLiteral("on") : QStringLiteral("off");
    if (what == u"bounds") {
        // The frame counts, not the inner area: left, top, then size, as in 100,64 480x420.
        const QRect r = form.frameGeometry();
        return QStringLiteral("%1,%2 %3x%4")
            .arg(r.left())
            .arg(r.top())
            .arg(r.width())
            .arg(r.height());
    }
    if (what == u"textBase")
        return form.TextEdit->palette().color(QPalette::Base).name();
    if (what == u"commandText")
        return form.CommandEdit->palette().color(QPalette::Text).name();
    if (what == u"textFontSize")
        return QString::number(form.TextEdit->font().pointSize());
    // Reads the stored State and not the tool windows themselves. The order is top before left:
    // search, then new with width and height, then print.
    if (what == u"tools")
        return QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
            .arg(form.State.SearchFormTop)
            .arg(form.State.SearchFormLeft)
            .arg(form.State.NewFormTop)
            .arg(form.State.NewFormLeft)
            .arg(form.State.NewFormWidth)
            .arg(form.State.NewFormHeight)
            .arg(form.State.PrintFormTop)
            .arg(form.State.PrintFormLeft);
    if (what == u"backups")
        return form.Core.IntervalBackupFileName + u'|' + form.Core.BackupFileName;
    // An unknown name gives a text no row expects, so a misspelt probe fails.
    return QStringLiteral("unknown probe");
}

} // namespace

class TestSettings : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void firstStart();
    void readsKeys_data();
    void readsKeys();
    void defaltMeansTheDefaultBackupPath();
    void unreadableColourStopsReading();
    void noAtQuitLeavesFileAlone();
    void yesAtQuitWritesLiveState();
    void settingsSurviveARestart();
    void positionsOnlyWhereTheWindowSystemTellsThem_data();
    void positionsOnlyWhereTheWindowSystemTellsThem();
    void commandEditorHeightAtEveryStart();
    void writeFailureStillEnds();
    void unwritableProgramFolder();
};

void TestSettings::firstStart()
{
    MainFormFixture f;
    const QString dir = f.folder();
    // folder() ends in a slash and the default paths start with one, so both stored paths hold a
    // double slash before backup.
    const QByteArray expected = "[Application]\r\nTop=100\r\nLeft=100\r\nWidth=480\r\n"
                                "Height=420\r\nSplitter=250\r\nTextEditBGColor=clWhite\r\n"
                                "CommandEditBGColor=clWhite\r\nTextEditFontSize=12\r\n"
                                "CommandEditFontSize=12\r\nTextEditFontColor=clBlack\r\n"
                                "CommandEditFontColor=clBlack\r\nTextEditWrap=true\r\n"
                                "CommandEditWrap=true\r\nSearchFormTop=100\r\n"
                                "SearchFormLeft=100\r\nNewFormTop=100\r\nNewFormLeft=100\r\n"
                                "NewFormWidth=300\r\nNewFormHeight=300\r\nPrintFormTop=100\r\n"
                                "PrintFormLeft=100\r\n\r\n[System]\r\n"
                                "IntervalBackupFileName=" +
                                dir.toUtf8() +
                                "/backup/backup.tbk\r\nBackupFileName=" + dir.toUtf8() +
                                "/backup/backup.bk\r\n";
    // Byte for byte: key order, the \r\n line ends and the blank line between the sections count
    // too.
    QCOMPARE(readFileBytes(iniPath(f)), expected);
    QVERIFY(QFileInfo(dir + QStringLiteral("backup")).isDir());

    TMainForm& form = f.form();
    QCOMPARE(probe(form, QStringLiteral("bounds")), QStringLiteral("100,100 480x420"));
    QCOMPARE(probe(form, QStringLiteral("textWrap")), QStringLiteral("on"));
    QCOMPARE(probe(form, QStringLiteral("commandWrap")), QStringLiteral("on"));
    for (RichEdit* edit : {form.TextEdit, form.CommandEdit}) {
        QCOMPARE(edit->palette().color(QPalette::Base), QColor(Qt::white));
        QCOMPARE(edit->palette().color(QPalette::Text), QColor(Qt::black));
        QCOMPARE(edit->font().pointSize(), 12);
    }
    QCOMPARE(probe(form, QStringLiteral("tools")),
             QStringLiteral("100 100 100 100 300 300 100 100"));
    QCOMPARE(probe(form, QStringLiteral("backups")), dir + QStringLiteral("/backup/backup.tbk|") +
                                                         dir + QStringLiteral("/backup/backup.bk"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Korvan - Undef"));
    QVERIFY(f.dialogs().requests().isEmpty());
}

void TestSettings::readsKeys_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("probe");
    // May hold %1, which the test replaces with the fixture's folder.
    QTest::addColumn<QString>("expected");

    // The switches are read as integers, so a word falls back to the default, which is on. The
    // true that a first start writes comes out as on in the same way.
    QTest::newRow("wrap false is not an integer: on") << App << "TextEditWrap"
                                                      << "false"
                                                      << "textWrap"
                                                      << "on";
    QTest::newRow("wrap 0: off") << App << "TextEditWrap"
                                 << "0"
                                 << "textWrap"
                                 << "off";
    QTest::newRow("command wrap 0: off") << App << "CommandEditWrap"
                                         << "0"
                                         << "commandWrap"
                                         << "off";
    QTest::newRow("wrap 2: on") << App << "TextEditWrap"
                                << "2"
                                << "textWrap"
                                << "on";
    QTest::newRow("width 0x200") << App << "Width"
                                 << "0x200"
                                 << "bounds"
                                 << "100,100 512x420";
    QTest::newRow("width abc") << App << "Width"
                               << "abc"
                               << "bounds"
                               << "100,100 480x420";
    // $ marks hex as well: $40 is 4 * 16 = 64, and the top is the second number of the probe.
    QTest::newRow("top in hex") << App << "Top"
                                << "$40"
                                << "bounds"
                                << "100,64 480x420";
    // The lowest byte is red, then green, then blue: 12, 34 and 56 turn into #123456.
    QTest::newRow("colour without name") << App << "TextEditBGColor"
                                         << "$00563412"
                                         << "textBase"
                                         << "#123456";
    QTest::newRow("colour by name, any case") << App << "CommandEditFontColor"
                                              << "clred"
                                              << "commandText"
                                              << "#ff0000";
    // 32768 is 0x008000, which sets only the green byte, to 0x80.
    QTest::newRow("colour as decimal") << App << "CommandEditFontColor"
                                       << "32768"
                                       << "commandText"
                                       << "#008000";
    QTest::newRow("font size") << App << "TextEditFontSize"
                               << "20"
                               << "textFontSize"
                               << "20";
    QTest::newRow("tool window fields") << App << "NewFormHeight"
                                        << "-7"
                                        << "tools"
                                        << "100 100 100 100 300 -7 100 100";
    QTest::newRow("empty value gives default") << App << "PrintFormLeft"
                                               << ""
                                               << "tools"
                                               << "100 100 100 100 300 300 100 100";
    // The word is not turned into a path at reading; the other path keeps its default.
    QTest::newRow("backup name Defalt kept as the word") << Sys << "IntervalBackupFileName"
                                                         << "Defalt"
                                                         << "backups"
                                                         << "Defalt|%1/backup/backup.bk";
}

void TestSettings::readsKeys()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QString, probe);
    QFETCH(QString, expected);
    MainFormFixture f;
    restartWith(f, section, key, value);
    // The :: is needed because the fetched column probe hides the function of that name. Expected
    // texts without %1 come through arg() unchanged.
    QCOMPARE(::probe(f.form(), probe), expected.arg(f.folder()));
    QVERIFY(f.dialogs().requests().isEmpty());
}

void TestSettings::defaltMeansTheDefaultBackupPath()
{
    MainFormFixture f;
    // The field still holds the word Defalt after reading, as the table row above shows; the real
    // path is worked out when the backup is written.
    restartWith(f, Sys, QStringLiteral("IntervalBackupFileName"), QStringLiteral("Defalt"));
    f.text().setText(QStringLiteral("backed up"));
    // Called directly, so the test does not have to wait for the timer.
    f.form().BackupTimerTimer();
    QVERIFY(f.dialogs().errors().isEmpty());
    QCOMPARE(readFileBytes(f.folder() + QStringLiteral("backup/backup.tbk")), "backed up");
}

void TestSettings::unreadableColourStopsReading()
{
    MainFormFixture f;
    // Three keys are changed before one restart, which restartWith() cannot do: one read before
    // the bad colour, the bad colour itself and one read after it.
    IniFile ini = readIni(f);
    ini.writeString(App, QStringLiteral("TextEditFontSize"), QStringLiteral("20"));
    // Neither a known colour name, which would be clWhite, nor an integer.
    ini.writeString(App, QStringLiteral("TextEditFontColor"), QStringLiteral("white"));
    ini.writeString(App, QStringLiteral("CommandEditFontColor"), QStringLiteral("clRed"));
    writeFileBytes(iniPath(f), ini.toBytes().value());
    f.restart();

    QCOMPARE(f.dialogs().errors(), QStringList{"'white' は整数ではありません"});
    TMainForm& form = f.form();
    QCOMPARE(form.TextEdit->font().pointSize(), 20); // read before the bad key
    // clRed comes after the bad key and is never reached, so the text stays black.
    QCOMPARE(probe(form, QStringLiteral("commandText")), QStringLiteral("#000000"));
    // The remaining keys are not read either: the State numbers stay 0, the paths keep the word
    // Defalt and the title lacks its file part.
    QCOMPARE(probe(form, QStringLiteral("tools")), QStringLiteral("0 0 0 0 0 0 0 0"));
    QCOMPARE(probe(form, QStringLiteral("backups")), QStringLiteral("Defalt|Defalt"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Korvan"));
}

void TestSettings::noAtQuitLeavesFileAlone()
{
    MainFormFixture f;
    const QByteArray before = readFileBytes(iniPath(f));
    // Two settings differ from the file now, so a write in spite of No would show.
    f.form().TextEdit->setWordWrap(false);
    f.form().move(300, 200);
    QVERIFY(!quit(f, Dialogs::Answer::No));
    QCOMPARE(f.dialogs().questions(), QStringList{"終了します。"});
    QCOMPARE(f.dialogs().requests().first().buttons, Dialogs::Buttons::YesNo);
    QCOMPARE(readFileBytes(iniPath(f)), before);
}

void TestSettings::yesAtQuitWritesLiveState()
{
    MainFormFixture f;
    // Lines the program does not know stay where they are.
    QByteArray file = readFileBytes(iniPath(f));
    file.replace("Top=100\r\n", "; my comment\r\nTop=100\r\nMyKey=kept\r\n");
    writeFileBytes(iniPath(f), file);

    TMainForm& form = f.form();
    form.TextEdit->setWordWrap(false);
    QPalette p = form.TextEdit->palette();
    p.setColor(QPalette::Base, QColor(0x12, 0x34, 0x56));
    form.TextEdit->setPalette(p);
    QFont font = form.CommandEdit->font();
    font.setPointSize(16);
    form.CommandEdit->setFont(font);
    // Decoys: with the print window visible at quit, its real position has to win over these two.
    form.State.PrintFormTop = 33;
    form.State.PrintFormLeft = 44;
    form.Print->trigger();
    form.PrintForm->move(55, 66); // left visible: its current place counts
    setOuterBounds(form, QRect(210, 120, 500, 450));
    form.Core.BackupFileName = QStringLiteral("/tmp/予備.bk");

    QVERIFY(quit(f, Dialogs::Answer::Yes));
    QVERIFY(f.dialogs().errors().isEmpty());
    const QList<QByteArray> lines = readFileBytes(iniPath(f)).split('\n');
    QCOMPARE(lines.value(0), "[Application]\r");
    QCOMPARE(lines.value(1), "; my comment\r");
    QCOMPARE(lines.value(3), "MyKey=kept\r");
    const IniFile ini = readIni(f);
    auto value = [&](const char* key) {
        // A key that is absent reads as missing, which matches no expected value.
        return ini.readString(App, QLatin1String(key), QStringLiteral("missing"));
    };
    QCOMPARE(value("Top"), QStringLiteral("120"));
    QCOMPARE(value("Left"), QStringLiteral("210"));
    QCOMPARE(value("Width"), QStringLiteral("500"));
    QCOMPARE(value("Height"), QStringLiteral("450"));
    // Quit writes the switches as 0 or 1, where the first start wrote true.
    QCOMPARE(value("TextEditWrap"), QStringLiteral("0"));
    QCOMPARE(value("CommandEditWrap"), QStringLiteral("1"));
    // A colour without a name is written in hex, blue first: #123456 becomes $00563412.
    QCOMPARE(value("TextEditBGColor"), QStringLiteral("$00563412"));
    QCOMPARE(value("CommandEditBGColor"), QStringLiteral("clWhite"));
    QCOMPARE(value("TextEditFontColor"), QStringLiteral("clBlack"));
    QCOMPARE(value("CommandEditFontSize"), QStringLiteral("16"));
    // Never shown: where the design put them, whatever was read at start.
    QCOMPARE(value("SearchFormTop"), QStringLiteral("250"));
    QCOMPARE(value("SearchFormLeft"), QStringLiteral("107"));
    QCOMPARE(value("NewFormTop"), QStringLiteral("148"));
    QCOMPARE(value("NewFormLeft"), QStringLiteral("623"));
    QCOMPARE(value("NewFormWidth"), QStringLiteral("419"));
    QCOMPARE(value("NewFormHeight"), QStringLiteral("441"));
    QCOMPARE(value("PrintFormTop"), QStringLiteral("66"));
    QCOMPARE(value("PrintFormLeft"), QStringLiteral("55"));
    QCOMPARE(ini.readString(Sys, QStringLiteral("BackupFileName"), {}),
             QStringLiteral("/tmp/予備.bk"));
    QCOMPARE(ini.readString(Sys, QStringLiteral("IntervalBackupFileName"), {}),
             f.folder() + QStringLiteral("/backup/backup.tbk"));
}

void TestSettings::settingsSurviveARestart()
{
    MainFormFixture f;
    TMainForm& form = f.form();
    form.CommandEdit->setWordWrap(false);
    QPalette p = form.CommandEdit->palette();
    p.setColor(QPalette::Text, QColor(0xAB, 0xCD, 0xEF));
    form.CommandEdit->setPalette(p);
    QVERIFY(quit(f, Dialogs::Answer::Yes));
    f.restart();
    // form belongs to the run that ended, so from here on the window is taken from f.form().
    QCOMPARE(probe(f.form(), QStringLiteral("commandWrap")), QStringLiteral("off"));
    QCOMPARE(probe(f.form(), QStringLiteral("commandText")), QStringLiteral("#abcdef"));

    // A colour named in the file is written back by its name while unchanged.
    restartWith(f, App, QStringLiteral("TextEditBGColor"), QStringLiteral("clWindow"));
    QVERIFY(quit(f, Dialogs::Answer::Yes));
    QCOMPARE(readIni(f).readString(App, QStringLiteral("TextEditBGColor"), {}),
             QStringLiteral("clWindow"));
}

void TestSettings::positionsOnlyWhereTheWindowSystemTellsThem_data()
{
    QTest::addColumn<bool>("positionsKnown");
    QTest::newRow("X11") << true;
    QTest::newRow("Wayland") << false;
}

void TestSettings::positionsOnlyWhereTheWindowSystemTellsThem()
{
    QFETCH(bool, positionsKnown);
    // Made before the override is set, so the reset to nullopt happens on every way out, a failed
    // comparison included, and later tests are not affected.
    const auto platform = qScopeGuard([] { setWindowPositionsKnown(std::nullopt); });
    // Set before the fixture starts the program, so that start, restart and quit all see the same
    // answer.
    setWindowPositionsKnown(positionsKnown);
    MainFormFixture f;
    // Every window's place and size, as an earlier run left them.
    const QMap<QString, int> stored = {
        {"Top", 101},          {"Left", 102},          {"Width", 640},
        {"Height", 480},       {"SearchFormTop", 31},  {"SearchFormLeft", 32},
        {"NewFormTop", 41},    {"NewFormLeft", 42},    {"NewFormWidth", 300},
        {"NewFormHeight", 200}, {"PrintFormTop", 51},  {"PrintFormLeft", 52}};
    IniFile ini = readIni(f);
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        ini.writeInteger(App, it.key(), it.value());
    writeFileBytes(iniPath(f), ini.toBytes().value());
    f.restart();
    TMainForm& form = f.form();
    QCOMPARE(form.frameGeometry().size(), QSize(640, 480));

    // The windows end up elsewhere (on Wayland they say 0,0 wherever the compositor put them),
    // some resized; each as the window system tells its frame.
    QMap<QString, int> now;
    // Records a window's frame under its ini keys: SearchForm and Top give SearchFormTop, and an
    // empty prefix gives the main window's Top. Sizes of the search and print windows are recorded
    // too but not compared, as stored has no such keys.
    const auto place = [&](const QString& prefix, const QWidget& window) {
        const QRect frame = window.frameGeometry();
        now[prefix + QStringLiteral("Top")] = frame.top();
        now[prefix + QStringLiteral("Left")] = frame.left();
        now[prefix + QStringLiteral("Width")] = frame.width();
        now[prefix + QStringLiteral("Height")] = frame.height();
    };
    form.SpeedButton4Click();
    QVERIFY(form.SearchForm->isVisible());
    form.SearchForm->move(3, 4);
    // Taken while the window is still open; it is closed before quit, so the place it had last has
    // to be remembered.
    place(QStringLiteral("SearchForm"), *form.SearchForm);
    form.SearchForm->close();
    form.Print->trigger();
    QVERIFY(form.PrintForm->isVisible());
    form.PrintForm->move(5, 6);
    place(QStringLiteral("PrintForm"), *form.PrintForm);
    form.PrintForm->close();
    f.runCommand(QStringLiteral("scan=memo>new>>"));
    // The command fills and shows NewForm, so the pointer is used only after it has run.
    QVERIFY(form.NewForm->isVisible());
    form.NewForm->move(7, 8);
    form.NewForm->resize(333, 222);
    place(QStringLiteral("NewForm"), *form.NewForm);
    form.NewForm->close();
    form.move(1, 2);
    form.resize(520, 470);
    place(QString(), form);
    QVERIFY(quit(f, Dialogs::Answer::Yes));

    QMap<QString, int> expected;
    for (auto it = stored.cbegin(); it != stored.cend(); ++it) {
        const bool position = it.key().endsWith(u"Top") || it.key().endsWith(u"Left");
        // Every window is somewhere else now, and the sizes differ: each row can tell.
        QVERIFY2(now.value(it.key()) != it.value(), qPrintable(it.key()));
        // When positions are unknown, SearchFormTop has to stay 31 while NewFormWidth still takes
        // the new width; when known, both take the frame's numbers.
        expected[it.key()] = position && !positionsKnown ? it.value() : now.value(it.key());
    }
    const IniFile written = readIni(f);
    // Comparing pairs puts the key into the failure message; an absent key reads as -1.
    for (auto it = expected.cbegin(); it != expected.cend(); ++it)
        QCOMPARE(qMakePair(it.key(), written.readInteger(App, it.key(), -1)),
                 qMakePair(it.key(), it.value()));
}

void TestSettings::commandEditorHeightAtEveryStart()
{
    MainFormFixture f;
    f.form().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.form()));
    QCOMPARE(f.form().CommandEdit->height(), 83);
    // Shown with a frame, the window keeps the outer bounds it was given.
    QTRY_COMPARE(probe(f.form(), QStringLiteral("bounds")), QStringLiteral("100,100 480x420"));
    const QList<int> sizes = f.form().Splitter1->sizes();
    // Moves the divider up by 100, giving the command editor that much more height.
    f.form().Splitter1->setSizes({sizes[0] - 100, sizes[1] + 100});
    const int top = f.form().CommandEdit->mapTo(f.form().centralWidget(), QPoint()).y();
    QVERIFY(quit(f, Dialogs::Answer::Yes));
    // Splitter holds the top of the command editor inside the central widget, not its height.
    QCOMPARE(readIni(f).readInteger(App, QStringLiteral("Splitter"), 0), top);

    f.restart();
    f.form().show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.form()));
    // The stored divider is not used for the height: 83 comes back although the pane was larger at
    // quit.
    QCOMPARE(f.form().CommandEdit->height(), 83);
}

void TestSettings::writeFailureStillEnds()
{
    MainFormFixture f;
    QVERIFY(QFile::remove(iniPath(f)));
    QVERIFY(QDir().mkdir(iniPath(f))); // a folder where the file should be
    // The window closes although the write fails; the failure is told in one error naming the
    // path.
    QVERIFY(quit(f, Dialogs::Answer::Yes));
    QCOMPARE(f.dialogs().errors(), QStringList{iniPath(f) + QStringLiteral(" に書き込めません")});
}

void TestSettings::unwritableProgramFolder()
{
    QTemporaryDir dir;
    writeFileBytes(dir.filePath(QStringLiteral("plain")), "not a folder");
    // A path below a plain file cannot be created whoever runs the test, while folder permissions
    // would not stop root.
    const QString folder = dir.filePath(QStringLiteral("plain")) + u'/';
    // Declared outside the block so that it outlives the form and can still be checked after the
    // form is gone.
    ScriptedDialogs dialogs;
    {
        TMainForm form(ProgramFolder{folder}, dialogs);
        // The start gives one message, not an error, and goes on with the defaults.
        QCOMPARE(dialogs.messages().size(), 1);
        QVERIFY(dialogs.messages().first().contains(QDir::toNativeSeparators(folder)));
        QVERIFY(dialogs.errors().isEmpty());
        QCOMPARE(probe(form, QStringLiteral("bounds")), QStringLiteral("100,100 480x420"));
        QCOMPARE(probe(form, QStringLiteral("textWrap")), QStringLiteral("on"));
        QCOMPARE(probe(form, QStringLiteral("tools")),
                 QStringLiteral("100 100 100 100 300 300 100 100"));
        dialogs.answer(Dialogs::Answer::Yes);
        QVERIFY(form.close());
    }
    // Neither the quit nor the form's destruction added a message.
    QCOMPARE(dialogs.messages().size(), 1);
    QVERIFY(dialogs.errors().isEmpty());
}

QTEST_MAIN(TestSettings)
#include "tst_settings.moc"
