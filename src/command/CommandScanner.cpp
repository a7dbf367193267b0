/*
 * Finds the commands in a text by jumping between the positions where a match can change. The
 * constructor builds a prefix count of solid characters, next() picks a candidate keyword and the
 * delimiters through cached forward searches, and attempt() tests the form and cuts out the
 * arguments with blank() and between(). The text and the table are held as views, so both must
 * outlive the scanner, and a changed text needs a new one.
 */
#include "command/CommandScanner.h"

#include <algorithm>

namespace {
const QString kEquals = QStringLiteral("=");
const QString kGreater = QStringLiteral(">");
const QString kEnd = QStringLiteral(">>");
} // namespace

// For "a b" m_solid becomes 0, 1, 1, 2. The extra last entry lets a range end at the end of the
// text.
CommandScanner::CommandScanner(QStringView text, std::span<const CommandSpec> table)
    : m_text(text), m_table(table), m_keywordCache(table.size()), m_solid(size_t(text.size()) + 1)
{
    qint32 count = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        m_solid[size_t(i)] = count;
        count += text[i].unicode() > 32;
    }
    m_solid[size_t(text.size())] = count;
}

QStringView CommandScanner::trimmed(QStringView s)
{
    qsizetype from = 0;
    qsizetype to = s.size();
    while (from < to && s[from].unicode() <= 32)
        ++from;
    while (to > from && s[to - 1].unicode() <= 32)
        --to;
    return s.mid(from, to - from);
}

// The range holds no solid character when the count is the same at both ends. The ends may come in
// either order: when a delimiter stands before the end of the keyword, the range covers the
// delimiter itself, so the form does not fit.
bool CommandScanner::blank(qsizetype a, qsizetype b) const
{
    const qsizetype from = std::clamp<qsizetype>(std::min(a, b), 0, m_text.size());
    const qsizetype to = std::clamp<qsizetype>(std::max(a, b), 0, m_text.size());
    return m_solid[size_t(from)] == m_solid[size_t(to)];
}

QStringView CommandScanner::between(qsizetype a, qsizetype b) const
{
    const qsizetype from = std::clamp<qsizetype>(std::min(a, b), 0, m_text.size());
    const qsizetype to = std::clamp<qsizetype>(std::max(a, b), 0, m_text.size());
    const qint32 before = m_solid[size_t(from)];
    const qint32 through = m_solid[size_t(to)];
    if (before == through)
        return m_text.mid(from, 0);
    // The prefix count is monotone: binary searches find the first and last solid characters,
    // so long blank runs cost nothing however often they are trimmed.
    const auto begin = m_solid.begin();
    // For two blanks, "ab" and a blank the counts are 0, 0, 0, 1, 2, 2. The first count above 0 is
    // at index 3, so the first solid character is at 2; the first count of 2 is at index 4, so the
    // last one is at 3.
    const qsizetype first = std::upper_bound(begin + from, begin + to + 1, before) - begin - 1;
    const qsizetype last = std::lower_bound(begin + from, begin + to + 1, through) - begin - 1;
    return m_text.mid(first, last - first + 1);
}

// A cached answer holds while q lies between the start of that search and its hit, or anywhere
// after the start when there was no hit.
qsizetype CommandScanner::nextOf(QStringView needle, Occurrence& cache, qsizetype q)
{
    // Searches only go forward, so each needle scans the text about once in all.
    if (cache.from >= 0 && cache.from <= q && (cache.at < 0 || cache.at >= q))
        return cache.at;
    cache.from = q;
    cache.at = m_text.indexOf(needle, q);
    return cache.at;
}

std::optional<CommandCall> CommandScanner::next(qsizetype q)
{
    const qsizetype n = m_text.size();
    while (q < n) {
        // A keyword found nowhere after some position stays cached as absent, so each keyword
        // is searched through the text about once in all.
        int candidate = -1;
        qsizetype k = -1;
        // Table order decides, not the place in the text: in "copy >> alignment = left >>"
        // alignment is the candidate although copy stands first.
        for (size_t i = 0; i < m_table.size() && candidate < 0; ++i) {
            k = nextOf(m_table[i].keyword, m_keywordCache[i], q);
            if (k >= 0)
                candidate = int(i);
        }
        if (candidate < 0)
            return std::nullopt;
        const qsizetype e = nextOf(kEquals, m_delimiterCache[0], q);
        const qsizetype t = nextOf(kEnd, m_delimiterCache[2], q);
        CommandForm form = m_table[candidate].form;
        if (form == CommandForm::F5)
            form = (t >= 0 && e < 0) ? CommandForm::F4 : CommandForm::F1;
        const bool needsGreater = form == CommandForm::F2;
        const qsizetype g = needsGreater ? nextOf(kGreater, m_delimiterCache[1], q) : -1;

        // The next position at which anything this attempt looked at can change.
        qsizetype next = k + 1;
        if (form != CommandForm::F3 && e >= 0)
            next = std::min(next, e + 1);
        // Each position found is at least q, so next is at least q + 1 and the scan cannot stall.
        for (qsizetype d : {g, t})
            if (d >= 0)
                next = std::min(next, d + 1);

        if (auto call = attempt(candidate, form, k, e, g, t, q)) {
            call->next = next;
            return call;
        }
        q = next;
    }
    return std::nullopt;
}

std::optional<CommandCall> CommandScanner::attempt(int command, CommandForm form, qsizetype k,
                                                   qsizetype e, qsizetype g, qsizetype t,
                                                   qsizetype q) const
{
    const qsizetype nameStart = k + m_table[command].keyword.size();
    CommandCall call;
    call.command = command;
    call.q = q;
    call.k = k;
    switch (form) {
    case CommandForm::F1:
        if (e < 0 || t < 0 || !blank(nameStart, e))
            return std::nullopt;
        // In "copy = all >>" the name ends at 4, "=" is at 5 and ">>" at 11, so the range from 6
        // to 11 is trimmed to "all".
        call.arg1 = between(e + 1, t);
        break;
    case CommandForm::F2:
        if (e < 0 || g < 0 || t < 0 || !blank(nameStart, e))
            return std::nullopt;
        call.arg1 = between(e + 1, g);
        call.arg2 = between(g + 1, t);
        break;
    case CommandForm::F3:
    case CommandForm::F4:
        if (t < 0 || (form == CommandForm::F4 && e >= 0) || !blank(nameStart, t))
            return std::nullopt;
        call.bare = true;
        break;
    case CommandForm::F5:
        return std::nullopt; // resolved by the caller
    }
    return call;
}
