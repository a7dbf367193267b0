/*
 * Refuses commands with a PlatformError while the document is loading or read-only, and switches
 * the read-only state.
 */
#include "command/ReadOnlyGuard.h"

#include "platform/PlatformError.h"
#include "platform/RichEdit.h"

void requireLoaded(const RichEdit& textEdit)
{
    if (textEdit.isLoading())
        throw PlatformError(QStringLiteral(
            "ファイルを読み込んでいます。読み込みが終わってから、もう一度操作してください。"));
}

void requireWritable(const RichEdit& textEdit)
{
    requireLoaded(textEdit);
    if (textEdit.isReadOnly())
        throw PlatformError(QStringLiteral(
            "文書は読み取り専用のため変更できません。read_only=false>> で解除できます。"));
}

void setDocumentReadOnly(RichEdit& textEdit, bool readOnly)
{
    textEdit.setReadOnly(readOnly);
    // Qt's setReadOnly replaces the interaction flags, so keyboard selection has to be added after
    // it.
    if (readOnly)
        textEdit.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}
