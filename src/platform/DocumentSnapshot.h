#pragma once

#include <QString>

class QTextDocument;
class RichEdit;

// A copy of a document's text as RichEdit::text() gives it (CR LF between lines), taken some
// lines at a time, so a large document is copied without holding up the events for long.
// The document must not change meanwhile: after a change, start again.
class DocumentSnapshot
{
public:
    void start(const RichEdit& edit);
    // Copies on, whole lines, until at least `units` more characters are copied or the
    // document ends. True once all is copied.
    bool readMore(qsizetype units);
    bool reading() const { return m_document != nullptr; }
    // The copy, once complete; the snapshot is empty afterwards.
    QString take();
    void clear() { take(); }

private:
    QTextDocument* m_document = nullptr; // read only
    int m_next = 0; // the next document position to copy
    QString m_text;
};
