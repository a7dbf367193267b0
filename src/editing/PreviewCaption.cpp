#include "editing/PreviewCaption.h"

namespace {
bool isBreak(QChar c)
{
    return c == u'\r' || c == u'\n' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}
} // namespace

QString previewCaption(const QString& text)
{
    QString caption;
    qsizetype shown = 0;
    qsizetype i = 0;
    // Only the first characters are looked at, so a text of any size costs the same.
    for (; i < text.size() && shown < kPreviewLimit; ++i, ++shown) {
        const QChar c = text.at(i);
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        if (isBreak(c))
            caption += u'↵';
        else if (c == u'\t')
            caption += u' ';
        else if (c == u'&')
            caption += QStringLiteral("&&");
        else if (c.isHighSurrogate() && i + 1 < text.size()) {
            caption += c; // a pair is one character and is never split
            caption += text.at(++i);
        } else
            caption += c;
    }
    if (i < text.size())
        caption += u'…';
    return caption;
}

QString firstLine(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i)
        if (isBreak(text.at(i)))
            return text.left(i);
    return text;
}
