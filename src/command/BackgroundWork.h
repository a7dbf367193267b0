#pragma once

#include <QString>
#include <functional>

struct CommandContext;

// Runs work on a worker thread while the event loop goes on, and returns once it is done: the
// window paints and takes input while a command goes through a large text. work touches no
// widget and reads only what it was given; the text it gets is the editor's snapshot, which an
// edit meanwhile replaces without touching, so what it finds is of the text as it was at Enter.
// Meanwhile the command editor shows busyLine with the seconds gone and takes no input; the
// command then writes its output as usual. An exception from work comes out here.
void runInBackground(CommandContext& context, const QString& busyLine,
                     const std::function<void()>& work);

// True while such work runs: no other command or tool starts until it is done.
bool backgroundWorkRunning();
