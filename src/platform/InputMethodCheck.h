#pragma once

#include <QString>
#include <QStringList>

// What the desktop says about its input method, and what Qt can load.
struct InputMethodSetting
{
    QString qtImModule;    // QT_IM_MODULE
    QString xModifiers;    // XMODIFIERS, e.g. "@im=fcitx"
    QStringList busNames;  // input-method services found on the session bus
    bool x11 = true;
    // Wayland: Qt took the compositor's text-input protocol (KDE's v2, Weston's v1). Qt 6.4
    // knows no v3, the only one GNOME and sway offer.
    bool compositorTextInput = false;
    QStringList pluginKeys; // Qt's input-context plugins
};

// The message that a named input method cannot reach our windows, because Qt has no plugin
// for it (naming the Debian package that brings one) or, on Wayland, because nothing tells
// Qt to use it (naming the setting); empty when nothing is missing.
QString missingInputMethodMessage(const InputMethodSetting& setting);
