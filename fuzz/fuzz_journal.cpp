#include "FuzzCheck.h"
#include "document/JournalFormat.h"

#include <cstdint>

// The records of a crash journal (the header is put in front): whatever they hold, reading
// stops at the first record that is not whole, and what was read written out compacted reads
// back the same.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes =
        journal::header() + QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<JournalContents> c = journal::read(bytes);
    FUZZ_CHECK(c.has_value());
    FUZZ_CHECK(c->wholeBytes <= bytes.size());
    FUZZ_CHECK(c->tornTail == (c->wholeBytes < bytes.size()));
    // A cut inside the whole records reads as no more than was before the cut.
    const std::optional<JournalContents> cut = journal::read(QByteArrayView(bytes).first(c->wholeBytes));
    FUZZ_CHECK(cut && !cut->tornTail && cut->wholeBytes == c->wholeBytes);
    if (!c->hasBase)
        return 0;

    const std::optional<JournalContents> again = journal::read(journal::compacted(*c));
    FUZZ_CHECK(again && !again->tornTail && again->hasBase);
    FUZZ_CHECK(again->fileName == c->fileName);
    FUZZ_CHECK(again->fileBase == c->fileBase);
    FUZZ_CHECK(again->textBase == c->textBase);
    FUZZ_CHECK(again->edits == c->edits);
    FUZZ_CHECK(again->mark == c->mark);
    FUZZ_CHECK(again->editsBeforeMark == c->editsBeforeMark);
    FUZZ_CHECK(again->caret == c->caret);
    return 0;
}
