#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QTextCharFormat>
#include <optional>

class RichEdit;

// A run of text with one character format, as read from an RTF file.
struct RtfRun
{
    QString text; // line breaks as "\n"
    QTextCharFormat format;
};

struct RtfDocument
{
    QList<RtfRun> runs;
    // Bytes of Shift_JIS text that are not CP932, kept in the text as the codec's escapes.
    qsizetype invalidBytes = 0;
};

// Reads RTF; nullopt when the bytes are not RTF or cannot be read as RTF (the caller then
// reads them as plain text).
std::optional<RtfDocument> readRtf(QByteArrayView bytes);

// Replaces the editor's text with the document's runs; clears undo and the modified flag.
void loadRtf(RichEdit& edit, const RtfDocument& document);
