#pragma once
#include <QGuiApplication>
#include <cstdlib>

// Fonts and brushes in text formats want a GUI application; offscreen needs no display.
inline void startFuzzApp()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(argc, argv);
}
