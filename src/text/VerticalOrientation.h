#pragma once

// How a character stands in a vertical line, after the Unicode vertical orientation property:
// upright, turned 90° clockwise, or upright with a vertical form of its own (Tu, Tr), which the
// font gives through its vert/vrt2 features.
enum class VerticalOrientation { Upright, Turned, TransformedUpright, TransformedTurned };

VerticalOrientation verticalOrientation(char32_t ch);

inline bool standsUpright(char32_t ch)
{
    return verticalOrientation(ch) != VerticalOrientation::Turned;
}
