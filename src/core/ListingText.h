#pragma once

#include <QString>

// Appends n in decimal: the listings write a line:column pair for every finding, and
// QString::number allocates a string for each.
void appendNumber(QString& out, qsizetype n);
