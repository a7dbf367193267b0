#pragma once

#include "core/StyleCheck.h"

class IniFile;

// The rules switched on in the [Style] section of korvan.ini: a rule is off when its key holds
// 0, false, off or no (any case); missing keys and other values leave it on. The program never
// writes the section: its keys are the user's, read at each check, so an edit counts at once.
StyleRules styleRulesFrom(const IniFile& ini);
inline const QString StyleSection = QStringLiteral("Style");

// The pairs of a hyoki.txt: one pair a line, its two spellings parted by a tab, spaces
// (half or full width), "/", "／", "," or "，". Blank lines, lines starting with ";" or "#" and
// lines that are not exactly two spellings are passed over.
std::vector<VariantPair> parseVariantPairs(QStringView text);
inline const QString VariantListFile = QStringLiteral("hyoki.txt");
