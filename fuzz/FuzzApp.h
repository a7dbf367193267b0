#pragma once
#include <QApplication>
#include <cstdlib>

// Fonts and brushes in text formats want a GUI application, the editor control a widget one;
// offscreen needs no display.
inline void startFuzzApp()
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QApplication app(argc, argv);
}
