#pragma once

#include "text/EditableText.h"

#include <QMetaObject>
#include <QPointer>
#include <QTextBlock>
#include <QTextCursor>

class RichEdit;

// The main editor's document as a view of our own edits it: a cursor of the view's own on the
// same QTextDocument, so an edit made here is one more step of the editor's undo (and an undo
// in either takes back the last edit made in either), with the editor's entry rules and its
// read-only and loading states.
class RichEditText final : public EditableText
{
public:
    explicit RichEditText(RichEdit& edit);
    ~RichEditText() override;
    RichEditText(const RichEditText&) = delete;
    RichEditText& operator=(const RichEditText&) = delete;

    qsizetype length() const override;
    int blockCount() const override;
    int blockAt(qsizetype position) const override;
    qsizetype blockPosition(int block) const override;
    QString blockText(int block) const override;

    qsizetype position() const override { return m_cursor.position(); }
    qsizetype anchor() const override { return m_cursor.anchor(); }
    void setCursor(qsizetype position, qsizetype anchor) override;
    QString selectedText() const override;

    bool writable() const override;
    void insert(const QString& text) override;
    void remove(bool forward) override;
    void undo() override;
    void redo() override;

private:
    // The block last looked up: readers go line after line, so the next one costs no search.
    bool cached(int block) const { return block == m_blockNumber && m_blockNumber >= 0; }
    mutable QTextBlock m_block;
    mutable int m_blockNumber = -1;
    mutable qsizetype m_blockStart = 0;

    QPointer<RichEdit> m_edit;
    QTextCursor m_cursor;
    QMetaObject::Connection m_watch;
};
