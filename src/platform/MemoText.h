#pragma once

#include <QPlainTextEdit>
#include <QTextDocument>

// A memo's whole text exactly as typed (no-break spaces stay), with the given line break.
inline QString memoText(const QPlainTextEdit& memo, const QString& lineBreak)
{
    QString t = memo.document()->toRawText();
    t.replace(QChar::ParagraphSeparator, lineBreak);
    return t;
}
