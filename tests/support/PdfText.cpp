/*
 * Turns the output of the poppler command-line tools into values a test can compare: words with
 * their boxes, a page count, page sizes. Every reader gets its text from runTool, which ends the
 * test program on a failure, so the parsing after it handles no tool errors. pageTexts rests on
 * readPdf and drops the boxes through texts.
 */
#include "PdfText.h"

#include <QProcess>
#include <QRegularExpression>
#include <climits>

QString runTool(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // False here covers a program that never started as well as one still running after 60 s; the
    // exit code is read only once the process has finished.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), p.readAllStandardError().constData());
    return QString::fromUtf8(p.readAllStandardOutput());
}

QList<PdfPage> readPdf(const QString& path)
{
    const QString html =
        runTool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), path, QStringLiteral("-")});
    QList<PdfPage> pages;
    // One pattern with two alternatives, so the matches come in document order and each word falls
    // to the page opened before it. Captures 1 to 4 are the box, 5 the word.
    static const QRegularExpression tag(
        QStringLiteral(R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" )re"
                       R"re(yMax="([\d.]+)">([^<]*)</word>)re"));
    for (auto it = tag.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        if (m.captured(0) == QStringLiteral("<page ")) {
            pages.append(PdfPage{});
            continue;
        }
        const QPointF topLeft(m.captured(1).toDouble(), m.captured(2).toDouble());
        const QPointF bottomRight(m.captured(3).toDouble(), m.captured(4).toDouble());
        pages.last().append({m.captured(5), QRectF(topLeft, bottomRight)});
    }
    return pages;
}

int pdfPageCount(const QString& path)
{
    static const QRegularExpression pagesLine(QStringLiteral(R"(Pages:\s+(\d+))"));
    const auto m = pagesLine.match(runTool(QStringLiteral("pdfinfo"), {path}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QList<QSizeF> pdfPageSizes(const QString& path)
{
    // A page range makes pdfinfo print a size and a rotation line for each page; a last page past
    // the end is cut to the real one.
    const QString info =
        runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"),
                                            QStringLiteral("-l"), QString::number(INT_MAX), path});
    static const QRegularExpression size(
        QStringLiteral(R"(Page\s+\d+ size:\s+([\d.]+) x ([\d.]+))"));
    static const QRegularExpression rotation(QStringLiteral(R"(Page\s+\d+ rot:\s+(\d+))"));
    QList<QSizeF> sizes;
    for (const QString& line : info.split(u'\n')) {
        // The rotation line follows its page's size line, so it applies to the size added last:
        // 595 x 842 turned by 90 or 270 becomes 842 x 595, while 180 leaves it.
        if (const auto m = size.match(line); m.hasMatch())
            sizes << QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
        else if (const auto r = rotation.match(line);
                 r.hasMatch() && !sizes.isEmpty() && r.captured(1).toInt() % 180 == 90)
            sizes.last().transpose();
    }
    return sizes;
}

QStringList texts(const PdfPage& page)
{
    QStringList result;
    for (const PdfWord& w : page)
        result << w.text;
    return result;
}

QList<QStringList> pageTexts(const QString& path)
{
    QList<QStringList> result;
    for (const PdfPage& page : readPdf(path))
        result << texts(page);
    return result;
}
