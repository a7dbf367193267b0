#pragma once

#include <QStringView>

// Line and column of positions asked in rising order, in one walk over the text: a list of a
// million places costs what one pass costs. CR LF, LF and a lone CR each end a line; lines and
// columns count from 1, a surrogate pair is one column.
class LineLocator
{
public:
    explicit LineLocator(QStringView text) : m_text(text) {}

    struct Place
    {
        qsizetype line = 1;
        qsizetype column = 1;
    };
    // pos must not be less than the one asked before.
    Place place(qsizetype pos);
    // The line of the place asked last, without its line break.
    QStringView line();
    // Up to `around` characters either side of [pos, pos + length) within the line of the place
    // asked last; a surrogate pair is never cut.
    QStringView around(qsizetype pos, qsizetype length, qsizetype around);

private:
    QStringView m_text;
    qsizetype m_at = 0;
    qsizetype m_lineStart = 0;
    qsizetype m_lineEnd = -1; // found on demand for the current line
    Place m_place;
};
