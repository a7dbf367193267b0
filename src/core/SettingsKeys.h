#pragma once

#include <QString>
#include <variant>
#include <vector>

class IniFile;
struct ProgramFolder;

// Every value the settings file keeps, under its key's name.
struct SettingsValues
{
    qint32 Top = 100;
    qint32 Left = 100;
    qint32 Width = 480;
    qint32 Height = 420;
    qint32 Splitter = 250;
    QString TextEditBGColor = QStringLiteral("clWhite");
    QString CommandEditBGColor = QStringLiteral("clWhite");
    qint32 TextEditFontSize = 12;
    qint32 CommandEditFontSize = 12;
    QString TextEditFontColor = QStringLiteral("clBlack");
    QString CommandEditFontColor = QStringLiteral("clBlack");
    bool TextEditWrap = true;
    bool CommandEditWrap = true;
    qint32 SearchFormTop = 100;
    qint32 SearchFormLeft = 100;
    qint32 NewFormTop = 100;
    qint32 NewFormLeft = 100;
    qint32 NewFormWidth = 300;
    qint32 NewFormHeight = 300;
    qint32 PrintFormTop = 100;
    qint32 PrintFormLeft = 100;
    QString IntervalBackupFileName;
    QString BackupFileName;
    qint32 ManuscriptZoom = 100; // the manuscript window's zoom, in percent
};

// One key of the settings file: its section, its name and the value it holds.
struct SettingsKey
{
    QString section;
    QString key;
    std::variant<qint32 SettingsValues::*, bool SettingsValues::*, QString SettingsValues::*> field;
    // A key of our own, past those of the original file: left out of the file a first start
    // writes, and written only once it holds something else than its default.
    bool added = false;
};

// The one list of keys, in the order of the file a first start writes; the reader and the
// writer both go through it.
const std::vector<SettingsKey>& settingsKeys();

// The values of a first start; the backup names lie in folder.
SettingsValues defaultSettings(const ProgramFolder& folder);
// Each key as read from ini, or its value in defaults where it is missing or unreadable.
SettingsValues readSettings(const IniFile& ini, const SettingsValues& defaults);
// Writes every key into ini in place: other lines stay as they are.
void writeSettings(IniFile& ini, const SettingsValues& values);
// The text of the file a first start writes (CR LF breaks).
QString firstStartSettingsText(const SettingsValues& values);
