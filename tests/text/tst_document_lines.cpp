#include "text/ManuscriptIndex.h"
#include "core/WriterCounts.h"
#include "text/DocumentLines.h"
#include "platform/RichEdit.h"
#include "ManuscriptDescription.h"

#include <QTest>
#include <QTextCursor>

// The lines of an editor's document read where they lie must be the editor's text, line for
// line, however the document was put together, and sheets read from them must be the sheets of
// that text.

namespace {

constexpr qsizetype Stretch = DocumentLines::StretchUnits;

QString manyLines(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("%1行目の吾輩は猫である。名前はまだ無い\r\n").arg(i);
    return text;
}

// Edits that leave the document in many pieces: typing a character at a time, a paste with
// breaks, a cut across lines, the start and the end.
void editInPieces(RichEdit& edit)
{
    QTextDocument& document = *edit.document();
    QTextCursor c(&document);
    c.setPosition(document.characterCount() / 2);
    for (const QChar ch : QStringLiteral("一字ずつ打つ"))
        c.insertText(QString(ch));
    c.insertText(QStringLiteral("貼り付け\n二行目\n"));
    c.setPosition(document.characterCount() / 3);
    c.setPosition(std::min(document.characterCount() / 3 + 90, document.characterCount() - 1),
                  QTextCursor::KeepAnchor);
    c.removeSelectedText();
    c.setPosition(0);
    c.insertText(QStringLiteral("冒頭\n"));
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("\n末尾"));
}

// The editor's text with each break as the one character it is in the document.
QString expectedLines(const RichEdit& edit)
{
    QString text = edit.text();
    text.replace(u"\r\n"_qs, u"\n"_qs);
    return text;
}

// Where each line begins, in the expected text.
QList<qsizetype> lineStarts(const QString& text)
{
    QList<qsizetype> starts{0};
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == u'\n' && i + 1 < text.size())
            starts << i + 1;
    if (text.isEmpty())
        starts.clear();
    return starts;
}

} // namespace

class TestDocumentLines : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsTheEditorsLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("edited");
        const QString plain = u"吾輩は猫である。\r\n名前は𠮷まだ無い。\r\n\r\nどこで生れたか\r\n"_qs;
        QTest::newRow("lines, the last one empty") << plain << false;
        QTest::newRow("no break at the end") << u"あ\r\nい"_qs << false;
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("breaks only") << u"\r\n\r\n"_qs << false;
        QTest::newRow("lines longer than a stretch")
            << QString(Stretch + 500, u'あ') + u"\r\nい\r\n"_qs + QString(2 * Stretch, u'x')
            << false;
        QTest::newRow("many stretches") << manyLines(8000) << false;
        QTest::newRow("many stretches, edited in pieces") << manyLines(8000) << true;
        QTest::newRow("short text, edited in pieces") << plain << true;
    }

    void readsTheEditorsLines()
    {
        QFETCH(QString, text);
        QFETCH(bool, edited);
        RichEdit edit;
        edit.setText(text);
        if (edited)
            editInPieces(edit);
        const QString expected = expectedLines(edit);
        const DocumentLines lines(edit.document());
        QCOMPARE(lines.size(), expected.size());
        QCOMPARE(lines.copy(), expected);

        // Line after line from the start, as a read goes.
        QString read;
        int count = 0;
        for (qsizetype at = 0; at < lines.size(); ++count) {
            const SourceLines::Line line = lines.lineAt(at);
            QVERIFY2(!line.text.isEmpty(), qPrintable(QStringLiteral("at %1").arg(at)));
            QCOMPARE(line.end, at + line.text.size());
            QCOMPARE(line.text.indexOf(u'\n'),
                     line.end == lines.size() && !line.text.endsWith(u'\n') ? -1
                                                                             : line.text.size() - 1);
            read += line.text;
            at = line.end;
        }
        QCOMPARE(read, expected);
        const QList<qsizetype> starts = lineStarts(expected);
        QCOMPARE(count, starts.size());

        // Lines taken out of order, as a sheet laid out on its own reads them.
        const qsizetype stride = std::max<qsizetype>(1, starts.size() / 60);
        for (qsizetype i = starts.size() - 1; i >= 0; i -= stride) {
            const qsizetype at = starts[i];
            const qsizetype end = i + 1 < starts.size() ? starts[i + 1] : expected.size();
            const SourceLines::Line line = lines.lineAt(at);
            QCOMPARE(line.text.toString(), expected.mid(at, end - at));
            QCOMPARE(line.end, end);
        }
    }

    // After an edit the lines read are the new text's, and the change is known.
    void followsTheDocumentAfterAChange()
    {
        RichEdit edit;
        edit.setText(manyLines(3000));
        const DocumentLines lines(edit.document());
        QVERIFY(!lines.changed());
        QCOMPARE(lines.lineAt(0).text.first(2), u"0行"_qs);
        edit.setCaret(0);
        edit.insertPlainText(QStringLiteral("改"));
        QVERIFY(lines.changed());
        QCOMPARE(lines.lineAt(0).text.first(3), u"改0行"_qs);
        QCOMPARE(lines.size(), expectedLines(edit).size());
        edit.setText(QString());
        QCOMPARE(lines.size(), 0);
    }

    // A copy kept while the sheets are read, a step at a time with sheets laid out between the
    // steps as a window draws them, is the editor's text; after a change it is given up.
    void copyKeptWhileReading_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::addColumn<bool>("changedMidway");
        QTest::newRow("as set") << false << false;
        QTest::newRow("edited in pieces") << true << false;
        QTest::newRow("changed during the read") << false << true;
    }

    void copyKeptWhileReading()
    {
        QFETCH(bool, edited);
        QFETCH(bool, changedMidway);
        RichEdit edit;
        edit.setText(manyLines(8000));
        if (edited)
            editInPieces(edit);
        const QString expected = expectedLines(edit);
        const std::shared_ptr<DocumentLines> lines = edit.documentLines();
        lines->keepCopy();
        ManuscriptIndex index = ManuscriptIndex::unread(lines);
        int steps = 0;
        while (!index.readMore(Stretch / 3)) {
            ++steps;
            // The last sheet found reaches past what is read; the first lies behind it.
            index.page(index.pageCount() - 1);
            index.page(0);
            if (changedMidway && steps == 3) {
                edit.setCaret(0);
                edit.insertPlainText(QStringLiteral("改"));
            }
        }
        QVERIFY(steps > 5);
        const std::optional<QString> copy = lines->takeCopy();
        QCOMPARE(bool(copy), !changedMidway);
        if (copy)
            QCOMPARE(*copy, expected);
        QVERIFY(!lines->takeCopy()); // taken: nothing kept after it
    }

    // Sheets read from the document are the sheets of the editor's text, page for page (the
    // same cells; its breaks are one character there), and every place of the text is on the
    // same sheet.
    void sheetsAreTheTextsSheets_data()
    {
        QTest::addColumn<bool>("edited");
        QTest::newRow("as set") << false;
        QTest::newRow("edited in pieces") << true;
    }

    void sheetsAreTheTextsSheets()
    {
        QFETCH(bool, edited);
        QString text;
        for (int i = 0; i < 400; ++i) {
            text += QStringLiteral("｜吾輩《わがはい》は猫である。名前《なまえ》はまだ無い、"
                                   "ABC と 2024 年。\r\n");
            if (i % 37 == 0)
                text += QStringLiteral("［＃改ページ］\r\n");
            if (i % 11 == 0)
                text += QString(45, u'あ') + QStringLiteral("。［＃「あ」に傍点］\r\n\r\n");
        }
        RichEdit edit;
        edit.setText(text);
        if (edited)
            editInPieces(edit);
        const ManuscriptIndex fromText(edit.text());
        const ManuscriptIndex fromLines(expectedLines(edit));
        ManuscriptIndex fromDocument =
            ManuscriptIndex::unread(edit.documentLines());
        while (!fromDocument.readMore(Stretch / 3)) {
        }
        QVERIFY(fromText.pageCount() > 40);
        QCOMPARE(fromDocument.pageCount(), fromText.pageCount());
        for (int p = 0; p < fromText.pageCount(); ++p) {
            const ManuscriptPage a = fromDocument.page(p), b = fromLines.page(p);
            QCOMPARE(a.text, b.text);
            QCOMPARE(a.start, b.start);
            QCOMPARE(describePage(a, 0), describePage(b, 0));
            QCOMPARE(describePage(a, 0, false), describePage(fromText.page(p), 0, false));
        }
        const WriterCounts a = countForWriter(fromDocument), b = countForWriter(fromText);
        QCOMPARE(a.characters, b.characters);
        QCOMPARE(a.withoutBlanks, b.withoutBlanks);
        const QString& editorText = edit.text();
        for (qsizetype p = 0; p <= editorText.size(); ++p) {
            if (p > 0 && editorText[p - 1] == u'\r')
                continue; // between CR and LF: no place in the document
            if (fromDocument.pageOfSource(edit.toDocumentPosition(p)) != fromText.pageOfSource(p))
                QFAIL(qPrintable(QStringLiteral("position %1: sheet %2, the text's %3")
                                     .arg(p)
                                     .arg(fromDocument.pageOfSource(edit.toDocumentPosition(p)))
                                     .arg(fromText.pageOfSource(p))));
        }
    }
};

QTEST_MAIN(TestDocumentLines)
#include "tst_document_lines.moc"
