#include "text/ManuscriptIndex.h"

#include "text/ManuscriptWalker.h"
#include "text/CharacterCount.h"

#include <algorithm>

using manuscript::detail::Walker;

namespace {

// One line of the source with its break, read without its notation.
struct Line
{
    qsizetype start = 0;
    qsizetype end = 0; // after the break
    QStringView text;  // the line itself when it has no notation
    const QList<qsizetype>* pageBreaks = nullptr;
    const QList<AozoraAnchor>* anchors = nullptr; // null when text is the line itself
    const AozoraText* parsed = nullptr;           // null when text is the line itself
    const QList<LineLayout>* layouts = nullptr;   // 字下げ, 地付き of the line, when read
    AozoraBlock blockBefore;                      // in force where the line begins
};

const QList<qsizetype> NoBreaks;

// Reads the line at start. Only a line holding ｜, 《 or ［ can hold notation.
Line readLine(const SourceLines& lines, qsizetype start, AozoraLineReader& reader)
{
    const SourceLines::Line read = lines.lineAt(start);
    // A line in a ［＃ここから…］ block is read for the block's layout.
    bool special = reader.block().active();
    for (const QChar c : read.text)
        special |= c == u'｜' || c == u'《' || c == u'［';
    Line line{start, read.end, read.text, &NoBreaks, nullptr, nullptr, nullptr, reader.block()};
    if (special) {
        line.text = reader.read(line.text);
        line.pageBreaks = &reader.parsed().pageBreaks;
        line.layouts = &reader.parsed().layouts;
        if (!reader.parsed().anchors.isEmpty()) {
            line.anchors = &reader.parsed().anchors;
            line.parsed = &reader.parsed();
        }
    }
    return line;
}

// The source position of a position in a line's text.
qsizetype sourceOf(const Line& line, qsizetype textPosition)
{
    qsizetype s = textPosition;
    if (line.anchors) {
        const auto after = std::upper_bound(
            line.anchors->cbegin(), line.anchors->cend(), textPosition,
            [](qsizetype t, const AozoraAnchor& a) { return t < a.text; });
        if (after != line.anchors->cbegin())
            s = (after - 1)->source + (textPosition - (after - 1)->text);
    }
    return line.start + s;
}

struct IndexSink
{
    static constexpr bool wantsCells = false;
    QList<ManuscriptIndex::PageStart>* pages;
    const Line* line = nullptr;
    qsizetype dropped = 0; // where the lines that left no text before this one begin
    bool page(const ManuscriptLayout::PageStart& at)
    {
        // Notation right before the page's first character, or lines of notation only, are
        // given to the page they stand before.
        const qsizetype source = at.position == 0 ? dropped : sourceOf(*line, at.position - 1) + 1;
        pages->append(
            {source, line->start, at.position, at.runEnd, at.runKind, at.top, line->blockBefore});
        return true;
    }
    void cell(const ManuscriptCell&) {}
};

} // namespace

// Where the pass stands between steps: the walk's column and pending page break, and where
// the lines that left no text began.
struct ManuscriptIndex::Reading
{
    Walker walker;
    AozoraBlock block; // the reader's, between steps
    qsizetype next = 0;    // the next line to read
    qsizetype dropped = 0; // the end of the last line that left text
};

ManuscriptIndex::ManuscriptIndex() : m_lines(std::make_shared<StringLines>(QString())) {}
ManuscriptIndex::ManuscriptIndex(ManuscriptIndex&&) noexcept = default;
ManuscriptIndex& ManuscriptIndex::operator=(ManuscriptIndex&&) noexcept = default;
ManuscriptIndex::~ManuscriptIndex() = default;

ManuscriptIndex::ManuscriptIndex(const ManuscriptIndex& other)
    : m_lines(other.m_lines), m_format(other.m_format),
      m_reading(other.m_reading ? std::make_unique<Reading>(*other.m_reading) : nullptr),
      m_pages(other.m_pages), m_characters(other.m_characters),
      m_withoutBlanks(other.m_withoutBlanks)
{
}

ManuscriptIndex& ManuscriptIndex::operator=(const ManuscriptIndex& other)
{
    if (this != &other)
        *this = ManuscriptIndex(other);
    return *this;
}

ManuscriptIndex ManuscriptIndex::unread(std::shared_ptr<const SourceLines> lines,
                                        ManuscriptFormat format)
{
    ManuscriptIndex index;
    index.m_lines = std::move(lines);
    index.m_format = format;
    index.m_reading = std::make_unique<Reading>();
    index.m_reading->walker.setFormat(format);
    return index;
}

ManuscriptIndex ManuscriptIndex::unread(const QString& source)
{
    return unread(std::make_shared<StringLines>(source));
}

ManuscriptIndex::ManuscriptIndex(const QString& source) : ManuscriptIndex(unread(source))
{
    readMore(m_lines->size());
}

ManuscriptIndex ManuscriptIndex::withLines(std::shared_ptr<const SourceLines> lines) const
{
    ManuscriptIndex copy(*this);
    copy.m_lines = std::move(lines);
    return copy;
}

bool ManuscriptIndex::readMore(qsizetype units)
{
    if (!m_reading)
        return true;
    Reading& r = *m_reading;
    AozoraLineReader reader;
    reader.setBlock(r.block);
    IndexSink sink{&m_pages, nullptr, r.dropped};
    const qsizetype n = m_lines->size();
    const qsizetype stop = r.next + std::max<qsizetype>(1, units);
    while (r.next < n && r.next < stop) {
        const Line line = readLine(*m_lines, r.next, reader);
        r.next = line.end;
        if (line.text.isEmpty()) {
            // A line of notes only: gone with its break, but its page break still counts.
            if (!line.pageBreaks->isEmpty())
                r.walker.breakBeforePiece();
            continue;
        }
        sink.line = &line;
        r.walker.setPiece(line.text, *line.pageBreaks);
        r.walker.setMarks(line.layouts, line.parsed ? &line.parsed->annotations : nullptr);
        r.walker.walk(sink, line.text.size());
        addCharacters(line.text, m_characters, m_withoutBlanks);
        sink.dropped = line.end;
    }
    r.dropped = sink.dropped;
    r.block = reader.block();
    if (r.next < n)
        return false;
    m_reading.reset();
    return true;
}

bool ManuscriptIndex::settled(qsizetype sourcePosition) const
{
    // A page found later begins at or after the end of the last line that left text.
    return !m_reading || sourcePosition < m_reading->dropped;
}

ManuscriptPage ManuscriptIndex::page(int index) const
{
    ManuscriptPage p;
    if (index < 0 || index >= m_pages.size())
        return p;
    const PageStart& from = m_pages[index];
    p.start = from.source;
    const qsizetype n = m_lines->size();
    p.end = index + 1 < m_pages.size() ? m_pages[index + 1].source : n;
    p.format = m_format;
    AozoraLineReader reader;
    reader.setBlock(from.block);
    manuscript::detail::OnePageSink sink{&p};
    Walker walker(m_format);
    for (qsizetype i = from.line; i < n;) {
        const Line line = readLine(*m_lines, i, reader);
        i = line.end;
        const bool first = line.start == from.line;
        if (line.text.isEmpty()) {
            if (!line.pageBreaks->isEmpty())
                walker.breakBeforePiece();
            continue;
        }
        const qsizetype begin = first ? from.position : 0;
        walker.setPiece(line.text, *line.pageBreaks, begin);
        walker.setMarks(line.layouts, line.parsed ? &line.parsed->annotations : nullptr);
        if (first) {
            walker.setRun(from.runEnd, from.runKind);
            walker.setTop(from.top);
        }
        const qsizetype firstCell = p.cells.size();
        const bool more = walker.walk(sink, line.text.size());
        if (line.parsed) {
            const QList<Annotation>& marks = line.parsed->annotations;
            manuscript::detail::markCells(p.cells.begin() + firstCell, p.cells.end(),
                                          marks.constData(), marks.size(),
                                          line.parsed->readings, p.rubies);
        }
        const qsizetype shift = p.text.size() - begin;
        for (auto c = p.cells.begin() + firstCell; c != p.cells.end(); ++c)
            c->start += shift;
        const qsizetype end = more ? line.text.size() : sink.stoppedAt;
        p.sources.append({sourceOf(line, begin), p.text.size()});
        if (line.anchors)
            for (const AozoraAnchor& a : *line.anchors)
                if (a.text > begin && a.text < end)
                    p.sources.append({line.start + a.source, a.text + shift});
        p.text.append(line.text.sliced(begin, end - begin));
        if (!more)
            break;
    }
    p.columnCount = walker.column() + 1;
    return p;
}

int ManuscriptIndex::pageOfSource(qsizetype sourcePosition) const
{
    const auto after =
        std::upper_bound(m_pages.cbegin(), m_pages.cend(), sourcePosition,
                         [](qsizetype p, const PageStart& s) { return p < s.source; });
    return std::max(0, int(after - m_pages.cbegin()) - 1);
}
