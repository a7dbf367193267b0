#pragma once

#include <vector>

// Where printed lines go on the page, in the printer's device pixels.
//
// W and H are the printable area. The text starts W/20 from the left and H/20 from the top;
// H - 2*(H/20) is the height lines may fill. Each line takes its measured height plus a fixed
// gap; a line that would pass the usable height starts a new page, even at the top of a page.
struct PageGeometry
{
    int width = 0;
    int height = 0;

    static constexpr int LineGap = 10;

    int left() const { return width / 20; }
    int top() const { return height / 20; }
    int usableHeight() const { return height - 2 * (height / 20); }
};

struct PlacedLine
{
    int page = 0; // 0-based
    int x = 0;
    int top = 0;

    friend bool operator==(const PlacedLine&, const PlacedLine&) = default;
};

// Places lines one at a time, so a print loop can measure each line when it reaches it.
class PageCursor
{
public:
    explicit PageCursor(const PageGeometry& geometry) : m_geometry(geometry) {}

    PlacedLine place(int measuredHeight);
    // Pages begun so far; a job with no lines still has its one empty page.
    int pageCount() const { return m_page + 1; }

private:
    PageGeometry m_geometry;
    int m_page = 0;
    int m_y = 0;
};

// The pages that lines of one measured height fill, without placing them one by one.
int pageCountFor(long long lines, int measuredHeight, const PageGeometry& geometry);

std::vector<PlacedLine> layoutPages(const std::vector<int>& measuredHeights,
                                    const PageGeometry& geometry);
