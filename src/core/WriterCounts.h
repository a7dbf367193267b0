#pragma once

#include <QStringList>
#include <QStringView>

// A writer's figures for a text.
struct WriterCounts
{
    qsizetype characters = 0;    // without line breaks
    qsizetype withoutBlanks = 0; // also without U+0020, U+3000 and tabs
    qsizetype manuscriptPages = 0; // 20 x 20 manuscript paper
};

// Characters are code points, so a character outside the BMP counts once. CR LF, LF and a lone
// CR each end a line; a break at the very end starts no further line. On manuscript paper each
// line starts a new row of 20, an empty line takes a row, and a run of 、。，． and closing
// brackets 」』）］ that would start a row hangs at the end of the row before. One pass.
WriterCounts countForWriter(QStringView text);

// The three lines the command editor shows.
QStringList writerCountLines(const WriterCounts& counts);
