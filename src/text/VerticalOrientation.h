#pragma once

// How a character stands in a vertical line, after Unicode's Vertical_Orientation property
// (UAX #50, read from ICU): upright, turned 90° clockwise, or with a vertical form of its own
// that the font gives through its vert/vrt2 features (Tu: else upright; Tr: else turned).
// The few exceptions to the property are listed in the .cpp with their reason.
enum class VerticalOrientation { Upright, Turned, TransformedUpright, TransformedTurned };

VerticalOrientation verticalOrientation(char32_t ch);

// Upright or with a vertical form: everything not turned by the property itself.
inline bool standsUpright(char32_t ch)
{
    return verticalOrientation(ch) != VerticalOrientation::Turned;
}
