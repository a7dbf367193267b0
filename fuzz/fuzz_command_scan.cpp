/*
 * Turns the fuzzer's bytes into text made of command keywords and delimiters, then scans it twice
 * over one fixed table, with scanAll and with scanAllStraightforward. The two results must be
 * equal; a difference prints the text and aborts.
 */
#include "ScanReference.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstdio>

namespace {

// Keywords of every form, some inside others, in a fixed precedence order.
const std::array<CommandSpec, 7> table{{
    {QStringLiteral("count_word"), CommandForm::F1, nullptr, false},
    {QStringLiteral("print"), CommandForm::F2, nullptr, true},
    {QStringLiteral("copy"), CommandForm::F5, nullptr, true},
    {QStringLiteral("bk"), CommandForm::F3, nullptr, true},
    {QStringLiteral("cur_dir"), CommandForm::F4, nullptr, true},
    {QStringLiteral("co"), CommandForm::F1, nullptr, true},
    {QStringLiteral("word"), CommandForm::F4, nullptr, true},
}};

QString textFrom(const uint8_t* data, size_t size)
{
    // Neighbouring pieces can join into a longer token: bytes 1 and 2 give "co" and "py", the same
    // text as byte 0.
    static const char16_t* const pieces[] = {u"copy", u"co", u"py", u"print", u"count_word",
                                             u"bk", u"cur_dir", u"word", u"=", u">", u">>",
                                             u" ", u"\r\n", u"a", u"3", u"\u3000"};
    QString text;
    for (size_t i = 0; i < size; ++i)
        text += QString::fromUtf16(pieces[data[i] % std::size(pieces)]);
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // With pieces of at most ten characters, this bounds the text at 640.
    if (size > 64)
        return 0;
    const QString text = textFrom(data, size);
    if (!(scanref::scanAll(text, table) == scanref::scanAllStraightforward(text, table))) {
        std::fprintf(stderr, "scan differs on: %s\n", qPrintable(text));
        std::abort();
    }
    return 0;
}
