/*
 * Chooses at most one message about an input method whose text cannot reach the windows, judging
 * only by the settings passed in. A module named in QT_IM_MODULE decides alone. Otherwise Wayland
 * and X11 differ: on Wayland a known method on the bus is reported even when its plugin is there,
 * on X11 only when the plugin is missing. The table translates desktop names into plugin key,
 * shown name and package.
 */
#include "platform/InputMethodCheck.h"


namespace {

struct KnownInputMethod
{
    const char* name;       // as the desktop calls it
    const char* pluginKey;  // Qt's key for its plugin
    const char* shownName;
    const char* package;    // the Debian package with the plugin
};

const KnownInputMethod kKnown[] = {
    {"fcitx", "fcitx", "fcitx5", "fcitx5-frontend-qt6"},
    {"fcitx5", "fcitx", "fcitx5", "fcitx5-frontend-qt6"},
    {"ibus", "ibus", "ibus", "libqt6gui6"},
};

// Null for a name not in the table; otherwise a pointer into it, which stays valid for the whole
// run.
const KnownInputMethod* known(const QString& name)
{
    for (const KnownInputMethod& m : kKnown)
        if (name.compare(QLatin1String(m.name), Qt::CaseInsensitive) == 0)
            return &m;
    return nullptr;
}

QString message(const QString& name, const QString& package)
{
    QString text = QStringLiteral("入力メソッド %1 を使うための Qt のプラグインがありません").arg(name);
    if (!package.isEmpty())
        text += QStringLiteral("。パッケージ %1 を入れてください").arg(package);
    return text;
}

QString unnamedOnWayland(const KnownInputMethod& m, bool pluginThere)
{
    QString text = QStringLiteral("入力メソッド %1 の入力がこのウィンドウに届きません。環境変数 "
                                  "QT_IM_MODULE=%2 を設定してください")
                       .arg(QLatin1String(m.shownName), QLatin1String(m.pluginKey));
    // The variable has no effect without the plugin, so the package is asked for as well.
    if (!pluginThere)
        text += QStringLiteral("。パッケージ %1 も入れてください").arg(QLatin1String(m.package));
    return text;
}

bool hasPlugin(const InputMethodSetting& setting, const QString& key)
{
    return setting.pluginKeys.contains(key, Qt::CaseInsensitive);
}

} // namespace

QString missingInputMethodMessage(const InputMethodSetting& setting)
{
    // Qt loads only what QT_IM_MODULE names; the other hints matter when it names nothing.
    const QString module = setting.qtImModule.trimmed();
    if (!module.isEmpty()) {
        if (module == QLatin1String("none") || hasPlugin(setting, module))
            return {};
        const KnownInputMethod* m = known(module);
        // An unlisted module is reported under the name it was given, without a package to
        // install.
        if (!m)
            return message(module, {});
        // The name may differ from the key: "fcitx5" can fail the test above and still be served
        // by the plugin "fcitx".
        if (hasPlugin(setting, QLatin1String(m->pluginKey)))
            return {};
        return message(QLatin1String(m->shownName), QLatin1String(m->package));
    }
    if (!setting.x11) {
        // The compositor hands the input method's text over by itself, where Qt speaks its
        // protocol; elsewhere only QT_IM_MODULE brings it.
        if (setting.compositorTextInput)
            return {};
        // The first known name decides; unknown services are passed over.
        for (const QString& name : setting.busNames)
            if (const KnownInputMethod* m = known(name))
                return unnamedOnWayland(*m, hasPlugin(setting, QLatin1String(m->pluginKey)));
        return {};
    }
    QStringList named = setting.busNames;
    const QString modifiers = setting.xModifiers.trimmed();
    // "@im=" is 4 characters, so "@im=fcitx" puts "fcitx" ahead of the names from the bus.
    if (modifiers.startsWith(QLatin1String("@im=")))
        named.prepend(modifiers.mid(4));
    for (const QString& name : named) {
        const KnownInputMethod* m = known(name);
        // A method whose plugin is there does not end the search: a later one that lacks its
        // plugin is still reported.
        if (m && !hasPlugin(setting, QLatin1String(m->pluginKey)))
            return message(QLatin1String(m->shownName), QLatin1String(m->package));
    }
    return {};
}
