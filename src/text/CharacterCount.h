#pragma once

#include <QStringView>

// Adds the characters of a piece of text (line breaks left out, a pair of surrogates one
// character) and those of them that are not blanks (U+0020, U+3000, tabs).
void addCharacters(QStringView text, qsizetype& characters, qsizetype& withoutBlanks);
