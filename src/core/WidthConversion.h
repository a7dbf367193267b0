#pragma once

#include <QString>
#include <QStringView>

// Width conversion between the half-width and full-width forms of the same characters.
//
// ASCII letters, digits and symbols (U+0021-U+007E) and the space <-> U+FF01-U+FF5E and U+3000;
// half-width katakana and their punctuation (U+FF61-U+FF9F) <-> full-width katakana, with a
// voiced or semi-voiced mark joined to the kana before it where CP932 has the joined
// character (ｶﾞ <-> ガ, ﾊﾟ <-> パ, ｳﾞ <-> ヴ). Everything else stays as it is, and so does Aozora
// notation (the ｜ and 《reading》 of a ruby, ［＃notes］): a manuscript keeps its markup.
QString toFullWidth(QStringView text);
QString toHalfWidth(QStringView text);
