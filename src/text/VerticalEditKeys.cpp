/*
 * Turns key presses into caret moves and edits. keyPressEvent() offers a key to handleMoveKey(),
 * then to handleEditKey(), and passes what neither takes to QWidget. Steps by column and sheet are
 * worked out in lines positions and come back through textOf(). m_goalRow keeps the row over a run
 * of Left and Right presses, so crossing a short column does not lose it; any other key resets it
 * to -1.
 */
#include "text/VerticalEdit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMimeData>
#include <algorithm>
#include <cmath>

qsizetype VerticalEdit::characterStep(qsizetype position, int direction) const
{
    const qsizetype n = m_text->length();
    const qsizetype to = std::clamp<qsizetype>(position + direction, 0, n);
    // The text's two ends cannot split a pair, so they need no check.
    if (to == position || to == 0 || to == n)
        return to;
    // Never between the halves of a surrogate pair.
    const int block = m_text->blockAt(to);
    const qsizetype start = m_text->blockPosition(block);
    const QString line = m_text->blockText(block);
    const qsizetype k = to - start;
    // With a pair at 5 and 6, a step down from 5 lands on 6 and goes on to 7; a step up from 7
    // goes on to 5.
    if (k > 0 && k < line.size() && line[k].isLowSurrogate() && line[k - 1].isHighSurrogate())
        return to + direction;
    return to;
}

// The next (1) or previous (-1) column at the goal row; columns run on from sheet to sheet.
qsizetype VerticalEdit::columnStep(int direction)
{
    const qsizetype caret = lines(m_text->position());
    const int index = m_sheets.sheetOf(caret);
    const EditSheet& s = m_sheets.sheet(index);
    const EditSheet::Slot slot = s.slotOf(caret);
    // Only the first step of a run sets the goal; later ones keep it even where the caret had to
    // stop higher.
    if (m_goalRow < 0)
        m_goalRow = std::floor(slot.row);
    const int column = slot.column + direction;
    if (column >= 0 && column <= s.lastColumn())
        return textOf(s.positionAt(column, m_goalRow));
    if (direction > 0) {
        const qsizetype end = s.end; // reading on may let go of s
        if (end >= m_sheets.lines().size())
            return textOf(end);
        const int next = m_sheets.sheetOf(end + 1);
        // If the position after the end is still on this sheet, there is no next one to enter and
        // the caret goes to the sheet's end.
        if (next == index)
            return textOf(end);
        return textOf(m_sheets.sheet(next).positionAt(0, m_goalRow));
    }
    // Before the first sheet's first column there is only the start of the text.
    if (index == 0)
        return 0;
    const EditSheet& previous = m_sheets.sheet(index - 1);
    return textOf(previous.positionAt(previous.lastColumn(), m_goalRow));
}

// The same column and row one sheet on (1) or back (-1).
qsizetype VerticalEdit::sheetStep(int direction)
{
    const qsizetype caret = lines(m_text->position());
    const int index = m_sheets.sheetOf(caret);
    // The slot is a copy, so it stays valid when the calls below lay out other sheets.
    const EditSheet::Slot slot = m_sheets.sheet(index).slotOf(caret);
    int target = index + direction;
    if (target < 0)
        return 0;
    if (direction > 0) {
        const EditSheet& s = m_sheets.sheet(index);
        if (s.end >= m_sheets.lines().size())
            return m_text->length();
        // Going on, the next sheet is found by asking for the position after this one's end, which
        // also has it read if it was not yet.
        target = m_sheets.sheetOf(s.end + 1);
    }
    const EditSheet& t = m_sheets.sheet(target);
    // A shorter sheet caps the column: from column 12 to a sheet ending at column 4, the caret
    // lands in column 4.
    return textOf(t.positionAt(std::min(slot.column, t.lastColumn()), slot.row));
}

bool VerticalEdit::handleMoveKey(QKeyEvent* event)
{
    const bool extend = event->modifiers() & Qt::ShiftModifier;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const int key = event->key();
    if (key != Qt::Key_Left && key != Qt::Key_Right)
        m_goalRow = -1;
    const qsizetype caret = m_text->position();
    qsizetype to = -1;
    switch (key) {
    case Qt::Key_Up:
        to = characterStep(caret, -1);
        break;
    case Qt::Key_Down:
        to = characterStep(caret, 1);
        break;
    case Qt::Key_Left:
        to = columnStep(1);
        break;
    case Qt::Key_Right:
        to = columnStep(-1);
        break;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (ctrl) {
            to = key == Qt::Key_Home ? 0 : m_text->length();
        } else {
            const qsizetype at = lines(caret);
            const EditSheet& s = m_sheets.sheet(m_sheets.sheetOf(at));
            const int column = s.slotOf(at).column;
            // A row far above the sheet stands for the column's head.
            to = textOf(key == Qt::Key_Home ? s.positionAt(column, -1e9) : s.columnEnd(column));
        }
        break;
    case Qt::Key_PageDown:
        to = sheetStep(1);
        break;
    case Qt::Key_PageUp:
        to = sheetStep(-1);
        break;
    default:
        // Returning before moveCaret() leaves the caret and selection untouched for
        // handleEditKey().
        return false;
    }
    moveCaret(to, extend);
    return true;
}

bool VerticalEdit::handleEditKey(QKeyEvent* event)
{
    const int key = event->key();
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (event == QKeySequence::SelectAll) {
        m_text->setCursor(m_text->length(), 0);
    } else if (event == QKeySequence::Copy || event == QKeySequence::Cut) {
        // Without a selection the key counts as handled, but the clipboard keeps what it holds.
        if (m_text->position() == m_text->anchor())
            return true;
        auto* data = new QMimeData; // plain text alone, as the editor offers it
        data->setText(m_text->selectedText());
        // The clipboard takes ownership of data, so it is not deleted here.
        clipboard->setMimeData(data);
        if (event == QKeySequence::Cut)
            m_text->remove(true);
    } else if (event == QKeySequence::Paste) {
        m_text->insert(clipboard->text());
    } else if (event == QKeySequence::Undo) {
        m_text->undo();
    } else if (event == QKeySequence::Redo) {
        m_text->redo();
    } else if (key == Qt::Key_Backspace) {
        m_text->remove(false);
    } else if (key == Qt::Key_Delete) {
        m_text->remove(true);
    } else if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        m_text->insert(QStringLiteral("\n"));
    } else if (!event->text().isEmpty() && !(event->modifiers() & Qt::ControlModifier) &&
               (event->text()[0].isPrint() || event->text()[0] == u'\t')) {
        // Only text that starts with a printable character or a tab is typed; Control combinations
        // not matched above stay unhandled.
        m_text->insert(event->text());
    } else {
        return false;
    }
    return true;
}

void VerticalEdit::keyPressEvent(QKeyEvent* event)
{
    // A move has already run afterEdit() through moveCaret(), so nothing is left to do.
    if (handleMoveKey(event))
        return;
    m_editing = true;
    const bool handled = handleEditKey(event);
    m_editing = false;
    if (!handled)
        return QWidget::keyPressEvent(event);
    m_goalRow = -1;
    afterEdit();
}
