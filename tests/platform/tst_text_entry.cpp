// Text entering the editors and memos, and leaving them for the clipboard.
#include "platform/Cp932.h"
#include "platform/MemoEdit.h"
#include "platform/RichEdit.h"
#include "platform/TextEntry.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QTest>
#include <memory>

namespace {

// Wave dash, double vertical line, minus, cent, pound, not, em dash: and the forms CP932 reads.
const QString JisStyle = QStringLiteral("〜‖−¢£¬—");
// Matches JisStyle position by position, so one comparison of the strings checks all seven pairs.
const QString Cp932Read = QStringLiteral("～∥－￠￡￢―");

// Both kinds are handed out as their common base, which lets each test run the same steps on
// either.
std::unique_ptr<QPlainTextEdit> makeEditor(bool memo)
{
    if (memo)
        return std::make_unique<MemoEdit>();
    return std::make_unique<RichEdit>();
}

// toPlainText gives breaks as \n for both kinds, unlike RichEdit::text, which gives CR LF.
QString plainText(const QPlainTextEdit& edit)
{
    return edit.toPlainText();
}

} // namespace

class TextEntryTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readFormMapsOnlyTheLookAlikes()
    {
        QCOMPARE(Cp932::readForm(JisStyle), Cp932Read);
        // Yen and overline are written as 0x5C and 0x7E, which read back as other characters.
        QCOMPARE(Cp932::readForm(QStringLiteral("¥‾a\\~")), QStringLiteral("¥‾a\\~"));
        // What CP932 reads back is what readForm gives.
        QCOMPARE(Cp932::decode(Cp932::encode(JisStyle).bytes).text, Cp932Read);
    }

    void enteredTextTakesTheReadForm_data()
    {
        QTest::addColumn<bool>("memo");
        QTest::addColumn<QString>("way");
        // Two editors times four ways of entry give eight rows, named for example "memo, pasted".
        for (const bool memo : {false, true})
            for (const char* way : {"typed", "composed", "pasted", "dropped"})
                QTest::addRow("%s, %s", memo ? "memo" : "editor", way) << memo << QString::fromLatin1(way);
    }

    void enteredTextTakesTheReadForm()
    {
        QFETCH(bool, memo);
        QFETCH(QString, way);
        const auto edit = makeEditor(memo);
        edit->show();
        // The window has to be on screen before events are sent, since the drop at (5, 5) is meant
        // for a visible viewport.
        QVERIFY(QTest::qWaitForWindowExposed(edit.get()));
        // The "a" and the yen sign frame the look-alikes and must come through unchanged, so a
        // mapping that goes too far also fails.
        const QString text = u"a"_qs + JisStyle + u"¥"_qs;
        if (way == u"typed") {
            // As a keyboard layout that types these characters sends them.
            for (const QChar c : text) {
                // Key_unknown matches no shortcut, so the character can arrive only through the
                // text of the event.
                QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
                QApplication::sendEvent(edit.get(), &key);
            }
        } else if (way == u"composed") {
            // An input method shows the composition first and commits it afterwards. Only the
            // commit may enter the document, or the text would appear twice.
            QInputMethodEvent preedit(text, {});
            QApplication::sendEvent(edit.get(), &preedit);
            QInputMethodEvent commit;
            commit.setCommitString(text);
            QApplication::sendEvent(edit.get(), &commit);
        } else if (way == u"pasted") {
            QGuiApplication::clipboard()->setText(text);
            edit->paste();
        } else {
            QMimeData data;
            data.setText(text);
            // Qt delivers a drag as enter, move and drop. They go to the viewport because a scroll
            // area receives its mouse and drag events there.
            QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(edit->viewport(), &enter);
            QDragMoveEvent move(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(edit->viewport(), &move);
            QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, {});
            QApplication::sendEvent(edit->viewport(), &drop);
        }
        QCOMPARE(plainText(*edit), u"a"_qs + Cp932Read + u"¥"_qs);
    }

    void clipboardReadsInReadForm()
    {
        // Nothing is pasted here: clipboardText itself has to convert, for callers that read the
        // clipboard without an editor.
        QGuiApplication::clipboard()->setText(JisStyle);
        QCOMPARE(TextEntry::clipboardText(), Cp932Read);
    }

    // Copy, cut and a drag offer plain text alone, whatever the editor holds.
    void clipboardGetsPlainTextOnly_data()
    {
        QTest::addColumn<bool>("memo");
        QTest::addColumn<QString>("way");
        for (const bool memo : {false, true})
            for (const char* way : {"copy", "cut", "Ctrl+C", "Ctrl+X", "drag"})
                QTest::addRow("%s, %s", memo ? "memo" : "editor", way) << memo << QString::fromLatin1(way);
    }

    void clipboardGetsPlainTextOnly()
    {
        QFETCH(bool, memo);
        QFETCH(QString, way);
        auto edit = makeEditor(memo);
        edit->setPlainText(QStringLiteral("一行目\n二行目"));
        QTextCharFormat bold;
        bold.setFontWeight(QFont::Bold);
        edit->selectAll();
        // Bold text gives Qt's default copy a format to carry as HTML, so the check for plain text
        // alone has something to catch.
        edit->mergeCurrentCharFormat(bold);
        // Emptied first so that a copy that did nothing cannot pass on what an earlier row left
        // behind.
        QGuiApplication::clipboard()->clear();

        // Owns the data made for the drag. The clipboard keeps ownership of its own, which is why
        // data is a plain pointer.
        std::unique_ptr<QMimeData> dragged;
        const QMimeData* data = nullptr;
        if (way == u"copy")
            edit->copy();
        else if (way == u"cut")
            edit->cut();
        else if (way == u"Ctrl+C")
            QTest::keyClick(edit.get(), Qt::Key_C, Qt::ControlModifier);
        else if (way == u"Ctrl+X")
            QTest::keyClick(edit.get(), Qt::Key_X, Qt::ControlModifier);
        if (way == u"drag") {
            // What a drag carries is what the editor makes of its selection.
            struct Peek : QPlainTextEdit
            {
                static QMimeData* of(QPlainTextEdit& e)
                {
                    // createMimeDataFromSelection is protected, and naming it through a derived
                    // class gives access. The pointer still has the base class type, so it can be
                    // called on any QPlainTextEdit, and the virtual call reaches the editor's own
                    // override.
                    return (e.*(&Peek::createMimeDataFromSelection))();
                }
            };
            // The caller has to delete what the function returns.
            dragged.reset(Peek::of(*edit));
            data = dragged.get();
        } else {
            data = QGuiApplication::clipboard()->mimeData();
        }
        QVERIFY(data);
        // The whole list is compared, so any further format such as text/html fails the test.
        QCOMPARE(data->formats(), QStringList{u"text/plain"_qs});
        QCOMPARE(data->text(), QStringLiteral("一行目\n二行目"));
        // Only the two ways of cutting may empty the editor. Making the drag data leaves the text
        // in place.
        QCOMPARE(plainText(*edit).isEmpty(), way == u"cut" || way == u"Ctrl+X");
    }
};

QTEST_MAIN(TextEntryTest)
#include "tst_text_entry.moc"
