#pragma once

#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

// What a printed PDF holds, as pdftotext (poppler-utils) reads it.
struct PdfWord
{
    QString text;
    QRectF box; // points, from the top left of the paper
};
using PdfPage = QList<PdfWord>;

// Runs a command-line tool and returns its output; a failing tool ends the test program.
QString runTool(const QString& program, const QStringList& args);
// Every word pdftotext finds, page by page, with its box.
QList<PdfPage> readPdf(const QString& path);
int pdfPageCount(const QString& path);
// Each page's size in points as a viewer shows it (its rotation applied).
QList<QSizeF> pdfPageSizes(const QString& path);
QStringList texts(const PdfPage& page);
// The words of each page.
QList<QStringList> pageTexts(const QString& path);
