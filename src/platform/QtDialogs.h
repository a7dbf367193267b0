#pragma once

#include "platform/Dialogs.h"

// The real dialogs of the product. Each runs its own event loop, so timer ticks go on
// while it waits.
class QtDialogs : public Dialogs
{
public:
    Answer confirm(const QString& message, Buttons buttons) override;
    void message(const QString& text) override;
    void error(const QString& text) override;
    std::optional<QString> openFileName(const FileRequest& request) override;
    std::optional<QString> saveFileName(const FileRequest& request) override;
    std::optional<QFont> chooseFont(const QFont& initial, const QColor& initialColor,
                                    QColor* chosenColor) override;
    std::optional<QColor> chooseColor(const QColor& initial) override;
    bool printDialog(QPrinter& printer, PrintRequest& request) override;
    bool printerSetup(QPrinter& printer) override;
};
