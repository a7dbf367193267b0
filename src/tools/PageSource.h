#pragma once

#include <QRectF>

class QPainter;

// Pages a print job draws one at a time, each when it is reached.
class PageSource
{
public:
    virtual ~PageSource() = default;
    virtual int pageCount() const = 0;
    // area: the printable area of the page, in the painter's device pixels.
    virtual void paintPage(QPainter& painter, int index, const QRectF& area) = 0;
};
