/*
 * Puts a RichEdit and an ordinary QPlainTextEdit through the same random steps and compares what
 * they show after each one. sampleText() makes the text, while state() and screen() turn caret,
 * scroll bars and visible lines into strings, so a mismatch can be read in the test output.
 * Another test counts layouts, to see that they go after a resize and that the caret's line keeps
 * its own. The generators have fixed seeds, so a failing run can be repeated.
 */
#include "platform/BlockLayouts.h"
#include "platform/RichEdit.h"

#include <QKeyEvent>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTest>

// Freeing the layouts of off-screen lines must change nothing the user sees: the same lines on
// screen at the same places, the same scroll ranges, the caret where it would have gone.

namespace {

// Exposes what the view paints from.
template <typename Edit> class Probe : public Edit
{
public:
    using Edit::blockBoundingGeometry;
    using Edit::contentOffset;
    using Edit::firstVisibleBlock;
};

using Released = Probe<RichEdit>;
using Plain = Probe<QPlainTextEdit>;

// Draws 0 to 39 pieces for each line, so some lines are empty and others wrap several times. The
// pieces mix wide, half-width and Latin characters with two kinds of space, which varies the
// places where a line can break. The last line ends in a newline too, so 3000 lines give 3001
// blocks.
QString sampleText(QRandomGenerator& random, int lines)
{
    static const QString words[] = {QStringLiteral("吾輩は"), QStringLiteral("猫である。"),
                                    QStringLiteral("名前は"), QStringLiteral("まだ無い。"),
                                    QStringLiteral("ﾈｺ "),    QStringLiteral("cat "),
                                    QStringLiteral("　"),     QStringLiteral("どこで生れたか")};
    QString text;
    for (int i = 0; i < lines; ++i) {
        const int count = random.bounded(40);
        for (int w = 0; w < count; ++w)
            text += words[random.bounded(8)];
        text += u'\n';
    }
    return text;
}

// What the view shows: each block on screen, where, and how its lines break.
template <typename P> QStringList screen(P& edit)
{
    QStringList shown;
    const qreal bottom = edit.viewport()->height();
    for (QTextBlock b = edit.firstVisibleBlock(); b.isValid(); b = b.next()) {
        // Moves the block from document to viewport coordinates, so its top can be compared with
        // the viewport's height.
        const QRectF r = edit.blockBoundingGeometry(b).translated(edit.contentOffset());
        if (r.top() > bottom)
            break;
        QString breaks;
        const QTextLayout* layout = b.layout();
        // Records where each screen line starts in its block: breaks at 17 and 35 give [0,17,35,].
        // A layout without lines gives [].
        for (int i = 0; i < layout->lineCount(); ++i)
            breaks += QString::number(layout->lineAt(i).textStart()) + u',';
        shown << QStringLiteral("%1 @%2 h%3 [%4]")
                     .arg(b.blockNumber())
                     .arg(r.top())
                     .arg(r.height())
                     .arg(breaks);
    }
    return shown;
}

// The scroll bar maxima are included because they depend on the number of wrapped lines: freeing a
// layout must not make its line count differently.
QString state(QPlainTextEdit& edit)
{
    return QStringLiteral("caret %1 anchor %2 v %3/%4 h %5/%6 rect %7,%8")
        .arg(edit.textCursor().position())
        .arg(edit.textCursor().anchor())
        .arg(edit.verticalScrollBar()->value())
        .arg(edit.verticalScrollBar()->maximum())
        .arg(edit.horizontalScrollBar()->value())
        .arg(edit.horizontalScrollBar()->maximum())
        .arg(edit.cursorRect().x())
        .arg(edit.cursorRect().y());
}

} // namespace

class TestBlockLayouts : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void offscreenLayoutsAreFreedAfterAResize();
    void viewIsUnchanged_data();
    void viewIsUnchanged();
};

void TestBlockLayouts::offscreenLayoutsAreFreedAfterAResize()
{
    QRandomGenerator random(7);
    RichEdit edit;
    edit.setPlainText(sampleText(random, 3000));
    edit.setWordWrap(true);
    edit.resize(400, 300);
    edit.show();
    QVERIFY(QTest::qWaitForWindowExposed(&edit));
    // A new width changes where lines wrap, which makes the layouts be built again for the whole
    // document.
    edit.resize(360, 300);
    QCoreApplication::processEvents();
    // Qt has just given every line a layout; a moment later only those on screen keep one.
    QCOMPARE(blockLayoutCount(edit.document()), edit.document()->blockCount());
    QTRY_VERIFY(blockLayoutCount(edit.document()) < 40);
    // Guards against freeing too much: the lines on screen still need theirs.
    QVERIFY(blockLayoutCount(edit.document()) > 0);

    // The caret's line keeps its layout even when scrolled away: composing text lives there.
    edit.setWordWrap(false);
    // The caret is still in the first line, where setPlainText() put it, so this takes it far off
    // screen.
    edit.verticalScrollBar()->setValue(2000);
    edit.releaseLayouts();
    QVERIFY(edit.textCursor().block().layout()->lineCount() > 0);
}

void TestBlockLayouts::viewIsUnchanged_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<bool>("wrap");
    // The u suffix matters: the value's type has to match the quint32 column.
    QTest::newRow("wrap on, seed 1") << 1u << true;
    QTest::newRow("wrap on, seed 2") << 2u << true;
    QTest::newRow("wrap off") << 3u << false;
}

// A random walk of resizes, scrolling, caret moves, typing and undo, applied to the editor
// that frees layouts after every step and to a plain view that never does.
void TestBlockLayouts::viewIsUnchanged()
{
    QFETCH(quint32, seed);
    QFETCH(bool, wrap);
    QRandomGenerator random(seed);
    const QString text = sampleText(random, 400);

    Released edit;
    Plain plain;
    edit.setPlainText(text);
    edit.setWordWrap(wrap);
    plain.setPlainText(text);
    plain.setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    // Both views need the same space for text, or they would wrap differently for reasons that
    // have nothing to do with layouts. Scroll bars that are always shown keep the viewport from
    // changing as the ranges do.
    plain.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    plain.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    plain.setPalette(edit.palette());
    for (QPlainTextEdit* e :
         {static_cast<QPlainTextEdit*>(&edit), static_cast<QPlainTextEdit*>(&plain)}) {
        e->resize(420, 300);
        e->show();
        QVERIFY(QTest::qWaitForWindowExposed(e));
    }

    const Qt::Key keys[] = {Qt::Key_Down, Qt::Key_Up,   Qt::Key_PageDown, Qt::Key_PageUp,
                            Qt::Key_End,  Qt::Key_Home, Qt::Key_Right,    Qt::Key_Left};
    for (int step = 0; step < 150; ++step) {
        // All random values are drawn here, once per step and whether or not op uses them, so both
        // editors get the same action. bounded() leaves out its upper limit; the + 1 lets the
        // scroll value reach the maximum.
        const int op = random.bounded(10);
        const int width = 200 + random.bounded(400);
        const int scroll = random.bounded(edit.verticalScrollBar()->maximum() + 1);
        const Qt::Key key = keys[random.bounded(8)];
        const bool extend = random.bounded(4) == 0;
        for (QPlainTextEdit* e :
             {static_cast<QPlainTextEdit*>(&edit), static_cast<QPlainTextEdit*>(&plain)}) {
            switch (op) {
            case 0:
                e->resize(width, 300);
                break;
            case 1:
                e->verticalScrollBar()->setValue(scroll);
                break;
            case 2:
                QTest::keyClick(e, Qt::Key_End, Qt::ControlModifier);
                break;
            case 3: {
                // One key event carrying the whole string, so the text goes in as a single piece
                // of typing without a key code for each character.
                QKeyEvent typed(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("ねこの名前"));
                QCoreApplication::sendEvent(e, &typed);
            } break;
            case 4:
                QTest::keyClick(e, Qt::Key_Return);
                break;
            case 5:
                QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier);
                break;
            // Values 6 to 9 of op end here, so about four steps in ten move the caret, and a
            // quarter of those extend the selection.
            default:
                QTest::keyClick(e, key, extend ? Qt::ShiftModifier : Qt::NoModifier);
            }
            QCoreApplication::processEvents();
        }
        // Called directly instead of waiting for the editor to do it, so every comparison below
        // looks at a view whose layouts were just freed.
        edit.releaseLayouts();
        const QString where = QStringLiteral("step %1, op %2").arg(step).arg(op);
        QVERIFY2(edit.toPlainText() == plain.toPlainText(), qPrintable(where));
        // The step is added to both sides alike: it cannot change the result, but it appears in
        // the failure message.
        QCOMPARE(state(edit) + u' ' + where, state(plain) + u' ' + where);
        QCOMPARE(screen(edit), screen(plain));
    }
    // Without this the test would also pass if nothing was ever freed.
    QVERIFY(blockLayoutCount(edit.document()) < blockLayoutCount(plain.document()));
}

QTEST_MAIN(TestBlockLayouts)
#include "tst_block_layouts.moc"
