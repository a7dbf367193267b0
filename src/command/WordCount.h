#pragma once

#include <QStringView>

// Occurrences of word in text, case-sensitive, also inside longer words, counted left to right
// without overlap. One pass over the text, no copy of it. An empty word occurs nowhere.
qsizetype countOccurrences(QStringView text, QStringView word);
