#pragma once

// The command scan two ways: the scanner, and the documented loop written out directly.
// Shared by the grammar test and the scan fuzz target.
#include "command/CommandScanner.h"

#include <QList>
#include <QString>
#include <algorithm>
#include <cstdlib>

namespace scanref {

struct Found
{
    QString keyword;
    QString arg1;
    QString arg2;
    bool bare = false;
    bool operator==(const Found&) const = default;
};

inline Found describe(const CommandCall& call, std::span<const CommandSpec> table = commandTable())
{
    return {table[size_t(call.command)].keyword, call.arg1.toString(), call.arg2.toString(),
            call.bare};
}

// Every distinct command the scanner offers, in order, when each one declines to run.
inline QList<Found> scanAll(const QString& text,
                            std::span<const CommandSpec> table = commandTable())
{
    QList<Found> found;
    CommandScanner scanner(text, table);
    qsizetype q = 0;
    while (auto call = scanner.next(q)) {
        const Found f = describe(*call, table);
        if (found.isEmpty() || !(found.last() == f))
            found << f;
        q = call->next;
    }
    return found;
}

// The documented loop, transcribed directly: at every position the first keyword of the chain
// found from there, the delimiters searched from there, the parts cut out and trimmed.
inline QList<Found> scanAllStraightforward(const QString& text,
                                          std::span<const CommandSpec> table = commandTable())
{
    QList<Found> found;
    auto trim = [](QString s) {
        qsizetype a = 0, b = s.size();
        while (a < b && s[a].unicode() <= 32)
            ++a;
        while (b > a && s[b - 1].unicode() <= 32)
            --b;
        return s.mid(a, b - a);
    };
    auto between = [&](qsizetype a, qsizetype b) {
        return trim(text.mid(std::min(a, b), std::abs(b - a)));
    };
    for (qsizetype q = 0; q < text.size(); ++q) {
        int c = -1;
        qsizetype k = -1;
        for (size_t i = 0; i < table.size() && c < 0; ++i) {
            k = text.indexOf(table[i].keyword, q);
            if (k >= 0)
                c = int(i);
        }
        if (c < 0)
            continue;
        const qsizetype e = text.indexOf(u'=', q);
        const qsizetype g = text.indexOf(u'>', q);
        const qsizetype t = text.indexOf(QStringLiteral(">>"), q);
        const qsizetype name = k + table[c].keyword.size();
        CommandForm form = table[c].form;
        if (form == CommandForm::F5)
            form = (t >= 0 && e < 0) ? CommandForm::F4 : CommandForm::F1;
        Found f{table[c].keyword, {}, {}, false};
        bool ok = false;
        switch (form) {
        case CommandForm::F1:
            ok = e >= 0 && t >= 0 && between(name, e).isEmpty();
            f.arg1 = ok ? between(e + 1, t) : QString();
            break;
        case CommandForm::F2:
            ok = e >= 0 && g >= 0 && t >= 0 && between(name, e).isEmpty();
            f.arg1 = ok ? between(e + 1, g) : QString();
            f.arg2 = ok ? between(g + 1, t) : QString();
            break;
        default:
            ok = t >= 0 && !(form == CommandForm::F4 && e >= 0) && between(name, t).isEmpty();
            f.bare = true;
        }
        if (ok && (found.isEmpty() || !(found.last() == f)))
            found << f;
    }
    return found;
}

} // namespace scanref
