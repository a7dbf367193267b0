#pragma once

#include "text/CharacterCount.h"

#include <QStringList>

class ManuscriptIndex;
class ManuscriptLayout;

// A writer's figures for a text.
struct WriterCounts
{
    qsizetype characters = 0;      // without line breaks
    qsizetype withoutBlanks = 0;   // also without U+0020, U+3000 and tabs
    qsizetype manuscriptPages = 0; // 20 x 20 manuscript paper
};

// Counts the text as it stands on manuscript paper: Aozora notation (ruby, ［＃…］ notes) taken
// out first, so it counts for nothing. Characters are code points, so a character outside the
// BMP counts once; CR LF, LF and a lone CR each end a line. The sheets are ManuscriptLayout's
// pages, read through ManuscriptIndex (one pass, no copy of the text). Linear in the text.
WriterCounts countForWriter(const QString& text);
// The same for a text already read or laid out.
WriterCounts countForWriter(const ManuscriptIndex& index);
WriterCounts countForWriter(const ManuscriptLayout& layout);

// The three lines the command editor shows.
QStringList writerCountLines(const WriterCounts& counts);
