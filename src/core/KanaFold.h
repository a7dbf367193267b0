#pragma once

#include <QString>
#include <QStringView>
#include <vector>

// A text folded for a search that forgives kana and width: katakana become hiragana, full-width
// letters, digits, symbols and the ideographic space become ASCII, half-width katakana become
// hiragana with a following ﾞ or ﾟ joined where the joined kana exists (ｶﾞ → が). Everything
// else, ASCII case included, stays. かんじ, カンジ and ｶﾝｼﾞ fold alike; ガンジ does not.
//
// Only a join changes the length, so the folded text keeps the list of places where one
// happened and a position maps back by counting the joins before it.
struct FoldedText
{
    QString text;
    std::vector<qsizetype> joins; // folded positions that stand for two original characters

    // The original position of a folded one; folded positions asked in rising order make a
    // whole list of matches linear (hint carries the place reached).
    qsizetype original(qsizetype folded, std::size_t& hint) const;
};

FoldedText foldForSearch(QStringView text);
