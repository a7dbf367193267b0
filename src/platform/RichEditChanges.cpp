// RichEdit: edits made for the program (many ranges at once, edit blocks) and the clipboard.
#include "platform/RichEdit.h"

#include "platform/TextEntry.h"

#include <QClipboard>
#include <QDropEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>
#include <vector>

void RichEdit::replaceEach(const QList<qsizetype>& documentPositions, qsizetype length,
                           const QString& replacement)
{
    // The edit block makes Qt report one change from the first match to the last: a few
    // matches far apart would be reported as most of the document. Each is reported itself.
    const bool reporting = m_reportsEdits;
    const bool report = reporting && !m_loading;
    struct Edit
    {
        qsizetype position;
        qsizetype removed;
        QString inserted;
    };
    std::vector<Edit> edits;
    m_reportsEdits = false;
    QTextCursor c(document());
    withoutUndo([&] {
        c.beginEditBlock();
        for (const qsizetype position : documentPositions) {
            c.setPosition(int(position));
            c.setPosition(int(position + length), QTextCursor::KeepAnchor);
            const qsizetype before = this->length();
            c.insertText(replacement);
            if (report) {
                QString inserted = documentText(int(position), c.position());
                edits.push_back({toEditorPosition(int(position)),
                                 before - this->length() + inserted.size(), std::move(inserted)});
            }
        }
        c.endEditBlock();
    });
    m_reportsEdits = reporting;
    m_reportedLength = this->length();
    for (const Edit& e : edits)
        if (e.removed > 0 || !e.inserted.isEmpty())
            Q_EMIT edited(e.position, e.removed, e.inserted);
    setModified(true);
}

bool RichEdit::hasOneFormat(qsizetype from, qsizetype to) const
{
    const QTextDocument& doc = *document();
    // Every format the document has ever used: with one of each kind, looking at the lines
    // (a quarter of a second for 20 MB) can be skipped.
    const QList<QTextFormat> all = doc.allFormats();
    if (std::count_if(all.begin(), all.end(),
                      [](const QTextFormat& f) { return f.isCharFormat(); }) == 1 &&
        std::count_if(all.begin(), all.end(),
                      [](const QTextFormat& f) { return f.isBlockFormat(); }) == 1)
        return true;
    QTextBlock b = doc.findBlock(toDocumentPosition(from));
    const QTextBlock last = doc.findBlock(toDocumentPosition(to));
    const int charFormat = b.charFormatIndex();
    const int blockFormat = b.blockFormatIndex();
    for (; b.isValid(); b = b.next()) {
        if (b.charFormatIndex() != charFormat || b.blockFormatIndex() != blockFormat)
            return false;
        for (QTextBlock::iterator it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormatIndex() != charFormat)
                return false;
        if (b == last)
            break;
    }
    return true;
}

qsizetype RichEdit::caretPosition() const
{
    return toEditorPosition(textCursor().position());
}

bool RichEdit::endsWithLineBreak() const
{
    return document()->lastBlock().length() <= 1;
}

void RichEdit::beginEditBlock()
{
    m_editBlock = QTextCursor(document());
    m_editBlock.beginEditBlock();
}

void RichEdit::endEditBlock()
{
    m_editBlock.endEditBlock();
    m_editBlock = QTextCursor();
}

// Copy, cut and drag all take their data from here.
QMimeData* RichEdit::createMimeDataFromSelection() const
{
    return TextEntry::plainMimeData(TextEntry::selectedPlainText(textCursor()));
}

// Paste and drop.
void RichEdit::insertFromMimeData(const QMimeData* source)
{
    QPlainTextEdit::insertFromMimeData(TextEntry::insertable(source).get());
}

QStringList RichEdit::droppedFiles(const QMimeData* source) const
{
    QStringList files;
    if (onFilesDropped && source && source->hasUrls())
        for (const QUrl& url : source->urls())
            if (url.isLocalFile())
                files << url.toLocalFile();
    return files;
}

// Files are taken also where text could not go in (read-only, a document locked).
void RichEdit::dragEnterEvent(QDragEnterEvent* event)
{
    if (droppedFiles(event->mimeData()).isEmpty())
        return QPlainTextEdit::dragEnterEvent(event);
    event->acceptProposedAction();
}

void RichEdit::dragMoveEvent(QDragMoveEvent* event)
{
    if (droppedFiles(event->mimeData()).isEmpty())
        return QPlainTextEdit::dragMoveEvent(event);
    event->acceptProposedAction();
}

void RichEdit::dropEvent(QDropEvent* event)
{
    const QStringList files = droppedFiles(event->mimeData());
    if (files.isEmpty())
        return QPlainTextEdit::dropEvent(event);
    event->acceptProposedAction();
    onFilesDropped(files);
}

void RichEdit::inputMethodEvent(QInputMethodEvent* event)
{
    // Qt inserts an input method's text wherever the mouse may select, read-only or not: a
    // locked, loading or viewer editor would take it in.
    if (!(textInteractionFlags() & Qt::TextEditable)) {
        event->ignore();
        return;
    }
    if (const auto mapped = TextEntry::readForm(event)) {
        QPlainTextEdit::inputMethodEvent(mapped.get());
        event->setAccepted(mapped->isAccepted());
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

void RichEdit::copyPlain()
{
    copy();
}

void RichEdit::cutPlain()
{
    cut();
}

void RichEdit::pastePlain()
{
    // Nothing to paste changes nothing, not even the modified flag.
    if (!QGuiApplication::clipboard()->text().isEmpty())
        paste();
}

bool RichEdit::rewriteSelection(const std::function<QString(QStringView)>& convert)
{
    const QTextCursor selection = textCursor();
    const int start = selection.selectionStart();
    const int end = selection.selectionEnd();
    if (start == end)
        return false;
    // The pieces of the block fragments inside the selection; line breaks lie between blocks
    // and stay as they are.
    struct Run
    {
        int position;
        int length;
        QString text;
        QTextCharFormat format;
    };
    std::vector<Run> runs;
    QTextDocument* doc = document();
    bool oneFormat = true;
    for (QTextBlock b = doc->findBlock(start); b.isValid() && b.position() < end; b = b.next()) {
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const int from = std::max(start, f.position());
            const int to = std::min(end, f.position() + f.length());
            if (from >= to)
                continue;
            if (!runs.empty() && f.charFormat() != runs.front().format)
                oneFormat = false;
            runs.push_back(
                {from, to - from, f.text().mid(from - f.position(), to - from), f.charFormat()});
        }
    }
    // A plain document goes in one piece: a piece a line would be as many edits.
    if (oneFormat) {
        const QTextCharFormat format = runs.empty() ? QTextCharFormat() : runs.front().format;
        runs.assign(1, {start, end - start, selection.selectedText(), format});
    }
    std::erase_if(runs, [&](Run& run) {
        QString converted = convert(run.text);
        if (converted == run.text)
            return true;
        run.text = std::move(converted);
        return false;
    });
    if (runs.empty())
        return false;
    int newEnd = end;
    QTextCursor c(doc);
    c.beginEditBlock();
    // Back to front, so the positions of the runs still to come stay valid.
    for (auto run = runs.rbegin(); run != runs.rend(); ++run) {
        const int oldLength = run->length;
        c.setPosition(run->position);
        c.setPosition(run->position + oldLength, QTextCursor::KeepAnchor);
        c.insertText(run->text, run->format);
        newEnd += int(run->text.size()) - oldLength;
    }
    c.endEditBlock();
    QTextCursor selected(doc);
    selected.setPosition(start);
    selected.setPosition(newEnd, QTextCursor::KeepAnchor);
    setTextCursor(selected);
    invalidate();
    return true;
}
