#pragma once

#include "text/ManuscriptLayout.h"
#include "text/SourceLines.h"

#include <QList>
#include <QString>
#include <memory>

// Manuscript sheets read straight from a text with its Aozora notation: one pass that keeps
// where each sheet starts and counts the characters, with no copy of the text and no list of
// its marks; a sheet is laid out when asked, from its own lines. The text is a string or any
// other source of lines (a document read where it lies); positions are the source's own. Notation never reaches past
// its line, so a sheet read from its lines is the one ManuscriptLayout gives for
// parseAozora(source) (cells, rubies, dots, columns), and the sheets count the same.
//
// The pass can also go a step at a time (readMore), so a large text is read without holding up
// the caller for long; until it is complete, the sheets are those found so far.
class ManuscriptIndex
{
public:
    ManuscriptIndex();
    // Reads the whole source. The source is held by value (shared, not copied).
    explicit ManuscriptIndex(const QString& source);
    // Only takes the source: nothing is read before readMore(). Sheets of another format than
    // the standard 20 x 20 are for the window; count_chars counts standard sheets.
    static ManuscriptIndex unread(const QString& source);
    static ManuscriptIndex unread(std::shared_ptr<const SourceLines> lines,
                                  ManuscriptFormat format = {});
    // The same sheets, laid out from another copy of the very text read (same positions).
    ManuscriptIndex withLines(std::shared_ptr<const SourceLines> lines) const;
    ManuscriptIndex(const ManuscriptIndex& other);
    ManuscriptIndex& operator=(const ManuscriptIndex& other);
    ManuscriptIndex(ManuscriptIndex&&) noexcept;
    ManuscriptIndex& operator=(ManuscriptIndex&&) noexcept;
    ~ManuscriptIndex();

    // Reads on, whole lines, until at least `units` more UTF-16 units of the source are read
    // or the source ends. True once the whole source is read.
    bool readMore(qsizetype units);
    bool complete() const { return !m_reading; }
    // Whether the page of a source position is final: every page that could hold it is found.
    bool settled(qsizetype sourcePosition) const;

    // Sheets of paper; 0 for a text with no line at all. Until complete: those found so far.
    int pageCount() const { return int(m_pages.size()); }
    // Lays out that page alone; index in 0..pageCount()-1. Its cells index page.text, which
    // holds the page's lines without notation; start and end are source positions; the
    // annotations are not listed (they are in the cells and rubies).
    ManuscriptPage page(int index) const;
    // The page holding a source position (notation and dropped lines go with the text after
    // them; the last page for the end; 0 when there are no pages).
    int pageOfSource(qsizetype sourcePosition) const;

    // Code points without line breaks and notation; the same without blanks too (so far).
    qsizetype characters() const { return m_characters; }
    qsizetype withoutBlanks() const { return m_withoutBlanks; }
    const SourceLines& lines() const { return *m_lines; }
    const ManuscriptFormat& format() const { return m_format; }
    const std::shared_ptr<const SourceLines>& shared() const { return m_lines; }

    struct PageStart
    {
        qsizetype source = 0;   // the first source position that belongs to the page
        qsizetype line = 0;     // where the line the page begins in starts in the source
        qsizetype position = 0; // where the page begins in that line's text
        qsizetype runEnd = 0;   // when that is inside a half-width run: the run, in that text
        CellKind runKind = CellKind::Normal;
        qint16 top = 0;         // the row its first column begins at
        AozoraBlock block;      // the ［＃ここから…］ block in force where that line begins
    };

private:
    struct Reading;

    std::shared_ptr<const SourceLines> m_lines; // shared by copies
    ManuscriptFormat m_format;
    std::unique_ptr<Reading> m_reading; // the pass so far; null once complete
    QList<PageStart> m_pages;
    qsizetype m_characters = 0;
    qsizetype m_withoutBlanks = 0;
};
