#pragma once

#include "platform/Dialogs.h"
#include "platform/PlatformError.h"

#include <exception>
#include <utility>

// Runs one event handler. An error that escapes it ends the handler there and is shown in
// the standard error box; no exception ever crosses a Qt frame. Returns false after an error.
template <typename F> bool guarded(Dialogs& dialogs, F&& handler)
{
    try {
        std::forward<F>(handler)();
        return true;
    } catch (const PlatformError& e) {
        dialogs.error(e.message());
    } catch (const std::exception& e) {
        dialogs.error(QString::fromLocal8Bit(e.what()));
    }
    return false;
}
