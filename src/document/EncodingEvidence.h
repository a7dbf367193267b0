#pragma once

#include <QByteArrayView>

// How unlike a Japanese writer's text one reading of some bytes is, in about bits: the sum over
// its characters of what each costs in such a text. Kana and common kanji cost little; rare
// kanji, JIS's Greek, Cyrillic and user-defined rows, and scripts such a file never holds cost
// much; half-width katakana is cheap inside a run and dear alone between kanji or glued to a
// lower-case letter, which is how other encodings' bytes look when read as CP932. ASCII costs
// nothing, so two readings of the same bytes compare by what they make of the rest.
//
// Each takes bytes that decode cleanly in its encoding; the result for others is meaningless.
namespace EncodingEvidence {

qint64 cp932Cost(QByteArrayView bytes);
qint64 utf8Cost(QByteArrayView bytes);
qint64 eucJpCost(QByteArrayView bytes);

// How much cheaper another reading must be than the CP932 one before the file is taken for
// it. Fixed, so a short file needs stronger evidence per character than a long one.
constexpr qint64 Margin = 12;

} // namespace EncodingEvidence
