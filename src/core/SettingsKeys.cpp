/*
 * Holds one table that ties each settings key to a member of SettingsValues, and reads, writes and
 * prints settings by going through it. std::visit picks the handling by the member's type, so a
 * new key of an existing type needs only a member and a table row. Defaults come from the member
 * initialisers, with the backup paths filled in by defaultSettings().
 */
#include "core/SettingsKeys.h"

#include "core/ProgramFolder.h"
#include "platform/IniFile.h"

namespace {

using V = SettingsValues;

SettingsKey app(const char* key, auto field)
{
    return {QStringLiteral("Application"), QLatin1String(key), field};
}

SettingsKey system(const char* key, auto field)
{
    return {QStringLiteral("System"), QLatin1String(key), field};
}

// Marks the key as added, which keeps it out of the first file and lets writeSettings() leave it
// out at its default.
SettingsKey added(const char* key, auto field)
{
    return {QStringLiteral("Application"), QLatin1String(key), field, true};
}

// Joins lambdas into one visitor; each type the field variant can hold needs its own, or the visit
// does not compile.
template <typename... F> struct Overload : F...
{
    using F::operator()...;
};
template <typename... F> Overload(F...) -> Overload<F...>;

} // namespace

const std::vector<SettingsKey>& settingsKeys()
{
    // Keys of one section stay together, because firstStartSettingsText() opens a section each
    // time the name changes. ManuscriptZoom can follow the System keys only because added keys are
    // skipped there.
    static const std::vector<SettingsKey> keys{
        app("Top", &V::Top),
        app("Left", &V::Left),
        app("Width", &V::Width),
        app("Height", &V::Height),
        app("Splitter", &V::Splitter),
        app("TextEditBGColor", &V::TextEditBGColor),
        app("CommandEditBGColor", &V::CommandEditBGColor),
        app("TextEditFontSize", &V::TextEditFontSize),
        app("CommandEditFontSize", &V::CommandEditFontSize),
        app("TextEditFontColor", &V::TextEditFontColor),
        app("CommandEditFontColor", &V::CommandEditFontColor),
        app("TextEditWrap", &V::TextEditWrap),
        app("CommandEditWrap", &V::CommandEditWrap),
        app("SearchFormTop", &V::SearchFormTop),
        app("SearchFormLeft", &V::SearchFormLeft),
        app("NewFormTop", &V::NewFormTop),
        app("NewFormLeft", &V::NewFormLeft),
        app("NewFormWidth", &V::NewFormWidth),
        app("NewFormHeight", &V::NewFormHeight),
        app("PrintFormTop", &V::PrintFormTop),
        app("PrintFormLeft", &V::PrintFormLeft),
        system("IntervalBackupFileName", &V::IntervalBackupFileName),
        system("BackupFileName", &V::BackupFileName),
        added("ManuscriptZoom", &V::ManuscriptZoom),
    };
    return keys;
}

SettingsValues defaultSettings(const ProgramFolder& folder)
{
    SettingsValues values;
    values.IntervalBackupFileName = folder.defaultIntervalBackup();
    values.BackupFileName = folder.defaultBackup();
    return values;
}

SettingsValues readSettings(const IniFile& ini, const SettingsValues& defaults)
{
    SettingsValues values = defaults;
    for (const SettingsKey& k : settingsKeys())
        std::visit(Overload{
                       [&](qint32 V::*f) { values.*f = ini.readInteger(k.section, k.key, defaults.*f); },
                       [&](bool V::*f) { values.*f = ini.readBool(k.section, k.key, defaults.*f); },
                       [&](QString V::*f) { values.*f = ini.readString(k.section, k.key, defaults.*f); },
                   },
                   k.field);
    return values;
}

void writeSettings(IniFile& ini, const SettingsValues& values)
{
    // The member initialisers, not defaultSettings(): an added key has to have its default there.
    const SettingsValues defaults;
    for (const SettingsKey& k : settingsKeys()) {
        // An added key still at its initial value is not put into a file that lacks it. Zoom 100
        // writes nothing, 150 adds the line, and going back to 100 then updates it.
        if (k.added && !ini.value(k.section, k.key) &&
            std::visit([&](auto V::*f) { return values.*f == defaults.*f; }, k.field))
            continue;
        std::visit(Overload{
                       [&](qint32 V::*f) { ini.writeInteger(k.section, k.key, values.*f); },
                       [&](bool V::*f) { ini.writeBool(k.section, k.key, values.*f); },
                       [&](QString V::*f) { ini.writeString(k.section, k.key, values.*f); },
                   },
                   k.field);
    }
}

QString firstStartSettingsText(const SettingsValues& values)
{
    QString text;
    QString section;
    for (const SettingsKey& k : settingsKeys()) {
        if (k.added)
            continue;
        // The first section gets no blank line before it, since section is still empty.
        if (k.section != section) {
            if (!section.isEmpty())
                text += QStringLiteral("\r\n");
            section = k.section;
            text += u'[' + section + QStringLiteral("]\r\n");
        }
        const QString value = std::visit(
            Overload{
                [&](qint32 V::*f) { return QString::number(values.*f); },
                [&](bool V::*f) { return values.*f ? QStringLiteral("true") : QStringLiteral("false"); },
                [&](QString V::*f) { return values.*f; },
            },
            k.field);
        text += k.key + u'=' + value + QStringLiteral("\r\n");
    }
    return text;
}
