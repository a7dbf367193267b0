#pragma once

class RichEdit;

// The states of the document that refuse operations, in one place: a file still loading (the
// editor holds only part of it), a read-only document, a print running. Every refusal goes
// through here, so a refused operation changes nothing before it is refused and the user is
// told why. The require* functions throw PlatformError.
class DocumentGuard
{
public:
    explicit DocumentGuard(RichEdit& textEdit) : m_text(textEdit) {}

    bool loading() const;
    bool readOnly() const;
    bool printing() const { return m_printing; }

    // Nothing may read the document as a whole, change it or write it anywhere.
    void requireLoaded() const;
    // Every change of the document checks this before it changes anything at all (clipboard,
    // slots, command editor).
    void requireWritable() const;
    // Whatever a running print lays out again must wait for it.
    void requireNotPrinting() const;

    // The caret still moves and selects by keyboard in a read-only document, so commands that
    // read the selection keep working.
    void setReadOnly(bool readOnly);
    void setPrinting(bool printing) { m_printing = printing; }

private:
    RichEdit& m_text;
    bool m_printing = false;
};
