#include "FuzzCheck.h"
#include "document/JournalEdits.h"
#include "document/JournalFormat.h"

#include <cstdint>

namespace {

// The text the first count edits make of a base long enough for all of them, so each is in
// range however the edits are grouped.
QString applied(const QList<JournalEdit>& edits, qsizetype count, qsizetype length)
{
    QString text(length, Qt::Uninitialized);
    for (qsizetype i = 0; i < length; ++i)
        text[i] = QChar(char16_t(u'a' + i % 26));
    for (qsizetype i = 0; i < count; ++i)
        FUZZ_CHECK(applyJournalEdit(text, edits[i]));
    return text;
}

// That length, or -1 when it would be too large to try.
qsizetype baseLength(const QList<JournalEdit>& edits)
{
    qsizetype length = 1;
    for (const JournalEdit& e : edits) {
        if (e.position < 0 || e.removed < 0 || e.position > (1 << 16) || e.removed > (1 << 16))
            return -1;
        length += e.position + e.removed;
    }
    return length;
}

} // namespace

// The records of a crash journal (the header is put in front): whatever they hold, reading
// stops at the first record that is not whole, and what was read written out compacted reads
// back as the same document.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes =
        journal::header() + QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<JournalContents> c = journal::read(bytes);
    FUZZ_CHECK(c.has_value());
    FUZZ_CHECK(c->wholeBytes <= bytes.size());
    FUZZ_CHECK(c->tornTail == (c->wholeBytes < bytes.size()));
    // A summary, read for the restore question, stops where the whole read stops and says the
    // same of the name, the base, the last change and the sizes.
    const std::optional<JournalContents> summary = journal::read(bytes, journal::Reading::Summary);
    FUZZ_CHECK(summary && summary->wholeBytes == c->wholeBytes && summary->hasBase == c->hasBase &&
               summary->fileName == c->fileName && summary->fileBase == c->fileBase &&
               summary->lastChangeMs == c->lastChangeMs && summary->caret == c->caret &&
               summary->baseChars == c->textBase.size() && summary->editRecords == c->editRecords &&
               summary->left == c->left);
    // A cut inside the whole records reads as no more than was before the cut.
    const std::optional<JournalContents> cut =
        journal::read(QByteArrayView(bytes).first(c->wholeBytes));
    FUZZ_CHECK(cut && !cut->tornTail && cut->wholeBytes == c->wholeBytes);
    if (!c->hasBase)
        return 0;

    const std::optional<JournalContents> again = journal::read(journal::compacted(*c));
    FUZZ_CHECK(again && !again->tornTail && again->hasBase);
    FUZZ_CHECK(again->fileName == c->fileName);
    FUZZ_CHECK(again->fileBase == c->fileBase);
    FUZZ_CHECK(again->textBase == c->textBase);
    FUZZ_CHECK(again->mark == c->mark);
    FUZZ_CHECK(again->caret == c->caret);
    FUZZ_CHECK(again->left == c->left);
    // Compaction may fold edits that a mark kept apart when it was not the last mark, so the
    // edits are compared by what they make: the whole text, and the text at the mark.
    const qsizetype length = baseLength(c->edits);
    if (length < 0 || length > (1 << 20))
        return 0;
    FUZZ_CHECK(applied(again->edits, again->edits.size(), length) ==
               applied(c->edits, c->edits.size(), length));
    FUZZ_CHECK(applied(again->edits, again->editsBeforeMark, length) ==
               applied(c->edits, c->editsBeforeMark, length));
    return 0;
}
