#pragma once

#include <QString>

// The character at plane-row-cell of JIS X 0213 (as Aozora Bunko's 外字 notes give it, e.g.
// 1-86-29 for 櫺), or an empty string where the code has none. Read from glibc's own table
// (iconv's EUC-JISX0213), so no table of ours can drift from the standard's.
QString jisX0213Character(int plane, int row, int cell);
