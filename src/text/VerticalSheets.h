#pragma once

#include "text/EditableLines.h"
#include "text/ManuscriptIndex.h"

#include <QHash>
#include <memory>

// One sheet as a view that edits it needs it: the sheet the printout has, and for each unit of
// its text the position in the lines it came from and where a caret before it stands.
struct EditSheet
{
    struct Slot
    {
        int column = 0;
        qreal row = 0; // a fraction inside a cell of two characters
    };
    int index = 0;
    ManuscriptPage page;
    QList<qsizetype> source; // per unit of page.text: its position in the lines
    QList<int> cellOf;       // per unit of page.text: the cell that draws it, -1 for a break
    QList<Slot> slots;       // per unit of page.text, and one more for the sheet's end
    qsizetype end = 0;       // the last caret position on the sheet, in the lines

    // The unit a position of the lines stands before (a position inside notation stands
    // before the next unit); page.text.size() for the sheet's end.
    qsizetype unitOf(qsizetype position) const;
    Slot slotOf(qsizetype position) const { return slots[unitOf(position)]; }
    // The caret position nearest to a place on the sheet (rows may be fractional).
    qsizetype positionAt(int column, qreal row) const;
    // The last caret position in a column, before the cell that ends it when the line goes
    // on into the next column.
    qsizetype columnEnd(int column) const;
    int lastColumn() const { return slots.isEmpty() ? 0 : slots.last().column; }
};

// The sheets of an editable text, laid out by the same walk that prints and counts them, kept
// current as the text changes without reading the whole text again at every key: the walk's
// state is kept at a line start a little before where the writing happens, and reading goes on
// from there only as far as the sheet wanted.
class VerticalSheets
{
public:
    explicit VerticalSheets(const EditableText& text);

    const EditableLines& lines() const { return *m_lines; }
    // The composition shown at a text position (empty: none).
    void setComposition(qsizetype at, const QString& composition);
    // The text changed from this position of the text on.
    void edited(qsizetype position);

    // The sheet holding a position of the lines, read up to it if need be.
    int sheetOf(qsizetype linesPosition);
    const EditSheet& sheet(int index);
    // Reads on a step towards the count; true once the whole text is read.
    bool readMore(qsizetype units);
    bool complete() const { return m_index.complete(); }
    // Sheets so far; all of them once complete().
    int count() const { return std::max(1, m_index.pageCount()); }
    // The count of the last complete read (0 before one).
    int lastCount() const { return m_lastCount; }

    static constexpr qsizetype StepUnits = qsizetype(1) << 12;

private:
    void read(qsizetype units);
    void fromBase(qsizetype linesPosition);

    std::shared_ptr<EditableLines> m_lines;
    ManuscriptIndex m_index; // read up to m_readTo
    qsizetype m_readTo = 0;
    ManuscriptIndex m_base; // read up to m_baseEnd, a line start before the writing
    qsizetype m_baseEnd = 0;
    int m_lastCount = 0;
    QHash<int, EditSheet> m_laidOut;
};
