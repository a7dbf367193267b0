#include "editing/PreviewCaption.h"

#include <QApplication>
#include <QFontMetrics>
#include <QScreen>
#include <QWidget>

namespace {

bool isBreak(QChar c)
{
    return c == u'\r' || c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// Characters of one break at i: CR LF is one.
qsizetype breakLength(const QString& text, qsizetype i)
{
    return text.at(i) == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n' ? 2 : 1;
}

// A surrogate pair is one character and is never split.
qsizetype charLength(const QString& text, qsizetype i)
{
    return text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
}

QStringView glyphAt(const QString& text, qsizetype i)
{
    static const QString space = QStringLiteral(" ");
    return text.at(i) == u'\t' ? QStringView(space) : QStringView(text).mid(i, charLength(text, i));
}

qsizetype endOfLine(const QString& text, qsizetype i)
{
    while (i < text.size() && !isBreak(text.at(i)))
        ++i;
    return i;
}

// Whether the line from i on fits in room without being cut; looks at no more of it than fits.
bool restFits(const QString& text, qsizetype i, int room, const PreviewRoom& r)
{
    int used = 0;
    for (; i < text.size() && !isBreak(text.at(i)); i += charLength(text, i)) {
        used += r.widthOf(glyphAt(text, i));
        if (used > room)
            return false;
    }
    return true;
}

} // namespace

PreviewRoom previewRoom(const QWidget& owner)
{
    const QRect screen = owner.screen()->availableGeometry();
    const QFontMetrics metrics(QApplication::font("QMenu"));
    PreviewRoom room;
    // The menu's frame, margins and check column take some of the width; a submenu opens
    // beside its parent, which takes about a quarter.
    room.width = std::max(metrics.averageCharWidth() * 10, screen.width() * 3 / 4 - 60);
    room.lines = std::max(1, screen.height() / std::max(1, metrics.lineSpacing()) - 2);
    room.widthOf = [metrics](QStringView s) { return metrics.horizontalAdvance(s.toString()); };
    return room;
}

QString previewCaption(const QString& text, const PreviewRoom& room)
{
    static const QString ellipsis = QStringLiteral("…");
    const int ellipsisWidth = room.widthOf(ellipsis);
    QString caption;
    int line = 1;
    int used = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (isBreak(c)) {
            i += breakLength(text, i);
            if (i >= text.size())
                break; // a final break adds no line worth showing
            if (line == room.lines) {
                caption += ellipsis;
                break;
            }
            caption += u'\n';
            ++line;
            used = 0;
            continue;
        }
        const QStringView glyph = glyphAt(text, i);
        const int width = room.widthOf(glyph);
        if (used + width > room.width - ellipsisWidth && !restFits(text, i, room.width - used, room)) {
            caption += ellipsis;
            i = endOfLine(text, i);
            continue;
        }
        caption += c == u'&' ? QStringLiteral("&&") : glyph.toString();
        used += width;
        i += glyph.size() == 2 ? 2 : 1;
    }
    return caption;
}

QString firstLine(const QString& text)
{
    return text.left(endOfLine(text, 0));
}
