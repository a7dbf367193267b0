#include "platform/DocumentSnapshot.h"

#include "platform/RichEdit.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <utility>

void DocumentSnapshot::start(const RichEdit& edit)
{
    QTextDocument& document = *edit.document();
    m_text = QString();
    // Each break is one character in the document and two (CR LF) in the copy.
    m_text.reserve(document.characterCount() + document.blockCount());
    m_document = &document;
    m_next = 0;
}

bool DocumentSnapshot::readMore(qsizetype units)
{
    if (!m_document)
        return true;
    // The document's last position is the break after its last line, which the text lacks.
    const int end = m_document->characterCount() - 1;
    if (m_next < end) {
        // Up to the end of a line, so no character is cut in two; one selection copies many
        // lines at once, where a line at a time would cost an allocation each.
        const int want = int(std::min<qsizetype>(end, m_next + std::max<qsizetype>(1, units)));
        const QTextBlock last = m_document->findBlock(want);
        const int upTo = std::min(end, last.position() + last.length());
        QTextCursor cursor(m_document);
        cursor.setPosition(m_next);
        cursor.setPosition(upTo, QTextCursor::KeepAnchor);
        const QString lines = cursor.selectedText();
        const qsizetype breaks = lines.count(QChar::ParagraphSeparator);
        const qsizetype at = m_text.size();
        m_text.resize(at + lines.size() + breaks);
        char16_t* out = reinterpret_cast<char16_t*>(m_text.data()) + at;
        for (const QChar c : lines) {
            if (c == QChar::ParagraphSeparator) {
                *out++ = u'\r';
                *out++ = u'\n';
            } else {
                *out++ = c.unicode();
            }
        }
        m_next = upTo;
    }
    return m_next >= end;
}

QString DocumentSnapshot::take()
{
    m_document = nullptr;
    m_next = 0;
    return std::exchange(m_text, QString());
}
