#include "text/VerticalOrientation.h"

#include <unicode/uchar.h>

VerticalOrientation verticalOrientation(char32_t ch)
{
    switch (ch) {
    // Exceptions to the property, as Japanese typesetting sets them: the dashes and leaders
    // (R) take the vertical forms CJK fonts give them, like the brackets.
    case 0x2014: // —
    case 0x2015: // ―
    case 0x2025: // ‥
    case 0x2026: // …
        return VerticalOrientation::TransformedTurned;
    default:
        break;
    }
    switch (u_getIntPropertyValue(UChar32(ch), UCHAR_VERTICAL_ORIENTATION)) {
    case U_VO_UPRIGHT:
        return VerticalOrientation::Upright;
    case U_VO_TRANSFORMED_UPRIGHT:
        return VerticalOrientation::TransformedUpright;
    case U_VO_TRANSFORMED_ROTATED:
        return VerticalOrientation::TransformedTurned;
    default:
        return VerticalOrientation::Turned;
    }
}
