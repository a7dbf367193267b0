/*
 * Tests the vertical writing view against the main editor whose document it shares. Writing ties
 * the two together, and each test sends keys, mouse or input method events to the view, then
 * compares document, caret and selection with expected positions. Layout is checked by reading the
 * same document twice, once through ManuscriptIndex as for printing and once through the view's
 * own sheets, and comparing the descriptions as strings. Positions count a line break as one unit.
 * Many expected values are written relative to Rows, the number of cells in a column, so they
 * follow if that constant changes.
 */
#include "platform/RichEdit.h"
#include "platform/RichEditText.h"
#include "text/ManuscriptIndex.h"
#include "text/VerticalEdit.h"
#include "ManuscriptDescription.h"
#include "Typing.h"

#include <QAccessible>
#include <QClipboard>
#include <QMimeData>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QRandomGenerator>
#include <QTest>
#include <QTextCharFormat>

using manuscript::Rows;

namespace {

// A main editor and a view writing on its document's sheets.
struct Writing
{
    // The editor has to outlive the view, whose RichEditText refers to it. The view is therefore a
    // plain pointer deleted in the destructor body, which runs before the members are destroyed.
    RichEdit edit;
    VerticalEdit* view;
    explicit Writing(const QString& text, qsizetype caret = 0)
    {
        edit.setText(text);
        view = new VerticalEdit(std::make_unique<RichEditText>(edit));
        // The size fixes the area from which cell() works out where to click, so it is set before
        // any test asks for a cell.
        view->resize(1000, 760);
        view->show();
        view->moveCaret(caret);
    }
    ~Writing() { delete view; }
    qsizetype caret() const { return view->text().position(); }
    qsizetype anchor() const { return view->text().anchor(); }
    QString document() const { return edit.document()->toPlainText(); }
    // Where the plain drawing these views use puts a cell.
    QRectF cell(int column, qreal row) const;
};

// The sheets the printout has: read from the document where it lies, as genko>> reads it.
QStringList printedSheets(RichEdit& edit)
{
    // The index starts unread and is filled by a single readMore call. Doing so inside a lambda
    // lets it be const from then on.
    const ManuscriptIndex index = [&] {
        ManuscriptIndex i = ManuscriptIndex::unread(edit.documentLines());
        i.readMore(edit.length() + 1);
        return i;
    }();
    QStringList sheets;
    for (int p = 0; p < index.pageCount(); ++p)
        sheets << describePage(index.page(p), 0) + QStringLiteral(" | ") + index.page(p).text;
    return sheets;
}

// Returns the view's sheets in the same form as printedSheets. On the way it checks the source map
// of each sheet; if a unit maps to a different character, it returns one line naming the sheet,
// the unit and the position, which then fails the caller's comparison and shows up in its output.
QStringList editedSheets(VerticalEdit& view)
{
    VerticalSheets& sheets = view.sheets();
    // Reading goes in portions and reports true once finished. Without the loop a long text would
    // be compared with just its first sheets.
    while (!sheets.readMore(1 << 20)) {
    }
    QStringList out;
    // An empty document gives an empty list whatever the view shows, matching the printout, which
    // has no page then.
    if (view.text().length() == 0)
        return out;
    for (int p = 0; p < sheets.count(); ++p) {
        const EditSheet& s = sheets.sheet(p);
        out << describePage(s.page, 0) + QStringLiteral(" | ") + s.page.text;
        // Every unit of the sheet maps back to the same character of the document.
        for (qsizetype t = 0; t < s.page.text.size(); ++t) {
            const qsizetype at = s.source[t];
            const int block = view.text().blockAt(at);
            // The break is not part of a block's text. It is added so that a unit mapping to the
            // end of a line compares with \n and the index stays in range.
            const QString line = view.text().blockText(block) + u'\n';
            const QChar c = line[at - view.text().blockPosition(block)];
            if (c != s.page.text[t])
                return {QStringLiteral("sheet %1 unit %2 maps to %3").arg(p).arg(t).arg(at)};
        }
    }
    return out;
}

// With r for Rows, the first line ends at r + 5, かきく starts at r + 6, the empty line lies at r +
// 10, さし starts at r + 11 and the text ends at r + 13. The key and click tables build on these
// positions.
QString keysText()
{
    // Column 0: Rows あ; column 1: five more; 2: かきく; 3: empty; 4: さし.
    return QString(Rows + 5, u'あ') + u"\nかきく\n\nさし"_qs;
}

} // namespace

// Columns run from right to left, 1.4 cells apart. With a cell of 20, the right edge of column 0
// lies 18 inside the area and that of column 1 46 inside. The cell is the largest that fits both
// width and height, at least 1. The row may be a fraction, which moves the box down by part of a
// cell. This repeats the view's own geometry, so a change there has to be made here too.
QRectF Writing::cell(int column, qreal row) const
{
    const QRectF area = view->area();
    const qreal cell = std::max<qreal>(1, std::min(area.width() / (manuscript::Columns * 1.4 + 1),
                                                   area.height() / (Rows + 1)));
    const qreal right = area.right() - cell / 2 - column * cell * 1.4 - cell * 0.4;
    return QRectF(right - cell, area.top() + row * cell, cell, cell);
}

class TestVerticalEdit : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Sheets while writing are the printout's, before and after edits anywhere, also with
    // the walk's state kept from a line start before the edit (long texts).
    void sheetsAreThePrintouts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("short") << u"吾輩は猫である。\n名前はまだ無い。"_qs;
        // The first column is filled exactly, so the closing marks behind it fall on the column's
        // end.
        QTest::newRow("hanging") << QString(Rows, u'あ') + u"。」、次\n\n"_qs;
        QTest::newRow("half-width") << u"2026年 ABC 123 の試験 x\n12345\n"_qs;
        QTest::newRow("notation")
            << u"｜漢字《かんじ》と東京《とうきょう》。［＃「と」に傍点］\n［＃改ページ］\n次の頁。"_qs;
        QTest::newRow("page breaks mid-line") << u"前［＃改ページ］後\n"_qs.repeated(30);
        QString longText;
        // The running number makes each line different, so text taken from a wrong place cannot
        // pass unnoticed.
        for (int i = 0; i < 9000; ++i)
            longText += QStringLiteral("第%1行、｜本文《ほんぶん》の文字が並ぶ。\n").arg(i);
        QTest::newRow("long") << longText;
    }
    void sheetsAreThePrintouts()
    {
        QFETCH(QString, text);
        Writing w(text);
        QCOMPARE(editedSheets(*w.view), printedSheets(w.edit));
        // The fixed seed gives the same positions on each run, so a failure can be repeated.
        QRandomGenerator random(7);
        for (int i = 0; i < 6; ++i) {
            // The upper bound is exclusive, so + 1 lets the very end be chosen and gives 0 for an
            // empty text. The length is read anew each round because the text grows.
            const qsizetype at = random.bounded(int(w.view->text().length() + 1));
            w.view->moveCaret(at);
            // Typed in the view, then in the main editor near it.
            typeText(w.view, QStringLiteral("あいう"));
            QTest::keyClick(w.view, Qt::Key_Return);
            typeText(w.view, QStringLiteral("｜字《じ》ABC"));
            QCOMPARE(editedSheets(*w.view), printedSheets(w.edit));
            // This edit bypasses the view, which has to notice by itself that the document
            // changed, here slightly before its own last edit.
            QTextCursor c(w.edit.document());
            c.setPosition(int(std::max<qsizetype>(0, at - 3)));
            c.insertText(QStringLiteral("［＃改ページ］"));
            QCOMPARE(editedSheets(*w.view), printedSheets(w.edit));
            // The page break note went in at most three units before this position, so the caret
            // now stands inside it or at its start. For a position of 3 or more, Backspace takes 改
            // and Delete takes ペ, which breaks up the note, and the sheets must join again.
            w.view->moveCaret(at);
            QTest::keyClick(w.view, Qt::Key_Backspace);
            QTest::keyClick(w.view, Qt::Key_Delete);
            QCOMPARE(editedSheets(*w.view), printedSheets(w.edit));
        }
    }

    void keys_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("caret");
        QTest::addColumn<QString>("keys"); // space-separated key names, S- for Shift, C- Ctrl
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("anchor");
        const QString t = keysText();
        const int r = Rows;
        const int end = r + 13;
        QTest::newRow("down") << t << 0 << "Down" << 1 << 1;
        QTest::newRow("up") << t << 1 << "Up" << 0 << 0;
        QTest::newRow("up at start") << t << 0 << "Up" << 0 << 0;
        QTest::newRow("down at end") << t << end << "Down" << end << end;
        // Position r is the first cell of column 1, so stepping down from the last cell of a
        // column goes on at the top of the next.
        QTest::newRow("down into the next column") << t << r - 1 << "Down" << r << r;
        QTest::newRow("left: next column, same row") << t << 3 << "Left" << r + 3 << r + 3;
        // Column 2 has three characters, so row 3 is the place behind the last one, r + 9.
        QTest::newRow("left past a short line: its end") << t << r + 3 << "Left" << r + 9 << r + 9;
        QTest::newRow("left into an empty line") << t << r + 9 << "Left" << r + 10 << r + 10;
        // The way leads through r + 3, r + 9, r + 10 and r + 13, then back. The shorter columns
        // pull the caret up, but the row it started from is remembered, so it comes back to 3.
        QTest::newRow("left and back keep the row")
            << t << 3 << "Left Left Left Left Right Right Right Right" << 3 << 3;
        QTest::newRow("right in the first column") << t << 3 << "Right" << 0 << 0;
        QTest::newRow("home") << t << 5 << "Home" << 0 << 0;
        // End stops one short of the full column, because r already belongs to the top of the next
        // one.
        QTest::newRow("end: before the column's last cell") << t << 5 << "End" << r - 1 << r - 1;
        QTest::newRow("end: the line's end") << t << r + 2 << "End" << r + 5 << r + 5;
        QTest::newRow("ctrl+end") << t << 3 << "C-End" << end << end;
        QTest::newRow("ctrl+home") << t << 9 << "C-Home" << 0 << 0;
        QTest::newRow("shift+down") << t << 0 << "S-Down S-Down" << 2 << 0;
        QTest::newRow("shift+left") << t << 3 << "S-Left" << r + 3 << 3;
        // The plain step goes on from the moving end of the selection: 3 to 4 with Shift, then to
        // 5.
        QTest::newRow("move drops the selection") << t << 3 << "S-Down Down" << 5 << 5;
        QTest::newRow("page down on the last sheet") << t << 3 << "PgDown" << end << end;
        // Lines of three: line i is column i % Columns of sheet i / Columns, at 4 i.
        const QString lines = u"いいい\n"_qs.repeated(manuscript::Columns * 2 + 5);
        const int sheet = manuscript::Columns * 4;
        QTest::newRow("page down: same cell a sheet on") << lines << 9 << "PgDown" << 9 + sheet << 9 + sheet;
        QTest::newRow("page up") << lines << 9 + sheet << "PgUp" << 9 << 9;
        // sheet - 3 is row 1 of the last column, as that line starts at sheet - 4. Row 1 of the
        // next sheet's first column is sheet + 1.
        QTest::newRow("left onto the next sheet")
            << lines << sheet - 3 << "Left" << sheet + 1 << sheet + 1;
        QTest::newRow("right back to the sheet before")
            << lines << sheet + 1 << "Right" << sheet - 3 << sheet - 3;
        // The emoji takes two units, 1 and 2, and the caret must not stop between them.
        QTest::newRow("surrogate pair is one step") << u"a😀b"_qs << 1 << "Down" << 3 << 3;
    }
    void keys()
    {
        QFETCH(QString, text);
        QFETCH(int, caret);
        QFETCH(QString, keys);
        QFETCH(int, position);
        QFETCH(int, anchor);
        Writing w(text, caret);
        const QHash<QString, Qt::Key> names{
            {"Up", Qt::Key_Up},     {"Down", Qt::Key_Down},     {"Left", Qt::Key_Left},
            {"Right", Qt::Key_Right}, {"Home", Qt::Key_Home},   {"End", Qt::Key_End},
            {"PgUp", Qt::Key_PageUp}, {"PgDown", Qt::Key_PageDown}};
        // The name is copied because its prefix is cut off below. A name carries one prefix at
        // most: "S-Down" sets Shift and leaves "Down".
        for (QString k : keys.split(u' ')) {
            Qt::KeyboardModifiers m;
            if (k.startsWith(u"S-"))
                m |= Qt::ShiftModifier;
            if (k.startsWith(u"C-"))
                m |= Qt::ControlModifier;
            if (k.size() > 2 && k[1] == u'-')
                k = k.mid(2);
            // Without this check a misspelt name would be looked up as a default value and sent as
            // some other key.
            QVERIFY2(names.contains(k), qPrintable(k));
            QTest::keyClick(w.view, names[k], m);
        }
        QCOMPARE(w.caret(), qsizetype(position));
        QCOMPARE(w.anchor(), qsizetype(anchor));
        // The view shows the caret's sheet.
        QCOMPARE(w.view->sheet(), w.view->sheets().sheetOf(position));
    }

    void clicks_data()
    {
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("column");
        QTest::addColumn<qreal>("row");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("anchor");
        const int r = Rows;
        // The fraction picks the half of the cell: 3.2 falls in the upper half of cell 3 and gives
        // the place before it, 3.8 in the lower half and gives 4.
        QTest::newRow("a cell: before it") << 0 << 0 << 3.2 << 0 << 3 << 3;
        QTest::newRow("lower half: after it") << 0 << 0 << 3.8 << 0 << 4 << 4;
        QTest::newRow("below a line's end") << 0 << 1 << 10.5 << 0 << r + 5 << r + 5;
        QTest::newRow("an empty column") << 0 << 3 << 6.0 << 0 << r + 10 << r + 10;
        QTest::newRow("past the text") << 0 << 9 << 2.0 << 0 << r + 13 << r + 13;
        // The anchor stays at the old caret, 3, and the caret goes to r + 6 + 1.
        QTest::newRow("shift+click selects") << 3 << 2 << 1.2 << int(Qt::ShiftModifier) << r + 7 << 3;
    }
    void clicks()
    {
        QFETCH(int, caret);
        QFETCH(int, column);
        QFETCH(qreal, row);
        QFETCH(int, modifiers);
        QFETCH(int, position);
        QFETCH(int, anchor);
        Writing w(keysText(), caret);
        // The point lies in the middle of the column across, but exactly at the given row
        // downwards, so the fraction decides the result.
        const QPoint at = w.cell(column, row).topLeft().toPoint() +
                          QPoint(int(w.cell(0, 0).width() / 2), 0);
        QTest::mouseClick(w.view, Qt::LeftButton, Qt::KeyboardModifiers(modifiers), at);
        QCOMPARE(w.caret(), qsizetype(position));
        QCOMPARE(w.anchor(), qsizetype(anchor));
    }

    void dragAndDoubleClick()
    {
        Writing w(keysText());
        // The middle of a cell is the line between before and after. Four pixels higher the point
        // is clearly in the upper half, so the caret goes before the cell.
        const auto centre = [&](int column, qreal row) {
            return w.cell(column, row).center().toPoint() - QPoint(0, 4);
        };
        QTest::mousePress(w.view, Qt::LeftButton, {}, centre(0, 2));
        // The move is built by hand so that it reports the left button as held down, which is what
        // makes it a drag.
        QMouseEvent move(QEvent::MouseMove, centre(1, 2), w.view->mapToGlobal(centre(1, 2)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(w.view, &move);
        QTest::mouseRelease(w.view, Qt::LeftButton, {}, centre(1, 2));
        QCOMPARE(w.anchor(), qsizetype(2));
        QCOMPARE(w.caret(), qsizetype(Rows + 2));
        // From 2 to Rows + 2 are Rows characters. The column end is no line break, so none appears
        // in the selected text.
        QCOMPARE(w.view->text().selectedText(), QString(Rows, u'あ'));

        Writing words(u"カタカナとhello world"_qs);
        QTest::mouseDClick(words.view, Qt::LeftButton, {}, words.cell(0, 1).center().toPoint());
        QCOMPARE(words.view->text().selectedText(), u"カタカナ"_qs);
    }

    // Typing, deleting, the clipboard and the entry rules the main editor keeps.
    void editing()
    {
        Writing w(u"あいう\nえお"_qs, 1);
        typeText(w.view, u"か〜"_qs); // a wave dash enters as CP932 reads it
        QCOMPARE(w.document(), u"あか～いう\nえお"_qs);
        QTest::keyClick(w.view, Qt::Key_Backspace);
        QTest::keyClick(w.view, Qt::Key_Delete);
        QCOMPARE(w.document(), u"あかう\nえお"_qs);
        QTest::keyClick(w.view, Qt::Key_Return);
        QCOMPARE(w.document(), u"あか\nう\nえお"_qs);
        QTest::keyClick(w.view, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w.view, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), u"あか\nう\nえお"_qs);
        QVERIFY(!QGuiApplication::clipboard()->mimeData()->hasHtml());
        // This drops the selection left by Ctrl+A, so Shift+Down selects just the first character
        // for cutting.
        w.view->moveCaret(0);
        QTest::keyClick(w.view, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(w.view, Qt::Key_X, Qt::ControlModifier);
        QCOMPARE(w.document(), u"か\nう\nえお"_qs);
        QGuiApplication::clipboard()->setText(u"〜x"_qs);
        QTest::keyClick(w.view, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(w.document(), u"～xか\nう\nえお"_qs);
        // A locked document (loading, read-only) takes nothing.
        w.edit.setLocked(true);
        typeText(w.view, u"ん"_qs);
        QTest::keyClick(w.view, Qt::Key_Backspace);
        QCOMPARE(w.document(), u"～xか\nう\nえお"_qs);
    }

    // One document, one undo: Ctrl+Z in either takes back the last edit made in either.
    void undoAcrossTheTwo()
    {
        Writing w(u"本文"_qs, 2);
        typeText(w.view, u"です"_qs);
        QCOMPARE(w.document(), u"本文です"_qs);
        w.edit.setFocus();
        QTest::keyClick(&w.edit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.document(), u"本文"_qs);
        w.edit.setCaret(0);
        typeText(&w.edit, u"序"_qs);
        QCOMPARE(w.document(), u"序本文"_qs);
        QTest::keyClick(w.view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.document(), u"本文"_qs);
        // What the main editor does outside undo stays outside it here too.
        w.view->moveCaret(2);
        typeText(w.view, u"だ"_qs);
        w.edit.setCaret(0);
        // replaceSelection inserts outside the undo history. The Ctrl+Z that follows takes back
        // neither this bracket nor the だ typed before it.
        w.edit.replaceSelection(u"「"_qs);
        QTest::keyClick(w.view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.document(), u"「本文だ"_qs);
    }

    // The composition is drawn in its cells; the rectangle handed to the input method covers
    // all of it, whatever caret the input method sends; the commit lands at the caret.
    void inputMethod_data()
    {
        QTest::addColumn<int>("caret");
        QTest::addColumn<int>("cursorAttribute"); // -1: none sent
        QTest::newRow("caret at 0 (as Anthy's -1 arrives)") << 3 << 0;
        QTest::newRow("caret at the end") << 3 << 4;
        QTest::newRow("no caret sent") << 3 << -1;
        // Two cells of the composition end column 0 and two begin column 1, so the rectangle has
        // to cover parts of both columns.
        QTest::newRow("across a column end") << Rows - 2 << 0;
    }
    void inputMethod()
    {
        QFETCH(int, caret);
        QFETCH(int, cursorAttribute);
        Writing w(QString(Rows + 3, u'あ'), caret);
        const QString preedit = u"にほんご"_qs;
        QTextCharFormat clause;
        clause.setBackground(Qt::blue);
        // The first two characters are marked as a clause with its own background, as input
        // methods do while converting. The cursor is added just for rows that send one.
        QList<QInputMethodEvent::Attribute> attributes{
            {QInputMethodEvent::TextFormat, 0, 2, clause}};
        if (cursorAttribute >= 0)
            attributes.append({QInputMethodEvent::Cursor, cursorAttribute, 1, QVariant()});
        QInputMethodEvent compose(preedit, attributes);
        QCoreApplication::sendEvent(w.view, &compose);
        QCOMPARE(w.document(), QString(Rows + 3, u'あ')); // not in the text yet
        // The call goes through QWidget, where this method is public. It is virtual, so the view's
        // own answer still comes back.
        const QRect handed = static_cast<QWidget*>(w.view)->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        // Every cell of the composition lies inside the rectangle.
        const EditSheet& s = w.view->sheets().sheet(w.view->sheet());
        int cells = 0;
        for (const ManuscriptCell& c : s.page.cells) {
            // The document consists of あ alone and the composition contains none, so any other
            // text marks a composed cell.
            if (s.page.text.mid(c.start, c.length) == u"あ")
                continue;
            ++cells;
            const QRectF box = w.cell(c.column, c.row);
            // One pixel of tolerance on each side makes up for the rounding of the handed
            // rectangle to whole pixels.
            QVERIFY2(QRectF(handed).adjusted(-1, -1, 1, 1).contains(box),
                     qPrintable(QStringLiteral("cell %1/%2").arg(c.column).arg(c.row)));
        }
        // Without the count, a view that drew no composition at all would pass the loop.
        QCOMPARE(cells, 4);
        QCOMPARE(static_cast<QWidget*>(w.view)->inputMethodQuery(Qt::ImSurroundingText).toString(), QString(Rows + 3, u'あ'));
        // The surrounding text and position describe the document without the composition, so the
        // caret is still the one from before it.
        QCOMPARE(static_cast<QWidget*>(w.view)->inputMethodQuery(Qt::ImCursorPosition).toInt(), caret);
        QInputMethodEvent commit;
        commit.setCommitString(u"日本語"_qs);
        QCoreApplication::sendEvent(w.view, &commit);
        QCOMPARE(w.document(), QString(caret, u'あ') + u"日本語"_qs + QString(Rows + 3 - caret, u'あ'));
        QCOMPARE(w.caret(), qsizetype(caret + 3));
        QVERIFY(w.view->composition().isEmpty());
        QCOMPARE(editedSheets(*w.view), printedSheets(w.edit));
        // The commit is one step of undo.
        QTest::keyClick(w.view, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(w.document(), QString(Rows + 3, u'あ'));
    }

    // Assistive technology reads the text, the caret and the selection in document positions.
    void accessibleText()
    {
        Writing w(u"縦書き\n原稿"_qs, 2);
        // The interface belongs to Qt's accessibility cache and must not be deleted here.
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w.view);
        QVERIFY(a && a->textInterface());
        QAccessibleTextInterface* t = a->textInterface();
        QCOMPARE(t->characterCount(), 6);
        QCOMPARE(t->text(0, 6), u"縦書き\n原稿"_qs);
        QCOMPARE(t->cursorPosition(), 2);
        QCOMPARE(t->selectionCount(), 0);
        QTest::keyClick(w.view, Qt::Key_Down, Qt::ShiftModifier);
        // The second step passes the line break at 3, which counts as one position, so the
        // selection runs from 2 to 4.
        QTest::keyClick(w.view, Qt::Key_Down, Qt::ShiftModifier);
        int start = -1, end = -1;
        QCOMPARE(t->selectionCount(), 1);
        t->selection(0, &start, &end);
        QCOMPARE(start, 2);
        QCOMPARE(end, 4);
        t->setSelection(0, 4, 6);
        QCOMPARE(w.view->text().selectedText(), u"原稿"_qs);
        int s = -1, e = -1;
        // Offset 5 lies inside the second line, which starts at 4. The line is returned whole, not
        // from the offset on.
        QCOMPARE(t->textAtOffset(5, QAccessible::LineBoundary, &s, &e), u"原稿"_qs);
        QCOMPARE(s, 4);
    }
};

QTEST_MAIN(TestVerticalEdit)
#include "tst_vertical_edit.moc"
