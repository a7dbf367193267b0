#pragma once

#include "core/ManuscriptIndex.h"
#include "tools/ManuscriptPainter.h"
#include "tools/PageSource.h"

#include <QHash>
#include <QString>

// A text as manuscript sheets: read into its page index (a step at a time, readMore), each
// sheet laid out from its own lines when it is first drawn, and only the few drawn last
// kept. A text with no line still has its one empty sheet.
class ManuscriptPages : public PageSource
{
public:
    ManuscriptPages(const QString& source, const QString& title);
    // The same sheets with a drawing and a cache of their own.
    ManuscriptPages(const ManuscriptPages& other);
    ManuscriptPages& operator=(const ManuscriptPages&) = delete;

    // Reads on through the text; true once it is all read. Until then the sheets are those
    // found so far and the painted count is left out.
    bool readMore(qsizetype units) { return m_index.readMore(units); }
    bool complete() const { return m_index.complete(); }
    int pageCount() const override;
    void paintPage(QPainter& painter, int index, const QRectF& area) override;

    // The sheet holding a position of the source text (with its notation).
    int pageOfSource(qsizetype sourcePosition) const;
    // index in 0..pageCount()-1; null for the empty sheet of an empty text.
    const ManuscriptPage* page(int index);
    const ManuscriptIndex& index() const { return m_index; }
    const QString& title() const { return m_title; }
    ManuscriptPainter& painter() { return m_painter; }

private:
    ManuscriptIndex m_index;
    QString m_title;
    ManuscriptPainter m_painter;
    QHash<int, ManuscriptPage> m_laidOut;
};
