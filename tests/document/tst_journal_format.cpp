#include "document/JournalEdits.h"
#include "document/JournalFormat.h"

#include <QRandomGenerator>
#include <QTest>
#include <QtEndian>

// The crash journal's records: edits folded together give the text the edits give one by one,
// and a journal cut or damaged anywhere reads back as the document after some whole record,
// never as a mixture.
class TestJournalFormat : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void foldedEditsGiveTheSameText_data();
    void foldedEditsGiveTheSameText();
    void typingFoldsIntoOneEdit();
    void cutOrDamagedJournalReadsAsAWholeState();
    void compactedJournalReadsTheSame();
    void markKeepsEditsApart();
    void howTheJournalWasLeft_data();
    void howTheJournalWasLeft();
    void editsInOnePassGiveTheSameText_data();
    void editsInOnePassGiveTheSameText();
    void checksumIsTheStandardCrc32_data();
    void checksumIsTheStandardCrc32();
};

namespace {

// Positions that do not fall between the CR and the LF of a break.
bool onBoundary(const QString& text, qsizetype at)
{
    return at <= 0 || at >= text.size() || !(text[at - 1] == u'\r' && text[at] == u'\n');
}

// A random edit near the previous one, as typing, deleting and pasting make them.
JournalEdit randomEdit(QRandomGenerator& rng, const QString& text, qsizetype near)
{
    JournalEdit e;
    for (;;) {
        e.position = rng.bounded(8) == 0 ? qsizetype(rng.bounded(int(text.size() + 1)))
                                         : std::clamp<qsizetype>(near + rng.bounded(7) - 3, 0,
                                                                 text.size());
        e.removed = rng.bounded(3) == 0 ? rng.bounded(int(std::min<qsizetype>(4, text.size() - e.position) + 1)) : 0;
        if (onBoundary(text, e.position) && onBoundary(text, e.position + e.removed))
            break;
    }
    static const QStringList pieces = {u"a"_qs, u"あ"_qs, u"\r\n"_qs, u"xy"_qs, QString(), u"漢字\r\n"_qs};
    e.inserted = pieces[rng.bounded(int(pieces.size()))];
    return e;
}

// A session of records and the document after each of them.
struct Session
{
    QByteArray bytes;
    QList<qsizetype> recordEnds;
    QStringList texts;       // the document after each record
    QList<qsizetype> carets; // the caret after each record
};

Session makeSession(quint32 seed, int edits)
{
    QRandomGenerator rng(seed);
    Session s;
    s.bytes = journal::header();
    QString text = u"first\r\nsecond line\r\nthird"_qs;
    qsizetype caret = 0;
    const auto add = [&](const QByteArray& record) {
        s.bytes += record;
        s.recordEnds += s.bytes.size();
        s.texts += text;
        s.carets += caret;
    };
    add(journal::nameRecord(u"/home/u/doc.txt"_qs));
    add(journal::textBaseRecord(text, 1000));
    qsizetype near = 3;
    for (int i = 0; i < edits; ++i) {
        const JournalEdit e = randomEdit(rng, text, near);
        applyJournalEdit(text, e);
        near = e.position + e.inserted.size();
        add(journal::editRecord(e, 1000 + i));
        if (rng.bounded(4) == 0) {
            caret = near;
            add(journal::caretRecord(caret));
        }
    }
    return s;
}

QString replay(const JournalContents& c)
{
    QString text = c.textBase;
    for (const JournalEdit& e : c.edits)
        if (!applyJournalEdit(text, e))
            return u"<edit out of range>"_qs;
    return text;
}

} // namespace

void TestJournalFormat::foldedEditsGiveTheSameText_data()
{
    QTest::addColumn<quint32>("seed");
    for (quint32 seed = 1; seed <= 12; ++seed)
        QTest::addRow("seed %u", seed) << seed;
}

void TestJournalFormat::foldedEditsGiveTheSameText()
{
    QFETCH(quint32, seed);
    QRandomGenerator rng(seed);
    for (int round = 0; round < 300; ++round) {
        const QString base = u"abc\r\ndef\r\n\r\nghi"_qs;
        QString oneByOne = base;
        QList<JournalEdit> folded;
        qsizetype near = rng.bounded(int(base.size()));
        const int n = 1 + rng.bounded(40);
        for (int i = 0; i < n; ++i) {
            const JournalEdit e = randomEdit(rng, oneByOne, near);
            QVERIFY(applyJournalEdit(oneByOne, e));
            near = e.position + e.inserted.size();
            appendJournalEdit(folded, e);
        }
        QString replayed = base;
        for (const JournalEdit& e : folded)
            QVERIFY(applyJournalEdit(replayed, e));
        QCOMPARE(replayed, oneByOne);
    }
}

void TestJournalFormat::editsInOnePassGiveTheSameText_data()
{
    QTest::addColumn<int>("baseLength");
    QTest::addColumn<int>("longest"); // of a removal or an insertion
    QTest::addColumn<int>("firstEdit");
    QTest::newRow("empty text") << 0 << 5 << 0;
    QTest::newRow("short text") << 30 << 5 << 0;
    QTest::newRow("text of many pieces, small edits") << 20000 << 5 << 0;
    QTest::newRow("removals and insertions over many pieces") << 20000 << 9000 << 0;
    QTest::newRow("from the tenth edit on") << 20000 << 300 << 10;
}

// The one-pass restore gives the text the edits give one at a time, wherever they fall.
void TestJournalFormat::editsInOnePassGiveTheSameText()
{
    QFETCH(int, baseLength);
    QFETCH(int, longest);
    QFETCH(int, firstEdit);
    for (quint32 seed = 1; seed <= 20; ++seed) {
        QRandomGenerator rng(seed);
        QString base;
        while (base.size() < baseLength)
            base += rng.bounded(5) == 0 ? u"\r\n"_qs : u"本文a"_qs;
        QString oneByOne = base;
        QList<JournalEdit> edits;
        qsizetype near = 0;
        for (int i = 0; i < 400; ++i) {
            JournalEdit e = randomEdit(rng, oneByOne, near);
            if (rng.bounded(10) == 0) {
                e.position = rng.bounded(int(oneByOne.size() + 1));
                e.removed = rng.bounded(int(std::min<qsizetype>(longest, oneByOne.size() - e.position) + 1));
                e.inserted = QString(rng.bounded(longest + 1), u'挿');
            }
            if (i >= firstEdit)
                QVERIFY(applyJournalEdit(oneByOne, e));
            near = e.position + e.inserted.size();
            edits.append(e);
            if (i < firstEdit)
                oneByOne = base; // the edits before the first one are not applied
        }
        QString onePass = base;
        QVERIFY(applyJournalEdits(onePass, edits, firstEdit));
        QCOMPARE(onePass, oneByOne);

        // An edit beyond the text is refused.
        edits.append({oneByOne.size() + 1, 0, u"x"_qs});
        QString tooShort = base;
        QVERIFY(!applyJournalEdits(tooShort, edits, firstEdit));
    }
}

void TestJournalFormat::typingFoldsIntoOneEdit()
{
    QList<JournalEdit> edits;
    QString text = u"line\r\n"_qs;
    const QString typed = u"日本語を入力して\r\n消して、また入力する"_qs;
    qsizetype at = 4;
    for (const QChar c : typed) {
        const JournalEdit e{at, 0, QString(c)};
        applyJournalEdit(text, e);
        appendJournalEdit(edits, e);
        ++at;
    }
    for (int i = 0; i < 5; ++i) { // backspace
        const JournalEdit e{--at, 1, QString()};
        applyJournalEdit(text, e);
        appendJournalEdit(edits, e);
    }
    QCOMPARE(edits.size(), qsizetype(1));
    QCOMPARE(edits[0].position, qsizetype(4));
    QCOMPARE(edits[0].removed, qsizetype(0));
    QCOMPARE(edits[0].inserted, typed.chopped(5));
    // Deleting all that was typed leaves nothing to journal.
    appendJournalEdit(edits, {4, edits[0].inserted.size(), QString()});
    QVERIFY(edits.isEmpty());
}

namespace {

// A summary of bytes stops at the record a whole read stops at and says what it says of the
// name, the base, the time of the last change and the sizes.
void checkSummary(QByteArrayView bytes)
{
    const std::optional<JournalContents> whole = journal::read(bytes);
    const std::optional<JournalContents> summary = journal::read(bytes, journal::Reading::Summary);
    QCOMPARE(summary.has_value(), whole.has_value());
    if (!whole)
        return;
    QCOMPARE(summary->hasBase, whole->hasBase);
    QCOMPARE(summary->wholeBytes, whole->wholeBytes);
    QCOMPARE(summary->tornTail, whole->tornTail);
    QCOMPARE(summary->fileName, whole->fileName);
    QCOMPARE(summary->fileBase, whole->fileBase);
    QCOMPARE(summary->lastChangeMs, whole->lastChangeMs);
    QCOMPARE(summary->caret, whole->caret);
    QCOMPARE(summary->baseChars, whole->textBase.size());
    QCOMPARE(summary->editRecords, whole->editRecords);
    QCOMPARE(summary->left, whole->left);
    QVERIFY(summary->textBase.isEmpty() && summary->edits.isEmpty());
}

} // namespace

void TestJournalFormat::cutOrDamagedJournalReadsAsAWholeState()
{
    const Session s = makeSession(7, 60);
    for (qsizetype length = journal::header().size(); length <= s.bytes.size(); ++length) {
        const std::optional<JournalContents> c =
            journal::read(QByteArrayView(s.bytes).first(length));
        QVERIFY(c);
        checkSummary(QByteArrayView(s.bytes).first(length));
        if (QTest::currentTestFailed())
            return;
        const qsizetype whole = std::upper_bound(s.recordEnds.begin(), s.recordEnds.end(), length) -
                                s.recordEnds.begin();
        const qsizetype end = whole == 0 ? journal::header().size() : s.recordEnds[whole - 1];
        QCOMPARE(c->tornTail, length != end);
        if (whole < 2) { // no base yet
            QVERIFY(!c->hasBase);
            continue;
        }
        QCOMPARE(replay(*c), s.texts[whole - 1]);
        QCOMPARE(c->caret, s.carets[whole - 1]);
    }
    // One byte changed inside a record: that record and all after it are dropped.
    QRandomGenerator rng(3);
    for (int round = 0; round < 200; ++round) {
        QByteArray damaged = s.bytes;
        const qsizetype at =
            journal::header().size() + rng.bounded(int(damaged.size() - journal::header().size()));
        damaged[at] = char(damaged[at] ^ (1 + rng.bounded(255)));
        const std::optional<JournalContents> c = journal::read(damaged);
        QVERIFY(c);
        checkSummary(damaged);
        if (QTest::currentTestFailed())
            return;
        const qsizetype hit =
            std::upper_bound(s.recordEnds.begin(), s.recordEnds.end(), at) - s.recordEnds.begin();
        QVERIFY(c->tornTail);
        if (hit < 2) {
            QVERIFY(!c->hasBase);
            continue;
        }
        QCOMPARE(replay(*c), s.texts[hit - 1]);
    }
    QVERIFY(!journal::read("not a journal"));
    QVERIFY(!journal::read("not a journal", journal::Reading::Summary));
}

void TestJournalFormat::compactedJournalReadsTheSame()
{
    for (quint32 seed = 1; seed <= 20; ++seed) {
        const Session s = makeSession(seed, 200);
        const std::optional<JournalContents> c = journal::read(s.bytes);
        QVERIFY(c && !c->tornTail);
        const QByteArray compact = journal::compacted(*c);
        QVERIFY(compact.size() < s.bytes.size());
        const std::optional<JournalContents> again = journal::read(compact);
        QVERIFY(again && !again->tornTail);
        QCOMPARE(replay(*again), s.texts.last());
        QCOMPARE(again->fileName, u"/home/u/doc.txt"_qs);
        QCOMPARE(again->caret, s.carets.last());
    }
}

// A restore may start at the mark (the file the document was written to), so edits after it
// never fold into edits before it.
void TestJournalFormat::markKeepsEditsApart()
{
    const JournalFileRef ref{u"/d/a.txt"_qs, 5, 123, QByteArray(20, 'h')};
    QByteArray bytes = journal::header() + journal::nameRecord(u"/d/a.txt"_qs) +
                       journal::fileBaseRecord(ref, 10) + journal::editRecord({0, 0, u"ab"_qs}, 11) +
                       journal::markRecord({u"/d/a.txt"_qs, QByteArray(20, 'm')}) +
                       journal::editRecord({2, 0, u"cd"_qs}, 12);
    std::optional<JournalContents> c = journal::read(bytes);
    QVERIFY(c);
    QCOMPARE(c->fileBase, ref);
    QCOMPARE(c->edits.size(), qsizetype(2));
    QCOMPARE(c->editsBeforeMark, qsizetype(1));
    QCOMPARE(c->lastChangeMs, qint64(12));
    checkSummary(bytes);
    const std::optional<JournalContents> again = journal::read(journal::compacted(*c));
    QVERIFY(again);
    QCOMPARE(again->edits, c->edits);
    QCOMPARE(again->mark, c->mark);
    QCOMPARE(again->editsBeforeMark, qsizetype(1));
}

void TestJournalFormat::howTheJournalWasLeft_data()
{
    const QByteArray start = journal::header() + journal::nameRecord(u"/d/a.txt"_qs) +
                             journal::textBaseRecord(u"base"_qs, 10) +
                             journal::editRecord({4, 0, u"!"_qs}, 11) + journal::caretRecord(5);
    QByteArray unknown = journal::leftRecord(JournalLeft::ByOpen);
    unknown[9] = 9; // a reason this program does not know: not ours, reading stops before it
    qToLittleEndian(journal::crc32(QByteArrayView(unknown).sliced(8)), unknown.data() + 4);
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("left");
    QTest::addColumn<QString>("text");
    QTest::newRow("a crash says nothing") << start << int(JournalLeft::Unsaid) << u"base!"_qs;
    QTest::newRow("left at a quit")
        << start + journal::leftRecord(JournalLeft::AtQuit) << int(JournalLeft::AtQuit) << u"base!"_qs;
    QTest::newRow("replaced by an open")
        << start + journal::leftRecord(JournalLeft::ByOpen) << int(JournalLeft::ByOpen) << u"base!"_qs;
    QTest::newRow("a change after it: taken up again")
        << start + journal::leftRecord(JournalLeft::AtQuit) + journal::editRecord({5, 0, u"?"_qs}, 12)
        << int(JournalLeft::Unsaid) << u"base!?"_qs;
    QTest::newRow("a new base after it")
        << start + journal::leftRecord(JournalLeft::ByOpen) + journal::textBaseRecord(u"new"_qs, 13)
        << int(JournalLeft::Unsaid) << u"new"_qs;
    QTest::newRow("a reason not known") << start + unknown << int(JournalLeft::Unsaid) << u"base!"_qs;
}

// Why a run let go of its journal is read, summarized and compacted with it, and holds only
// while nothing follows it.
void TestJournalFormat::howTheJournalWasLeft()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, left);
    QFETCH(QString, text);
    const std::optional<JournalContents> c = journal::read(bytes);
    QVERIFY(c && c->hasBase);
    QCOMPARE(int(c->left), left);
    QCOMPARE(replay(*c), text);
    checkSummary(bytes);
    const std::optional<JournalContents> again = journal::read(journal::compacted(*c));
    QVERIFY(again && !again->tornTail);
    QCOMPARE(int(again->left), left);
    QCOMPARE(replay(*again), text);
}

void TestJournalFormat::checksumIsTheStandardCrc32_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint32>("crc");
    // Check values of CRC-32 (as zlib and gzip compute it): journals of earlier runs read on.
    QTest::newRow("empty") << QByteArray() << quint32(0);
    QTest::newRow("one byte") << QByteArray("a") << quint32(0xE8B7BE43);
    QTest::newRow("check string") << QByteArray("123456789") << quint32(0xCBF43926);
    QTest::newRow("sentence") << QByteArray("The quick brown fox jumps over the lazy dog")
                              << quint32(0x414FA339);
}

void TestJournalFormat::checksumIsTheStandardCrc32()
{
    QFETCH(QByteArray, bytes);
    QFETCH(quint32, crc);
    QCOMPARE(journal::crc32(bytes), crc);
    // Taken in two parts, at every cut and so from any alignment, it is the same.
    for (qsizetype cut = 0; cut <= bytes.size(); ++cut)
        QCOMPARE(journal::crc32(QByteArrayView(bytes).sliced(cut),
                                journal::crc32(QByteArrayView(bytes).first(cut))),
                 crc);
}

QTEST_GUILESS_MAIN(TestJournalFormat)
#include "tst_journal_format.moc"
