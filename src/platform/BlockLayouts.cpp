/*
 * Walks a document's blocks and reaches each layout pointer through Qt's private fragment map,
 * either to free the layout or to count it, so that neither walk creates one.
 */
#include "platform/BlockLayouts.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtGui/private/qtextdocument_p.h>
#include <malloc.h>

void releaseBlockLayouts(QTextDocument* document, int keepFirst, int keepLast, int keepBlock)
{
    // QTextBlock::layout() would make the very layout we are about to drop.
    QTextDocumentPrivate* d = QTextDocumentPrivate::get(document);
    int number = 0;
    for (QTextBlock b = document->firstBlock(); b.isValid(); b = b.next(), ++number) {
        // With keepFirst 10, keepLast 20 and keepBlock 3, blocks 3 and 10 to 20 stay. Numbers
        // start at 0, so a keepBlock of -1 matches nothing.
        if ((number >= keepFirst && number <= keepLast) || number == keepBlock)
            continue;
        const QTextBlockData* data = d->blockMap().fragment(b.fragmentIndex());
        // A reference, so that the null below lands in the block's own data instead of leaving a
        // dangling pointer there.
        QTextLayout*& layout = data->layout;
        // Composing text and its formats live in the layout: those stay.
        if (layout && layout->preeditAreaText().isEmpty() && layout->formats().isEmpty()) {
            delete layout;
            layout = nullptr;
        }
    }
    malloc_trim(0);
}

int blockLayoutCount(const QTextDocument* document)
{
    const QTextDocumentPrivate* d = QTextDocumentPrivate::get(document);
    int count = 0;
    for (QTextBlock b = document->firstBlock(); b.isValid(); b = b.next())
        count += d->blockMap().fragment(b.fragmentIndex())->layout != nullptr;
    return count;
}
