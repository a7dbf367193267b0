#include "platform/RtfReader.h"

#include "platform/RichEdit.h"

// Not written yet: every file reads as plain text until the reader lands.
std::optional<RtfDocument> readRtf(QByteArrayView)
{
    return std::nullopt;
}

void loadRtf(RichEdit& edit, const RtfDocument& document)
{
    QString text;
    for (const RtfRun& run : document.runs)
        text += run.text;
    edit.setText(text);
}
