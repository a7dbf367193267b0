#pragma once

#include <QString>
#include <QStringList>

// What the desktop says about its input method, and what Qt can load.
struct InputMethodSetting
{
    QString qtImModule;    // QT_IM_MODULE
    QString xModifiers;    // XMODIFIERS, e.g. "@im=fcitx"
    QStringList busNames;  // input-method services found on the session bus
    bool x11 = true;       // on Wayland only QT_IM_MODULE needs a plugin
    QStringList pluginKeys; // Qt's input-context plugins
};

// The message that a named input method cannot reach our windows because Qt has no plugin for
// it, naming the Debian package that brings one; empty when nothing is missing.
QString missingInputMethodMessage(const InputMethodSetting& setting);
