#include "FuzzApp.h"
#include "FuzzCheck.h"
#include "platform/RichEdit.h"
#include "platform/RtfReader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    startFuzzApp();
    return 0;
}

// Whatever the reader makes of the bytes, the editor shows exactly its text: no run lost,
// none doubled, no character changed on the way in.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static RichEdit edit;
    const auto document =
        readRtf(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!document)
        return 0;
    QString text;
    for (const RtfRun& run : document->runs)
        text += run.text;
    loadRtf(edit, *document);
    FUZZ_CHECK(edit.text() == text.replace(u'\n', QStringLiteral("\r\n")));
    return 0;
}
