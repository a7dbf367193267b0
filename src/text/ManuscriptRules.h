#pragma once

#include <QtGlobal>

// The line-breaking classes of JLREQ (W3C "Requirements for Japanese Text Layout", appendix A)
// as manuscript paper applies them to a column. JLREQ lists the ASCII forms of !?:;,.()[]{};
// in Japanese text they are the full-width ones (half-width ASCII goes into runs of its own and
// is never held back). CP932 writes the wave dash as U+FF5E and the dash as U+2015, so those
// count with their JLREQ twins. Small kana (cl-11) and ー (cl-10) may start a column, as
// manuscript-paper guides allow.
namespace manuscript {

enum class BreakClass : quint8 {
    Free,       // nothing holds it to its neighbours
    Opening,    // cl-01: never the last in a column
    Closing,    // cl-02..05, cl-09: never the first in a column; pushes the one before along
    Hanging,    // 、。，．」』）］: never first either, but may hang below a full column
    Inseparable // cl-08 (… ‥ ― —): no column ends between two of them
};

inline BreakClass breakClass(char16_t c)
{
    if (c < 0xAB)
        return BreakClass::Free;
    switch (c) {
    case u'、': case u'。': case u'，': case u'．':
    case u'」': case u'』': case u'）': case u'］':
        return BreakClass::Hanging;
    // cl-02 closing brackets
    case u'’': case u'”': case u'〕': case u'｝': case u'〉': case u'》': case u'】':
    case u'⦆': case u'〙': case u'〗': case u'»': case u'〟': case u'｣':
    // cl-03 hyphens
    case u'‐': case u'〜': case u'～': case u'゠': case u'–':
    // cl-04 dividing punctuation
    case u'！': case u'？': case u'‼': case u'⁇': case u'⁈': case u'⁉':
    // cl-05 middle dots
    case u'・': case u'：': case u'；': case u'･':
    // cl-06, cl-07 in half-width katakana
    case u'｡': case u'､':
    // cl-09 iteration marks
    case u'ヽ': case u'ヾ': case u'ゝ': case u'ゞ': case u'々': case u'〻':
        return BreakClass::Closing;
    // cl-01 opening brackets
    case u'‘': case u'“': case u'（': case u'〔': case u'［': case u'｛': case u'〈':
    case u'《': case u'「': case u'『': case u'【': case u'⦅': case u'〘': case u'〖':
    case u'〝': case u'｢': case u'«':
        return BreakClass::Opening;
    case u'—': case u'―': case u'…': case u'‥': case u'〳': case u'〴': case u'〵':
        return BreakClass::Inseparable;
    default:
        return BreakClass::Free;
    }
}

// Whether a column may not begin with `next` when `previous` ends the one before.
inline bool heldToPrevious(BreakClass previous, BreakClass next)
{
    return next == BreakClass::Closing || next == BreakClass::Hanging ||
           previous == BreakClass::Opening ||
           (previous == BreakClass::Inseparable && next == BreakClass::Inseparable);
}

} // namespace manuscript
