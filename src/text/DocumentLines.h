#pragma once

#include "text/SourceLines.h"

#include <QMetaObject>
#include <QPointer>
#include <QTextDocument>
#include <memory>
#include <optional>

// The lines of a text document read where they lie, a stretch of whole lines at a time,
// with no copy of the whole text: positions are the document's own, and each break (one
// character in the document) reads as LF. Once the document changes, what was read from it is
// of a text that is gone: changed() says so, and reading goes on from the text as it is.
class DocumentLines final : public SourceLines
{
public:
    explicit DocumentLines(const QTextDocument* document);
    ~DocumentLines() override;
    DocumentLines(const DocumentLines&) = delete;
    DocumentLines& operator=(const DocumentLines&) = delete;

    qsizetype size() const override;
    Line lineAt(qsizetype start) const override;
    bool changed() const { return m_changed; }
    // The whole text as it is now, in one string with the same positions.
    QString copy() const;
    // Keeps a copy of the lines as they are read in order from the start, so that one pass
    // both reads the text and copies it, a step at a time, rather than copy() in one go.
    void keepCopy();
    // The copy kept, handed over once every line is read and the document has not changed;
    // else null. Nothing is kept after it.
    std::optional<QString> takeCopy() const;
    // How far lines have been read (where the furthest line read ends).
    qsizetype readUpTo() const { return m_readUpTo; }

    // How much is read from the document at a time, at least.
    static constexpr qsizetype StretchUnits = qsizetype(1) << 16;

private:
    void readStretch(qsizetype start) const;

    QPointer<const QTextDocument> m_document;
    QMetaObject::Connection m_watch;
    bool m_changed = false;
    mutable QString m_stretch; // whole lines from m_stretchStart, breaks as LF
    mutable qsizetype m_stretchStart = 0;
    mutable bool m_keepCopy = false;
    mutable QString m_copy; // lines 0 .. m_copy.size(), as read in order
    mutable qsizetype m_readUpTo = 0;
};
