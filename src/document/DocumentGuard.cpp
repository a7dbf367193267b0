/*
 * Asks the editor itself whether it is loading or read-only and turns a refusal into a
 * PlatformError with the matching message. Only the printing flag is held here.
 */
#include "document/DocumentGuard.h"

#include "core/Messages.h"
#include "platform/PlatformError.h"
#include "platform/RichEdit.h"

bool DocumentGuard::loading() const
{
    return m_text.isLoading();
}

bool DocumentGuard::readOnly() const
{
    return m_text.isReadOnly();
}

void DocumentGuard::requireLoaded() const
{
    if (loading())
        throw PlatformError(Messages::StillLoading);
}

void DocumentGuard::requireWritable() const
{
    // Checked first, so a document both loading and read-only reports StillLoading.
    requireLoaded();
    if (readOnly())
        throw PlatformError(Messages::ReadOnly);
}

void DocumentGuard::requireNotPrinting() const
{
    if (m_printing)
        throw PlatformError(Messages::Printing);
}

void DocumentGuard::setReadOnly(bool readOnly)
{
    m_text.setReadOnly(readOnly);
    // Must follow setReadOnly, which in Qt's text editors sets the interaction flags itself.
    if (readOnly)
        m_text.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}
