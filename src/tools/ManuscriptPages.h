#pragma once

#include "text/ManuscriptIndex.h"
#include "text/DocumentLines.h"
#include "tools/ManuscriptPainter.h"
#include "tools/PageSource.h"

#include <QHash>
#include <QString>

// A text as manuscript sheets: read into its page index (a step at a time, readMore), each
// sheet laid out from its own lines when it is first drawn, and only the few drawn last
// kept. A text with no line still has its one empty sheet.
//
// Sheets read from an editor's document are laid out from the document itself; once it has
// changed (stale), only the sheets already laid out are still drawn.
class ManuscriptPages : public PageSource
{
public:
    ManuscriptPages(std::shared_ptr<const DocumentLines> document, const QString& title,
                    ManuscriptFormat format = {});
    ManuscriptPages(const ManuscriptPages&) = delete;
    ManuscriptPages& operator=(const ManuscriptPages&) = delete;

    // The same sheets with a drawing and a cache of their own, laid out from a copy of the
    // text as it is now: for a job that outlives edits. Not stale. The copy the document
    // kept while it was read (DocumentLines::keepCopy) is taken when it is whole.
    std::shared_ptr<ManuscriptPages> detached() const;

    // Reads on through the text; true once it is all read. Until then the sheets are those
    // found so far and the painted count is left out.
    bool readMore(qsizetype units) { return m_index.readMore(units); }
    bool complete() const { return m_index.complete(); }
    int pageCount() const override;
    void paintPage(QPainter& painter, int index, const QRectF& area) override;

    // The sheet holding a position of the source text (with its notation).
    int pageOfSource(qsizetype sourcePosition) const;
    // The source position of the character in a cell of a sheet; -1 for an empty cell.
    qsizetype sourceAt(int index, int column, int row);
    // index in 0..pageCount()-1; null for the empty sheet of an empty text, and for a sheet
    // not laid out before the document changed.
    const ManuscriptPage* page(int index);
    bool laidOut(int index) const { return m_laidOut.contains(index); }
    bool stale() const { return m_document && m_document->changed(); }
    const ManuscriptIndex& index() const { return m_index; }
    const QString& title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    const ManuscriptFormat& format() const { return m_index.format(); }
    ManuscriptPainter& painter() { return m_painter; }

private:
    ManuscriptPages(const ManuscriptPages& other, std::shared_ptr<const SourceLines> sameText);

    ManuscriptIndex m_index;
    std::shared_ptr<const DocumentLines> m_document; // null for a job's copy of the text
    QString m_title;
    ManuscriptPainter m_painter;
    QHash<int, ManuscriptPage> m_laidOut;
};
