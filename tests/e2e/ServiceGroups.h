#pragma once

#include <QProcess>

#include <csignal>
#include <memory>
#include <vector>

// Stops the services a test session started, newest first (an input method before the bus it
// talks on, everything before the display server), each with the helpers it spawned: they
// share its process group.
inline void stopServiceGroups(std::vector<std::unique_ptr<QProcess>>& services)
{
    for (auto it = services.rbegin(); it != services.rend(); ++it) {
        QProcess& p = **it;
        const qint64 group = p.processId();
        if (group > 0)
            ::kill(pid_t(-group), SIGTERM);
        if (!p.waitForFinished(3000) && group > 0)
            ::kill(pid_t(-group), SIGKILL);
        p.waitForFinished(3000);
        if (group > 0)
            ::kill(pid_t(-group), SIGKILL);
    }
}
