#pragma once

#include "text/ManuscriptLayout.h"

#include <QStringList>

// A page as text: its cells (column/row, kind, marks right (*) and left (<), the characters) and its rubies, with
// positions taken relative to `origin` so pages read from different texts compare; without
// positions at all for texts whose breaks differ.
inline QString describePage(const ManuscriptPage& page, qsizetype origin, bool positions = true)
{
    QStringList parts{QStringLiteral("columns %1").arg(page.columnCount)};
    for (const ManuscriptCell& c : page.cells)
        parts << QStringLiteral("%1/%2%3%4@%5:%6")
                     .arg(c.column)
                     .arg(c.row)
                     .arg(QStringLiteral("NHDL")[int(c.kind)])
                     .arg((c.dots ? QStringLiteral("*%1").arg(int(c.mark)) : QString()) +
                          (c.leftMark != MarkStyle::None
                               ? QStringLiteral("<%1").arg(int(c.leftMark))
                               : QString()))
                     .arg(positions ? QString::number(c.start - origin) : QString())
                     .arg(page.text.mid(c.start, c.length));
    for (const ManuscriptRuby& r : page.rubies)
        parts << QStringLiteral("ruby %1/%2+%3:%4").arg(r.column).arg(r.row).arg(r.rows).arg(r.ruby);
    return parts.join(u' ');
}
