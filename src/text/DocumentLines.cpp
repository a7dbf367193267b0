#include "text/DocumentLines.h"

#include <QtGui/private/qtextdocument_p.h>
#include <algorithm>
#include <utility>

DocumentLines::DocumentLines(const QTextDocument* document) : m_document(document)
{
    m_watch = QObject::connect(m_document, &QTextDocument::contentsChange, [this] {
        m_changed = true;
        m_stretch = QString();
        m_copy = QString();
    });
}

DocumentLines::~DocumentLines()
{
    QObject::disconnect(m_watch);
}

qsizetype DocumentLines::size() const
{
    // The document's last character is the break after its last line, which the text lacks.
    return m_document ? m_document->characterCount() - 1 : 0;
}

// Copies whole lines from start, at least StretchUnits of them where the text goes on, walking
// the document's pieces in order: one search for the first, none for the rest.
void DocumentLines::readStretch(qsizetype start) const
{
    // A stretch made long by one very long line does not stay that long.
    if (m_stretch.capacity() > 4 * StretchUnits)
        m_stretch = QString();
    m_stretch.truncate(0);
    m_stretchStart = start;
    const qsizetype end = size();
    if (start >= end)
        return;
    const QTextDocumentPrivate* d = QTextDocumentPrivate::get(m_document.data());
    const QString buffer = d->buffer(); // shared for the copy, not copied
    const char16_t* text = reinterpret_cast<const char16_t*>(buffer.constData());
    const qsizetype want = std::min(end, start + StretchUnits);
    auto piece = d->find(int(start));
    qsizetype pieceStart = piece.atEnd() ? end : piece.position();
    qsizetype pos = start;
    bool lineEnded = false;
    while (!lineEnded && !piece.atEnd() && pos < end) {
        const qsizetype pieceSize = piece.size();
        const char16_t* from = text + piece->stringPosition + (pos - pieceStart);
        qsizetype count = std::min(pieceStart + pieceSize, end) - pos;
        if (pos + count > want) {
            // Past the stretch wanted: up to the end of the line it reaches into.
            const qsizetype skip = std::max<qsizetype>(0, want - pos);
            const char16_t* stop = std::find(from + skip, from + count, u'\u2029');
            if (stop != from + count) {
                count = stop - from + 1;
                lineEnded = true;
            }
        }
        const qsizetype at = m_stretch.size();
        m_stretch.resize(at + count);
        std::replace_copy(from, from + count, reinterpret_cast<char16_t*>(m_stretch.data()) + at,
                          u'\u2029', u'\n');
        pos += count;
        pieceStart += pieceSize;
        ++piece;
    }
}

SourceLines::Line DocumentLines::lineAt(qsizetype start) const
{
    if (start < m_stretchStart || start >= m_stretchStart + m_stretch.size())
        readStretch(start);
    const QStringView stretch(m_stretch);
    const qsizetype from = start - m_stretchStart;
    const qsizetype breakAt = stretch.indexOf(u'\n', from);
    const qsizetype to = breakAt < 0 ? stretch.size() : breakAt + 1;
    const Line line{stretch.sliced(from, to - from), m_stretchStart + to};
    m_readUpTo = std::max(m_readUpTo, line.end);
    if (m_keepCopy && !m_changed && start == m_copy.size())
        m_copy += line.text;
    return line;
}

void DocumentLines::keepCopy()
{
    m_keepCopy = true;
    m_copy.reserve(size());
}

std::optional<QString> DocumentLines::takeCopy() const
{
    const bool whole = m_keepCopy && !m_changed && m_document && m_copy.size() == size();
    m_keepCopy = false;
    QString copy = std::exchange(m_copy, QString());
    if (!whole)
        return std::nullopt;
    return copy;
}

QString DocumentLines::copy() const
{
    if (!m_document)
        return {};
    QString text = m_document->toRawText();
    std::replace(reinterpret_cast<char16_t*>(text.begin()), reinterpret_cast<char16_t*>(text.end()),
                 u'\u2029', u'\n');
    return text;
}
