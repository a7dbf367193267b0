#pragma once

#include <QString>
#include <functional>

// The document as a view of our own reads and edits it: its blocks (lines, each followed by
// one break position but the last), one cursor, and edits at that cursor. Positions are the
// document's own (a break counts 1). An implementation over QTextDocument keeps the editor
// control's undo and entry rules; a buffer of our own can take its place later.
class EditableText
{
public:
    virtual ~EditableText() = default;

    virtual qsizetype length() const = 0; // without the break after the last block
    virtual int blockCount() const = 0;
    virtual int blockAt(qsizetype position) const = 0;
    virtual qsizetype blockPosition(int block) const = 0;
    virtual QString blockText(int block) const = 0;

    virtual qsizetype position() const = 0; // the caret: the moving end of the selection
    virtual qsizetype anchor() const = 0;
    virtual void setCursor(qsizetype position, qsizetype anchor) = 0;
    void setCaret(qsizetype position) { setCursor(position, position); }
    virtual QString selectedText() const = 0; // breaks as "\n"

    // False while the document may not be changed by the person at the keys.
    virtual bool writable() const = 0;
    // Replaces the selection by text ("\n" breaks) as the editor's typing does: undoable,
    // entering in the form the program stores. A text from the clipboard or an input method
    // goes through the same door.
    virtual void insert(const QString& text) = 0;
    // Removes the selection, or with none the character (or surrogate pair) after the caret
    // (forward) or before it.
    virtual void remove(bool forward) = 0;
    // The last edit made in the document, by this view or by any other view on it.
    virtual void undo() = 0;
    virtual void redo() = 0;

    // Called after every change of the text: from position, removed characters were replaced
    // by added ones (document positions).
    std::function<void(qsizetype position, qsizetype removed, qsizetype added)> changed;
};
