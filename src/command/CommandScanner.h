#pragma once

#include "command/CommandTypes.h"

#include <QStringView>
#include <array>
#include <optional>
#include <vector>

// Finds complete commands in a command text.
//
// At every scan position q, the first keyword of the chain that occurs at or after q is the
// candidate, and the delimiters "=", ">" and ">>" are searched from q. The outcome at q depends
// only on where the candidate and the delimiters its form needs are, so the scanner jumps from
// one position at which one of them changes to the next, and tests blank runs through a prefix
// count: linear in the text instead of quadratic.
class CommandScanner
{
public:
    CommandScanner(QStringView text, std::span<const CommandSpec> table);

    // The first command whose form fits at a scan position >= q; nullopt when none is left.
    std::optional<CommandCall> next(qsizetype q);

    // Removes characters with codes <= 32 at both ends only (U+3000 stays).
    static QStringView trimmed(QStringView s);

private:
    struct Occurrence
    {
        qsizetype from = -1; // searched from here ...
        qsizetype at = -1;   // ... and found here (-1: none)
    };
    qsizetype nextOf(QStringView needle, Occurrence& cache, qsizetype q);
    std::optional<CommandCall> attempt(int command, CommandForm form, qsizetype k, qsizetype e,
                                       qsizetype g, qsizetype t, qsizetype q) const;
    bool blank(qsizetype a, qsizetype b) const;
    QStringView between(qsizetype a, qsizetype b) const;

    QStringView m_text;
    std::span<const CommandSpec> m_table;
    std::vector<Occurrence> m_keywordCache;
    std::array<Occurrence, 3> m_delimiterCache; // "=", ">", ">>"
    std::vector<qint32> m_solid;                // characters > 32 before each position
};
