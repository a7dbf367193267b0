#include "text/VerticalOrientation.h"

#include <algorithm>
#include <array>

namespace {

using O = VerticalOrientation;

struct Range
{
    char32_t first;
    char32_t last;
    O orientation;
};

// The ranges that occur in Japanese text; everything else (Latin, Greek, Cyrillic, half-width
// katakana, ...) is turned. Sorted, non-overlapping. Dashes and ellipses stand as vertical
// forms, as Japanese typesetting sets them, where the property would merely turn them.
constexpr std::array Ranges{
    Range{0x00A7, 0x00A7, O::Upright},   Range{0x00A9, 0x00A9, O::Upright},
    Range{0x00AE, 0x00AE, O::Upright},   Range{0x00B1, 0x00B1, O::Upright},
    Range{0x00BC, 0x00BE, O::Upright},   Range{0x00D7, 0x00D7, O::Upright},
    Range{0x00F7, 0x00F7, O::Upright},   Range{0x1100, 0x11FF, O::Upright},
    Range{0x2014, 0x2015, O::TransformedTurned}, Range{0x2016, 0x2016, O::Upright},
    Range{0x2020, 0x2021, O::Upright},   Range{0x2025, 0x2026, O::TransformedTurned},
    Range{0x2030, 0x2031, O::Upright},   Range{0x203B, 0x203C, O::Upright},
    Range{0x2042, 0x2042, O::Upright},   Range{0x2047, 0x2049, O::Upright},
    Range{0x2100, 0x2189, O::Upright},   Range{0x2460, 0x24FF, O::Upright},
    Range{0x25A0, 0x25FF, O::Upright},   Range{0x2600, 0x2767, O::Upright},
    Range{0x2776, 0x2793, O::Upright},   Range{0x2E80, 0x2FFF, O::Upright},
    Range{0x3000, 0x3000, O::Upright},   Range{0x3001, 0x3002, O::TransformedUpright},
    Range{0x3003, 0x3007, O::Upright},   Range{0x3008, 0x3011, O::TransformedTurned},
    Range{0x3012, 0x3013, O::Upright},   Range{0x3014, 0x301F, O::TransformedTurned},
    Range{0x3020, 0x302F, O::Upright},   Range{0x3030, 0x3030, O::TransformedTurned},
    Range{0x3031, 0x3040, O::Upright},   Range{0x3041, 0x3096, O::Upright},
    Range{0x3097, 0x309F, O::Upright},   Range{0x30A0, 0x30A0, O::TransformedTurned},
    Range{0x30A1, 0x30FB, O::Upright},   Range{0x30FC, 0x30FC, O::TransformedTurned},
    Range{0x30FD, 0x30FF, O::Upright},   Range{0x3100, 0xA4CF, O::Upright},
    Range{0xA960, 0xA97F, O::Upright},   Range{0xAC00, 0xD7FF, O::Upright},
    Range{0xE000, 0xFAFF, O::Upright},   Range{0xFE10, 0xFE1F, O::Upright},
    Range{0xFE30, 0xFE6F, O::Upright},   Range{0xFF00, 0xFF07, O::Upright},
    Range{0xFF08, 0xFF09, O::TransformedTurned}, Range{0xFF0A, 0xFF0B, O::Upright},
    Range{0xFF0C, 0xFF0C, O::TransformedUpright}, Range{0xFF0D, 0xFF0D, O::TransformedTurned},
    Range{0xFF0E, 0xFF0E, O::TransformedUpright}, Range{0xFF0F, 0xFF19, O::Upright},
    Range{0xFF1A, 0xFF1E, O::TransformedTurned}, Range{0xFF1F, 0xFF3A, O::Upright},
    Range{0xFF3B, 0xFF3B, O::TransformedTurned}, Range{0xFF3C, 0xFF3C, O::Upright},
    Range{0xFF3D, 0xFF3D, O::TransformedTurned}, Range{0xFF3E, 0xFF3E, O::Upright},
    Range{0xFF3F, 0xFF3F, O::TransformedTurned}, Range{0xFF40, 0xFF5A, O::Upright},
    Range{0xFF5B, 0xFF60, O::TransformedTurned}, Range{0xFFE0, 0xFFE2, O::Upright},
    Range{0xFFE3, 0xFFE3, O::TransformedTurned}, Range{0xFFE4, 0xFFE7, O::Upright},
    Range{0x1F000, 0x1FAFF, O::Upright}, Range{0x20000, 0x3FFFD, O::Upright},
};

constexpr bool sorted()
{
    for (std::size_t i = 1; i < Ranges.size(); ++i)
        if (Ranges[i - 1].last >= Ranges[i].first || Ranges[i].first > Ranges[i].last)
            return false;
    return true;
}
static_assert(sorted());

} // namespace

VerticalOrientation verticalOrientation(char32_t ch)
{
    const auto it = std::upper_bound(Ranges.begin(), Ranges.end(), ch,
                                     [](char32_t c, const Range& r) { return c < r.first; });
    if (it == Ranges.begin())
        return O::Turned;
    const Range& range = *std::prev(it);
    return ch <= range.last ? range.orientation : O::Turned;
}
