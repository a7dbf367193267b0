#pragma once

#include "text/EditableText.h"
#include "text/SourceLines.h"

// The lines of an editable text, read where they lie, with an input method's composition put
// in at a position as if it were typed there (positions after it move on by its length). Each
// break reads as LF. Remembers how far a reader has gone, so a reader's progress can be known.
class EditableLines final : public SourceLines
{
public:
    explicit EditableLines(const EditableText& text) : m_text(text) {}

    qsizetype size() const override { return m_text.length() + m_insert.size(); }
    Line lineAt(qsizetype start) const override;

    void setInsert(qsizetype at, const QString& insert)
    {
        m_at = insert.isEmpty() ? -1 : at;
        m_insert = insert;
    }
    qsizetype insertAt() const { return m_at; }
    qsizetype insertLength() const { return m_insert.size(); }
    // Between the text's positions and these lines'.
    qsizetype toLines(qsizetype position) const
    {
        return m_at < 0 || position <= m_at ? position : position + m_insert.size();
    }
    qsizetype toText(qsizetype position) const
    {
        if (m_at < 0 || position <= m_at)
            return position;
        return position < m_at + m_insert.size() ? m_at : position - m_insert.size();
    }

    // Where the line holding a position of these lines begins.
    qsizetype lineStartOf(qsizetype start) const
    {
        return toLines(m_text.blockPosition(m_text.blockAt(toText(start))));
    }

    // The furthest line end handed out since the last reset.
    qsizetype furthest() const { return m_furthest; }
    void resetFurthest() const { m_furthest = 0; }

private:
    const EditableText& m_text;
    qsizetype m_at = -1;
    QString m_insert;
    mutable QString m_line;
    mutable qsizetype m_furthest = 0;
};
