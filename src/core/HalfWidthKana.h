#pragma once

#include <iterator>

// The half-width katakana block U+FF61..U+FF9F, the full-width forms it stands for, and the
// voiced and semi-voiced forms its marks ﾞ and ﾟ make of them.
namespace halfkana {

constexpr char16_t First = 0xFF61;
constexpr char16_t Last = 0xFF9F;
constexpr char16_t VoicedMark = 0xFF9E;
constexpr char16_t SemiVoicedMark = 0xFF9F;

// The full-width form of each, in order.
inline constexpr char16_t FullForms[] =
    u"。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソ"
    u"タチツテトナニヌネノハヒフヘホマミムメモヤユヨラリルレロワン゛゜";
static_assert(std::size(FullForms) - 1 == Last - First + 1);

constexpr char16_t fullForm(char16_t half)
{
    return FullForms[half - First];
}

// The voiced form of a full-width katakana, where CP932 has it; 0 if none.
constexpr char16_t voiced(char16_t kana)
{
    // カ..チ stand at odd code points with the voiced form behind each; ッ breaks the run.
    if ((kana >= u'カ' && kana <= u'チ' && kana % 2 == u'カ' % 2) || kana == u'ツ' ||
        kana == u'テ' || kana == u'ト' ||
        (kana >= u'ハ' && kana <= u'ホ' && (kana - u'ハ') % 3 == 0))
        return char16_t(kana + 1);
    if (kana == u'ウ')
        return u'ヴ';
    return 0;
}

constexpr char16_t semiVoiced(char16_t kana)
{
    if (kana >= u'ハ' && kana <= u'ホ' && (kana - u'ハ') % 3 == 0)
        return char16_t(kana + 2);
    return 0;
}

} // namespace halfkana
