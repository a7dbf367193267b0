/*
 * Lets assistive technology read and steer a VerticalEdit as a multi-line text. The factory wraps
 * a view in an Accessible, which asks the view and its EditableText on each call and keeps no copy
 * of text, caret or selection. Caret and selection changes pass through moveCaret(), so the sheet
 * shown and the input method follow them. Offsets are text positions, with one newline counted
 * after a block.
 */
#include "text/VerticalEditAccessible.h"

#include "text/VerticalEdit.h"

#include <QAccessibleWidget>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace {

class Accessible : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit Accessible(VerticalEdit* view) : QAccessibleWidget(view, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType t) override
    {
        // The two bases lie at different addresses within the object, so the pointer must be cast
        // to the text interface before it becomes a void*.
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = true;
        s.multiLine = true;
        s.readOnly = !text().writable();
        return s;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return text(0, characterCount());
        return QAccessibleWidget::text(t);
    }

    // QAccessibleTextInterface
    void selection(int index, int* start, int* end) const override
    {
        *start = *end = 0;
        // There is one selection at most, so any other index gives 0 and 0. The ends are sorted,
        // as the anchor may follow the caret.
        if (index == 0 && selectionCount() == 1) {
            *start = int(std::min(text().position(), text().anchor()));
            *end = int(std::max(text().position(), text().anchor()));
        }
    }
    int selectionCount() const override { return text().position() != text().anchor() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    // The caret stays and the anchor joins it.
    void removeSelection(int) override { view()->moveCaret(text().position()); }
    void setSelection(int, int start, int end) override
    {
        // The anchor has to be set first, because moveCaret() extends from whatever anchor it
        // finds.
        text().setCursor(end, start);
        view()->moveCaret(end, true);
    }
    int cursorPosition() const override { return int(text().position()); }
    void setCursorPosition(int position) override { view()->moveCaret(position); }
    QString text(int start, int end) const override
    {
        const EditableText& t = text();
        start = std::clamp(start, 0, int(t.length()));
        end = std::clamp(end, start, int(t.length()));
        QString out;
        // With blocks "ab" at 0 and "cd" at 3, the range 1 to 4 takes "b" and the newline from the
        // first and "c" from the second. An end before the start has been clamped to it and gives
        // an empty string.
        for (int b = t.blockAt(start); b < t.blockCount() && t.blockPosition(b) < end; ++b) {
            const qsizetype from = t.blockPosition(b);
            const QString line = t.blockText(b) + u'\n';
            const qsizetype a = std::max<qsizetype>(start - from, 0);
            out += QStringView(line).mid(a, std::min<qsizetype>(end - from, line.size()) - a);
        }
        return out;
    }
    int characterCount() const override { return int(text().length()); }
    QRect characterRect(int offset) const override
    {
        // caretRect() measures only the caret, so the caret is put at the offset and then
        // restored. Setting it on the EditableText, not through moveCaret(), keeps the sheet
        // shown; an offset on another sheet gives an empty rectangle.
        const qsizetype keep = text().position(), anchor = text().anchor();
        auto* v = const_cast<VerticalEdit*>(view());
        v->text().setCursor(offset, offset);
        const QRectF r = v->caretRect();
        v->text().setCursor(keep, anchor);
        if (r.isEmpty())
            return {};
        // The caret is a thin bar, so its width serves as the height too, to cover a character.
        return QRect(v->mapToGlobal(r.topLeft().toPoint()), QSize(int(r.width()), int(r.width())));
    }
    int offsetAtPoint(const QPoint& point) const override
    {
        auto* v = const_cast<VerticalEdit*>(view());
        return int(v->positionAt(v->mapFromGlobal(point)));
    }
    void scrollToSubstring(int start, int) override
    {
        // The sheets are looked up by lines position, hence the conversion. The caret does not
        // move.
        view()->showSheet(view()->sheets().sheetOf(view()->sheets().lines().toLines(start)));
    }
    QString attributes(int offset, int* start, int* end) const override
    {
        *start = offset;
        *end = offset + 1;
        return {};
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                             int* end) const override
    {
        // The unit around the offset is found first, then the one holding the character just
        // before its start. With "ab" and "cd" as blocks, offset 4 by line starts at 3, and
        // looking up 2 gives "ab".
        int s, e;
        textAtOffset(offset, type, &s, &e);
        return s > 0 ? textAtOffset(s - 1, type, start, end) : (*start = *end = 0, QString());
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                            int* end) const override
    {
        int s, e;
        textAtOffset(offset, type, &s, &e);
        // At the end of the text both offsets take the character count and the string is empty.
        return e < characterCount() ? textAtOffset(e, type, start, end)
                                    : (*start = *end = characterCount(), QString());
    }
    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* start,
                         int* end) const override
    {
        const EditableText& t = text();
        offset = std::clamp(offset, 0, characterCount());
        const int block = t.blockAt(offset);
        const int from = int(t.blockPosition(block));
        const QString line = t.blockText(block);
        // These are the bounds for a single character, kept also for words and sentences in an
        // empty block. At the end of the text they are equal.
        int s = offset, e = std::min(offset + 1, characterCount());
        if (type == QAccessible::LineBoundary || type == QAccessible::ParagraphBoundary) {
            // Lines and paragraphs both mean the block, without its newline.
            s = from;
            e = from + int(line.size());
        } else if (type == QAccessible::NoBoundary) {
            s = 0;
            e = characterCount();
        } else if (type != QAccessible::CharBoundary && !line.isEmpty()) {
            QTextBoundaryFinder f(type == QAccessible::WordBoundary
                                      ? QTextBoundaryFinder::Word
                                      : QTextBoundaryFinder::Sentence,
                                  line);
            // An offset on the newline takes the last character's unit: in "ab cd", offset 5 gives
            // k = 4 and so "cd". Searching back from k + 1 keeps a unit's first character in its
            // own unit.
            const int k = std::min(offset - from, int(line.size()) - 1);
            f.setPosition(k + 1);
            s = from + std::max(0, int(f.toPreviousBoundary()));
            f.setPosition(k);
            const qsizetype next = f.toNextBoundary();
            e = from + int(next < 0 ? line.size() : next);
        }
        *start = s;
        *end = e;
        return text(s, e);
    }

private:
    VerticalEdit* view() const { return static_cast<VerticalEdit*>(widget()); }
    EditableText& text() const { return view()->text(); }
};

} // namespace

QAccessibleInterface* verticalEditAccessible(const QString& className, QObject* object)
{
    // The cast checks the real type, as a class name alone proves nothing about the object. A null
    // result leaves the object to other factories.
    if (className == QLatin1String("VerticalEdit") && object && object->isWidgetType())
        if (auto* view = qobject_cast<VerticalEdit*>(object))
            return new Accessible(view);
    return nullptr;
}
