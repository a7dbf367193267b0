#include "command/ReadOnlyGuard.h"

#include "platform/PlatformError.h"
#include "platform/RichEdit.h"

void requireWritable(const RichEdit& textEdit)
{
    if (textEdit.isReadOnly())
        throw PlatformError(QStringLiteral(
            "文書は読み取り専用のため変更できません。read_only=false>> で解除できます。"));
}

void setDocumentReadOnly(RichEdit& textEdit, bool readOnly)
{
    textEdit.setReadOnly(readOnly);
    if (readOnly)
        textEdit.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}
