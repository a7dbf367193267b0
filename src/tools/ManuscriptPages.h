#pragma once

#include "core/ManuscriptLayout.h"
#include "tools/ManuscriptPainter.h"
#include "tools/PageSource.h"

#include <QHash>
#include <QString>

// A text as manuscript sheets: read once into its cell model, each sheet laid out when it is
// first drawn, and only the few drawn last kept. A text with no line still has its one
// empty sheet.
class ManuscriptPages : public PageSource
{
public:
    ManuscriptPages(const QString& source, const QString& title);
    // The same sheets with a drawing and a cache of their own.
    ManuscriptPages(const ManuscriptPages& other);
    ManuscriptPages& operator=(const ManuscriptPages&) = delete;

    int pageCount() const override;
    void paintPage(QPainter& painter, int index, const QRectF& area) override;

    // The sheet holding a position of the source text (with its notation).
    int pageOfSource(qsizetype sourcePosition) const;
    // index in 0..pageCount()-1; null for the empty sheet of an empty text.
    const ManuscriptPage* page(int index);
    const ManuscriptLayout& layout() const { return m_layout; }
    const QString& title() const { return m_title; }
    ManuscriptPainter& painter() { return m_painter; }

private:
    ManuscriptLayout m_layout;
    QString m_title;
    ManuscriptPainter m_painter;
    QHash<int, ManuscriptPage> m_laidOut;
};
