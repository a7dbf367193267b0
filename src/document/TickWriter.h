#pragma once

#include "platform/PlatformError.h"

#include <QString>
#include <optional>
#include <utility>

// The writes of one timer. A timer that keeps failing on the same file would open an error
// box at every tick, so only the first failure is reported; the next one is again after a
// write has succeeded, or when the timer writes to another file.
class TickWriter
{
public:
    // Runs write for path; true when it succeeded. A failure is rethrown unless it repeats
    // the previous tick's failure on the same path.
    template <typename F> bool write(const QString& path, F&& write)
    {
        try {
            std::forward<F>(write)();
        } catch (const PlatformError&) {
            // Recorded before the error box opens: ticks keep coming while it waits.
            const bool repeated = m_failingPath == path;
            m_failingPath = path;
            if (repeated)
                return false;
            throw;
        }
        m_failingPath.reset();
        return true;
    }

    bool failing() const { return m_failingPath.has_value(); }

private:
    std::optional<QString> m_failingPath;
};
