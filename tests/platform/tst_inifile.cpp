/*
 * Checks two things that settings depend on: reading and writing INI text, and turning colour
 * values into text and back. Each slot ending in _data fills a table of rows, and the slot of the
 * same name without the suffix runs once per row, fetching the columns by name. Files are passed
 * in as bytes and results taken as values or bytes, so no row needs a file on disk or leaves
 * anything for the next one. Write tests compare the entire output, so damage to a line that was
 * not addressed fails too.
 */
#include "platform/ColorText.h"
#include "platform/IniFile.h"
#include "platform/PlatformError.h"

#include <QTest>

namespace {
// readsValues asks for this section in each row; where case is under test, the file's spelling
// changes and this one stays.
const QString App = QStringLiteral("Application");

// Ends the last line as well: {"a", "b"} gives "a\r\nb\r\n". The result is UTF-8, which equals
// CP932 only for plain ASCII lines, so tests with Japanese text spell out their bytes instead.
QByteArray crlf(const QStringList& lines)
{
    return (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}
} // namespace

class TestIniFile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsValues_data();
    void readsValues();
    void cutsLongValuesAtCharacterBoundary();
    void writesInPlace_data();
    void writesInPlace();
    void roundTripsShiftJis();
    void refusesWhatCp932CannotHold();
    void colorText_data();
    void colorText();
    void colorTextErrors_data();
    void colorTextErrors();
};

// Reading: the file holds one key under test; "kind" says how it is read.
void TestIniFile::readsValues_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    // Shared by most rows, each looking up one key. The number 480 appears nowhere in it, so an
    // expected "480" can only be the default that readsValues passes.
    const QByteArray base =
        crlf({"[Application]", "Width=0x200", "Height = 300 ", "Top=$1F", "Left=-5", "Size=abc",
              "Empty=", "Eq=a=b", "WrapT=true", "WrapF=false", "Wrap0=0", "Wrap7=7", "; Comment=1",
              "[Other]", "Only=here"});
    // 0x200 is 2 * 256 = 512.
    QTest::newRow("0x hex") << base << "int"
                            << "Width"
                            << "512";
    QTest::newRow("blanks trimmed") << base << "int"
                                    << "Height"
                                    << "300";
    // The dollar sign also marks hex: 1 * 16 + 15 = 31.
    QTest::newRow("$ hex") << base << "int"
                           << "Top"
                           << "31";
    QTest::newRow("negative") << base << "int"
                              << "Left"
                              << "-5";
    QTest::newRow("text gives default") << base << "int"
                                        << "Size"
                                        << "480";
    QTest::newRow("empty gives default") << base << "int"
                                         << "Empty"
                                         << "480";
    QTest::newRow("missing gives default") << base << "int"
                                           << "Nothing"
                                           << "480";
    // The key exists, but under [Other]; a lookup must not run on past the end of its own section.
    QTest::newRow("key of another section") << base << "int"
                                            << "Only"
                                            << "480";
    // Asks for the exact text left of the equals sign, so the row fails if comment lines are
    // stored as keys.
    QTest::newRow("comment is no key") << base << "int"
                                       << "; Comment"
                                       << "480";
    QTest::newRow("key case ignored") << base << "int"
                                      << "wIdTh"
                                      << "512";
    QTest::newRow("value after first =") << base << "string"
                                         << "Eq"
                                         << "a=b";
    QTest::newRow("string missing") << base << "string"
                                    << "Nothing"
                                    << "fallback";
    QTest::newRow("bool true text gives default") << base << "bool"
                                                  << "WrapT"
                                                  << "1";
    // The telling row of the two: a reader that understood the word would give 0, while one that
    // wants an integer falls back to the default, true.
    QTest::newRow("bool false text gives default") << base << "bool"
                                                   << "WrapF"
                                                   << "1";
    QTest::newRow("bool zero") << base << "bool"
                               << "Wrap0"
                               << "0";
    QTest::newRow("bool other integer") << base << "bool"
                                        << "Wrap7"
                                        << "1";
    QTest::newRow("section case ignored") << crlf({"[aPPLICATION]", "Width=640"}) << "int"
                                          << "Width"
                                          << "640";
    // Lookup stops at the first match, so Width=2 is never seen.
    QTest::newRow("first of duplicates") << crlf({"[Application]", "Width=1", "Width=2"}) << "int"
                                         << "Width"
                                         << "1";
    QTest::newRow("LF line ends") << QByteArray("[Application]\nWidth=700\n") << "int"
                                  << "Width"
                                  << "700";
    QTest::newRow("no final line end") << QByteArray("[Application]\r\nWidth=701") << "int"
                                       << "Width"
                                       << "701";
}

void TestIniFile::readsValues()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, kind);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    const IniFile ini = IniFile::fromBytes(file);
    QString got;
    // All three kinds are turned into text so that one expected column serves them; a kind other
    // than "int" or "bool" is read as a string. The bool default is true, so a "0" can only come
    // from the file.
    if (kind == u"int")
        got = QString::number(ini.readInteger(App, key, 480));
    else if (kind == u"bool")
        got = ini.readBool(App, key, true) ? QStringLiteral("1") : QStringLiteral("0");
    else
        got = ini.readString(App, key, QStringLiteral("fallback"));
    QCOMPARE(got, expected);
}

// The limit is 2047 bytes as stored in the file, not characters, and a two-byte character that
// would cross it is dropped whole along with all that follows.
void TestIniFile::cutsLongValuesAtCharacterBoundary()
{
    // 2046 ASCII bytes, then a two-byte character that would end at byte 2048.
    const QByteArray value = QByteArray(2046, 'a') + "\x93\xfa" + "tail";
    const IniFile ini = IniFile::fromBytes("[S]\r\nK=" + value + "\r\n");
    QCOMPARE(ini.readString(QStringLiteral("S"), QStringLiteral("K"), {}), QString(2046, u'a'));

    // 2048 single-byte characters: the 2047th is kept and the "c" after it goes, which pins the
    // limit from the other side.
    const IniFile exact = IniFile::fromBytes("[S]\r\nK=" + QByteArray(2047, 'b') + "c\r\n");
    QCOMPARE(exact.readString(QStringLiteral("S"), QStringLiteral("K"), {}), QString(2047, u'b'));
}

void TestIniFile::writesInPlace_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // The blanks around one equals sign, the comment and the empty line between sections are there
    // to show what a write leaves alone and what it normalises.
    const QByteArray file = crlf({"; kept comment", "[Application]", "Top=100", "Mine=x",
                                  "Width = 480", "", "[System]", "BackupFileName=a"});
    QTest::newRow("existing key, other lines untouched")
        << file << "Application"
        << "Top"
        << "7"
        << crlf({"; kept comment", "[Application]", "Top=7", "Mine=x", "Width = 480", "",
                 "[System]", "BackupFileName=a"});
    // The key keeps the file's "Width" rather than the caller's "WIDTH", but the rewritten line
    // loses the blanks around its equals sign.
    QTest::newRow("key matched regardless of case, its spelling kept")
        << file << "application"
        << "WIDTH"
        << "512"
        << crlf({"; kept comment", "[Application]", "Top=100", "Mine=x", "Width=512", "",
                 "[System]", "BackupFileName=a"});
    // The new line goes before the empty line that separates the sections, not after it.
    QTest::newRow("missing key added after the section's last line")
        << file << "Application"
        << "Height"
        << "420"
        << crlf({"; kept comment", "[Application]", "Top=100", "Mine=x", "Width = 480",
                 "Height=420", "", "[System]", "BackupFileName=a"});
    QTest::newRow("missing key in the last section")
        << file << "System"
        << "IntervalBackupFileName"
        << "b"
        << crlf({"; kept comment", "[Application]", "Top=100", "Mine=x", "Width = 480", "",
                 "[System]", "BackupFileName=a", "IntervalBackupFileName=b"});
    // The new header follows directly, with no empty line put in front.
    QTest::newRow("missing section added at the end")
        << crlf({"[Application]", "Top=1"}) << "System"
        << "BackupFileName"
        << "p" << crlf({"[Application]", "Top=1", "[System]", "BackupFileName=p"});
    QTest::newRow("empty file") << QByteArray() << "Application"
                                << "Top"
                                << "1" << crlf({"[Application]", "Top=1"});
    // Both CR and LF are removed and nothing takes their place, so the pieces run together on one
    // line. Otherwise the value would open a second [Application] section when the file is next
    // read.
    QTest::newRow("line break in a value cannot start a new key")
        << crlf({"[System]", "BackupFileName=a"}) << "System"
        << "BackupFileName"
        << "x\r\n[Application]\nTop=1" << crlf({"[System]", "BackupFileName=x[Application]Top=1"});
}

void TestIniFile::writesInPlace()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    IniFile ini = IniFile::fromBytes(before);
    ini.writeString(section, key, value);
    // toBytes can come back without a value; the fallback word then shows up as an ordinary
    // mismatch in the test output.
    QCOMPARE(ini.toBytes().value_or("refused"), after);
}

// The second byte of 予 is 0x5C, the ASCII backslash, so the path survives only if the bytes are
// treated as two-byte characters.
void TestIniFile::roundTripsShiftJis()
{
    // "予備" in CP932, in a path value.
    const QByteArray file = "[System]\r\nBackupFileName=/home/\x97\x5c\x94\xf5/b.bk\r\n";
    IniFile ini = IniFile::fromBytes(file);
    QCOMPARE(ini.readString(QStringLiteral("System"), QStringLiteral("BackupFileName"), {}),
             QStringLiteral("/home/予備/b.bk"));
    // New keys are appended in the order of the calls; the bool is stored as 0, the form that
    // readBool understands.
    ini.writeInteger(QStringLiteral("System"), QStringLiteral("N"), -3);
    ini.writeBool(QStringLiteral("System"), QStringLiteral("B"), false);
    QCOMPARE(ini.toBytes().value_or("refused"), file + "N=-3\r\nB=0\r\n");
}

// The é has no CP932 code. Writing the value is accepted, and the refusal comes only when the
// bytes are asked for, so callers must check the result of toBytes before saving.
void TestIniFile::refusesWhatCp932CannotHold()
{
    IniFile ini;
    ini.writeString(QStringLiteral("System"), QStringLiteral("BackupFileName"),
                    QStringLiteral("/home/José/b.bk"));
    QVERIFY(!ini.toBytes());
}

// The lowest byte of a value is red, then green, then blue: 0x563412 is red 0x12, green 0x34, blue
// 0x56. An invalid QColor in "shown" marks values that stand for no fixed colour.
void TestIniFile::colorText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<uint>("value");
    QTest::addColumn<QString>("written");
    QTest::addColumn<QColor>("shown");

    QTest::newRow("clWhite") << "clWhite" << 0xFFFFFFu << "clWhite" << QColor(255, 255, 255);
    QTest::newRow("clBlack") << "clBlack" << 0u << "clBlack" << QColor(0, 0, 0);
    QTest::newRow("clMaroon is red 128") << "clMaroon" << 0x80u << "clMaroon" << QColor(128, 0, 0);
    QTest::newRow("clNavy is blue 128") << "clNavy" << 0x800000u << "clNavy" << QColor(0, 0, 128);
    QTest::newRow("name case ignored") << "CLAQUA" << 0xFFFF00u << "clAqua" << QColor(0, 255, 255);
    QTest::newRow("no name") << "$00563412" << 0x563412u << "$00563412" << QColor(0x12, 0x34, 0x56);
    QTest::newRow("lower-case hex written upper")
        << "$00abcdef" << 0xABCDEFu << "$00ABCDEF" << QColor(0xEF, 0xCD, 0xAB);
    // Names are chosen by value, not by how the text was spelled: 255 is 0xFF, full red, and is
    // written back as clRed.
    QTest::newRow("decimal with a name") << "255" << 0xFFu << "clRed" << QColor(255, 0, 0);
    QTest::newRow("0x prefix") << "0x10" << 0x10u << "$00000010" << QColor(16, 0, 0);
    QTest::newRow("system colour") << "clWindow" << 0x80000005u << "clWindow" << QColor();
    QTest::newRow("system colour as number")
        << "$80000018" << 0x80000018u << "clInfoBk" << QColor();
    QTest::newRow("clNone") << "clNone" << 0x1FFFFFFFu << "clNone" << QColor();
}

void TestIniFile::colorText()
{
    QFETCH(QString, text);
    QFETCH(uint, value);
    QFETCH(QString, written);
    QFETCH(QColor, shown);
    QCOMPARE(ColorText::fromText(text), value);
    QCOMPARE(ColorText::toText(value), written);
    // The written form may differ from the text read, so it is read once more to show that saving
    // does not alter the value.
    QCOMPARE(ColorText::fromText(written), value);
    // Fixed colours must convert both ways. Of the rest, only None is required to give an invalid
    // colour; the system colours are checked as text and number alone.
    if (shown.isValid()) {
        QCOMPARE(ColorText::toColor(value), shown);
        QCOMPARE(ColorText::fromColor(shown), value);
    } else if (value == ColorText::None) {
        QVERIFY(!ColorText::toColor(value).isValid());
    }
}

void TestIniFile::colorTextErrors_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("word") << "white";
    QTest::newRow("empty") << "";
    QTest::newRow("bad hex") << "$00GG0000";
    QTest::newRow("name with blank") << "cl White";
}

// fromText must throw rather than return a default. The message quotes the input unchanged, so
// "white" has to appear in it as 'white'.
void TestIniFile::colorTextErrors()
{
    QFETCH(QString, text);
    try {
        ColorText::fromText(text);
        QFAIL("no error");
    } catch (const PlatformError& e) {
        QCOMPARE(e.message(), QStringLiteral("'%1' は整数ではありません").arg(text));
    }
}

// Creates no application object. The moc include below is needed because the Q_OBJECT class is
// declared in a .cpp file.
QTEST_APPLESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
