#include "document/JournalEdits.h"

#include <algorithm>
#include <vector>

namespace {

constexpr qsizetype kMaxFolded = 4096;

// The text as a row of pieces of about kPiece characters: an edit touches its pieces only,
// and the place of the last edit is kept, since the next one is mostly near it.
class PieceText
{
public:
    static constexpr qsizetype kPiece = 2048;

    explicit PieceText(const QString& text) : m_size(text.size())
    {
        for (qsizetype at = 0; at < text.size(); at += kPiece)
            m_pieces.push_back(text.mid(at, kPiece));
        if (m_pieces.empty())
            m_pieces.emplace_back();
    }

    qsizetype size() const { return m_size; }

    void replace(qsizetype position, qsizetype removed, const QString& inserted)
    {
        seek(position);
        const qsizetype i = m_index;
        qsizetype offset = position - m_start;
        // What is removed first, piece by piece to its right.
        for (qsizetype j = i, left = removed; left > 0; ++j) {
            QString& piece = m_pieces[size_t(j)];
            const qsizetype from = j == i ? offset : 0;
            const qsizetype n = std::min(left, piece.size() - from);
            piece.remove(from, n);
            left -= n;
        }
        m_size -= removed;
        QString& piece = m_pieces[size_t(i)];
        piece.insert(offset, inserted);
        m_size += inserted.size();
        if (piece.size() > 2 * kPiece) {
            // Cut so that no piece stays long enough to make later edits in it costly.
            std::vector<QString> parts;
            for (qsizetype at = 0; at < piece.size(); at += kPiece)
                parts.push_back(piece.mid(at, kPiece));
            m_pieces.erase(m_pieces.begin() + i);
            m_pieces.insert(m_pieces.begin() + i, parts.begin(), parts.end());
        }
        // Pieces emptied by a long removal go, in one sweep when they have piled up.
        if (++m_edits % 4096 == 0)
            dropEmptyPieces();
    }

    QString text() const
    {
        QString all;
        all.reserve(m_size);
        for (const QString& piece : m_pieces)
            all += piece;
        return all;
    }

private:
    // Makes m_index the piece position falls in (the last one for the end) and m_start its
    // first position.
    void seek(qsizetype position)
    {
        while (m_index > 0 && position < m_start) {
            --m_index;
            m_start -= m_pieces[size_t(m_index)].size();
        }
        while (m_index + 1 < qsizetype(m_pieces.size()) &&
               position >= m_start + m_pieces[size_t(m_index)].size()) {
            m_start += m_pieces[size_t(m_index)].size();
            ++m_index;
        }
    }

    void dropEmptyPieces()
    {
        std::erase_if(m_pieces, [](const QString& piece) { return piece.isEmpty(); });
        if (m_pieces.empty())
            m_pieces.emplace_back();
        m_index = 0;
        m_start = 0;
    }

    std::vector<QString> m_pieces;
    qsizetype m_size = 0;
    qsizetype m_index = 0;
    qsizetype m_start = 0;
    qsizetype m_edits = 0;
};

} // namespace

void appendJournalEdit(QList<JournalEdit>& edits, JournalEdit e)
{
    if (e.removed == 0 && e.inserted.isEmpty())
        return;
    if (edits.isEmpty()) {
        edits.append(std::move(e));
        return;
    }
    JournalEdit& last = edits.last();
    const qsizetype newEnd = last.position + last.inserted.size();
    // Apart: the second change reaches neither into nor up to the first one's new text.
    if (e.position > newEnd || e.position + e.removed < last.position) {
        edits.append(std::move(e));
        return;
    }
    // Typing on and deleting back at the end of what was typed: no copy of the typed text.
    if (e.position == newEnd && e.removed == 0) {
        last.inserted += e.inserted;
        return;
    }
    if (e.inserted.isEmpty() && e.position + e.removed == newEnd && e.position >= last.position) {
        last.inserted.chop(e.removed);
    } else if (last.inserted.size() > kMaxFolded) {
        // Folding copies the first text: past this size a change goes on its own.
        edits.append(std::move(e));
        return;
    } else {
        // Whatever the second change removes outside the first one's new text was old text:
        // the merged change removes it too, and what stays of the first one's text surrounds
        // the second one's.
        const qsizetype start = std::min(last.position, e.position);
        const qsizetype end = std::max(newEnd, e.position + e.removed);
        const qsizetype before = std::max<qsizetype>(0, e.position - last.position);
        const qsizetype after =
            std::min(last.inserted.size(), std::max<qsizetype>(0, e.position + e.removed - last.position));
        QString inserted = last.inserted.left(before) + e.inserted + last.inserted.mid(after);
        last.removed = end - (last.inserted.size() - last.removed) - start;
        last.position = start;
        last.inserted = std::move(inserted);
    }
    if (last.removed == 0 && last.inserted.isEmpty())
        edits.removeLast();
}

bool applyJournalEdit(QString& text, const JournalEdit& e)
{
    if (e.position < 0 || e.removed < 0 || e.position + e.removed > text.size())
        return false;
    text.replace(e.position, e.removed, e.inserted);
    return true;
}

bool applyJournalEdits(QString& text, const QList<JournalEdit>& edits, qsizetype first)
{
    PieceText pieces(text);
    bool fits = true;
    for (qsizetype i = std::max<qsizetype>(first, 0); fits && i < edits.size(); ++i) {
        const JournalEdit& e = edits[i];
        fits = e.position >= 0 && e.removed >= 0 && e.position + e.removed <= pieces.size();
        if (fits)
            pieces.replace(e.position, e.removed, e.inserted);
    }
    text = pieces.text();
    return fits;
}
