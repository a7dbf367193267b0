// Viewer windows opened by command results: filling, geometry, read-only, the command list.
#include "MainFormFixture.h"

#include <QScrollBar>
#include <QWheelEvent>

#include "platform/Cp932.h"
#include "tools/TNewForm.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>

namespace {

// Checked by shippedCommandList alone: each word must occur in the shipped list directly followed
// by '=' or by ">>".
const QStringList kKeywords{
    "alignment",       "wrap_t",      "wrap_c",     "copy",         "cut",
    "paste",           "delete",      "save_timer", "backup_timer", "save_interval",
    "backup_interval", "cur_dir",     "bk",         "include",      "view_inc",
    "read_only",       "scan",        "print",      "count_word",   "count_all_words",
    "count_all_lines", "command_list"};

// Runs with the process in a folder of its own, as a user starting the program elsewhere.
class CurrentFolder
{
public:
    // Both members are set before the body runs, so m_old holds the path from before the switch.
    CurrentFolder() : m_old(QDir::currentPath()) { QDir::setCurrent(m_dir.path()); }
    // The body runs before m_dir is destroyed, so the process has left the temporary folder by the
    // time it is removed. Some systems refuse to delete a folder that is still current.
    ~CurrentFolder() { QDir::setCurrent(m_old); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
    QString m_old;
};

} // namespace

// Each test that needs a form builds its own fixture, so stored bounds, slots and viewers do not
// carry over. The clipboard belongs to the whole process, so tests that depend on its text set it
// first.
class ViewerTest : public QObject
{
    Q_OBJECT

    static void setStoredBounds(TMainForm& form, const QRect& r)
    {
        // The state keeps a position and a size, not a right and bottom edge; storedBounds reads
        // the same four fields back, so the two must stay in step.
        form.State.NewFormLeft = r.left();
        form.State.NewFormTop = r.top();
        form.State.NewFormWidth = r.width();
        form.State.NewFormHeight = r.height();
    }
    static QRect storedBounds(const TMainForm& form)
    {
        const EditorState& s = form.State;
        return {s.NewFormLeft, s.NewFormTop, s.NewFormWidth, s.NewFormHeight};
    }

private Q_SLOTS:
    // The form owns a viewer before any command has run. Later tests rely on this: they compare
    // NewForm with this first pointer and count it among the form's children.
    void hiddenViewerAtStart()
    {
        MainFormFixture f;
        TNewForm* first = f.form().NewForm;
        QVERIFY(first);
        QVERIFY(!first->isVisible());
        QCOMPARE(first->windowTitle(), QStringLiteral("Krvan"));
        QVERIFY(first->NewEdit->isReadOnly());
        QVERIFY(first->NewEdit->wordWrap());
    }

    // Qt Test runs the function of the same name without _data once per row. Each row pairs a
    // command with the exact text the viewer must hold.
    void resultOpensAFilledViewer_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("shown");
        QTest::newRow("slot") << "scan=3>new>>"
                              << "slot\r\nthree";
        // The memo is set with bare LF but expected with CR LF, and its trailing blank line must
        // survive.
        QTest::newRow("memo") << "scan=memo>new>>"
                              << "one\r\n\r\ntwo\r\n\r\n";
        QTest::newRow("clipboard") << "scan=clp>new>>"
                                   << "clip\r\nboard";
        // Slot 4 is never filled by the test, so an empty source must still open a visible viewer.
        QTest::newRow("empty slot") << "scan=4>new>>"
                                    << "";
    }
    void resultOpensAFilledViewer()
    {
        QFETCH(QString, command);
        QFETCH(QString, shown);
        MainFormFixture f;
        KorvanCore& core = f.form().Core;
        core.MemorySlots[3] = QStringLiteral("slot\r\nthree");
        core.MemoText = QStringLiteral("one\n\ntwo\n\n");
        QGuiApplication::clipboard()->setText(QStringLiteral("clip\nboard"));
        // Taken before the command because opening a viewer makes NewForm point to the new one.
        TNewForm* before = f.form().NewForm;
        f.runCommand(command);
        TNewForm* viewer = f.form().NewForm;
        QVERIFY(viewer != before);
        QVERIFY(viewer->isVisible());
        QCOMPARE(viewer->parentWidget(), static_cast<QWidget*>(&f.form()));
        QCOMPARE(viewer->NewEdit->text(), shown);
        // The text goes to the viewer only; nothing may reach the form's output as well.
        QCOMPARE(f.output(), QString());
    }

    void viewTextResultShowsViewText()
    {
        MainFormFixture f;
        f.form().Core.ViewText = QStringLiteral("#define_a_\r\nblock");
        // Calls the opener directly with a result name, so ViewText has to be filled beforehand,
        // as no command runs to do it.
        f.form().openViewerFor(QStringLiteral("VIEW_INC_NEW_FORM"));
        QCOMPARE(f.form().NewForm->NewEdit->text(), QStringLiteral("#define_a_\r\nblock"));
        QVERIFY(f.form().NewForm->isVisible());
    }

    void otherResultsOpenNothing_data()
    {
        QTest::addColumn<QString>("result");
        // Near misses of the names that do open a viewer. The last one has a trailing space, so
        // the match has to be exact.
        for (const char* r : {"Empty", "SCANM_THIS_FORM", "SCANCLP_THIS_FORM", "SCANMEMO_THIS_FORM",
                              "VIEW_INC_THIS_FORM", "command_list", "SCANM_NEW_FORM "})
            QTest::newRow(r) << QString::fromLatin1(r);
    }
    void otherResultsOpenNothing()
    {
        QFETCH(QString, result);
        MainFormFixture f;
        TNewForm* before = f.form().NewForm;
        f.form().openViewerFor(result);
        QCOMPARE(f.form().NewForm, before);
        // The pointer check alone would miss a viewer that was created but not put in NewForm; the
        // count of 1 is the hidden viewer from the start.
        QCOMPARE(f.form().findChildren<TNewForm*>().size(), 1);
    }

    void viewerOpensAtStoredGeometry()
    {
        MainFormFixture f;
        setStoredBounds(f.form(), QRect(40, 50, 320, 240));
        f.runCommand(QStringLiteral("scan=memo>new>>"));
        QCOMPARE(f.form().NewForm->frameGeometry(), QRect(40, 50, 320, 240));
    }

    void secondViewerOpensOverTheFirst()
    {
        MainFormFixture f;
        setStoredBounds(f.form(), QRect(40, 50, 320, 240));
        f.runCommand(QStringLiteral("scan=memo>new>>"));
        TNewForm* first = f.form().NewForm;
        f.runCommand(QStringLiteral("scan=clp>new>>"));
        TNewForm* second = f.form().NewForm;
        QVERIFY(second != first);
        QVERIFY(first->isVisible() && second->isVisible());
        // The stored bounds are used as they are, with no cascading offset for a second viewer.
        QCOMPARE(second->frameGeometry(), first->frameGeometry());
    }

    void closingStoresTheCurrentViewersGeometry()
    {
        MainFormFixture f;
        setStoredBounds(f.form(), QRect(40, 50, 320, 240));
        f.runCommand(QStringLiteral("scan=memo>new>>"));
        TNewForm* first = f.form().NewForm;
        // Moves the first viewer away so the two differ and the stored bounds show whose were
        // taken. Moving alone stores nothing: the second viewer still opens at (40, 50).
        first->setGeometry(QRect(10, 20, 200, 150));
        f.runCommand(QStringLiteral("scan=memo>new>>"));
        TNewForm* second = f.form().NewForm;
        QCOMPARE(second->frameGeometry(), QRect(40, 50, 320, 240));
        second->setGeometry(QRect(300, 310, 260, 180));
        // Read back rather than assumed, since setGeometry places the client area while the stored
        // bounds include the window frame.
        const QRect secondBounds = second->frameGeometry();
        QVERIFY(secondBounds != first->frameGeometry());

        // The first viewer is closed while NewForm points to the second, so the bounds stored are
        // the second's, not those of the window being closed.
        first->close();
        QVERIFY(!first->isVisible());
        QCOMPARE(first->NewEdit->text(), QString()); // a closed viewer is never shown again
        QCOMPARE(storedBounds(f.form()), secondBounds);

        // move() places the frame's corner, so the frame ends at (70, 80) with its size unchanged.
        second->move(70, 80);
        second->close();
        const QRect closedAt(70, 80, secondBounds.width(), secondBounds.height());
        QCOMPARE(storedBounds(f.form()), closedAt);
        // The next viewer opens where the last one was closed.
        f.runCommand(QStringLiteral("scan=memo>new>>"));
        QCOMPARE(f.form().NewForm->frameGeometry(), closedAt);
    }

    void viewerRefusesChanges()
    {
        MainFormFixture f;
        f.form().Core.MemorySlots[1] = QStringLiteral("read me");
        f.runCommand(QStringLiteral("scan=1>new>>"));
        RichEdit& edit = *f.form().NewForm->NewEdit;
        QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
        // Caret 4 lies between "read" and " me", so Backspace and Delete each have a character
        // they could remove.
        edit.setCaret(4);
        QTest::keyClicks(&edit, QStringLiteral("typed"));
        QTest::keyClick(&edit, Qt::Key_Return);
        QTest::keyClick(&edit, Qt::Key_Backspace);
        QTest::keyClick(&edit, Qt::Key_Delete);
        QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
        // Selects everything so that the cut has something to take; the copy at the end relies on
        // the same selection.
        QTest::keyClick(&edit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(&edit, Qt::Key_X, Qt::ControlModifier);
        QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(edit.text(), QStringLiteral("read me"));
        // Copying out of it still works.
        QTest::keyClick(&edit, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("read me"));
    }

    // No scroll bars and no menu of its own; the wheel and the keyboard still scroll.
    void viewerHasNoScrollBarsNorMenu()
    {
        MainFormFixture f;
        QStringList lines;
        // Enough lines to overflow the viewer, otherwise there would be nothing to scroll.
        for (int i = 0; i < 300; ++i)
            lines << QStringLiteral("line %1").arg(i);
        f.form().Core.MemorySlots[0] = lines.join(u'\n');
        f.runCommand(QStringLiteral("scan=0>new>>"));
        RichEdit& edit = *f.form().NewForm->NewEdit;
        QVERIFY(QTest::qWaitForWindowExposed(f.form().NewForm));
        QVERIFY(!edit.verticalScrollBar()->isVisible());
        QVERIFY(!edit.horizontalScrollBar()->isVisible());

        const QPoint inside = edit.viewport()->rect().center();
        // An angle delta of -360 is three standard wheel notches of 120, downwards.
        QWheelEvent wheel(inside, edit.viewport()->mapToGlobal(inside), {}, {0, -360},
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(edit.viewport(), &wheel);
        // A hidden scroll bar still tracks the position, so its value serves as the measure of
        // scrolling.
        const int wheeled = edit.verticalScrollBar()->value();
        QVERIFY(wheeled > 0);
        QTest::keyClick(&edit, Qt::Key_End, Qt::ControlModifier);
        QVERIFY(edit.verticalScrollBar()->value() > wheeled);

        QContextMenuEvent menu(QContextMenuEvent::Mouse, inside, edit.viewport()->mapToGlobal(inside));
        QApplication::sendEvent(edit.viewport(), &menu);
        // Events sent with sendEvent are handled before it returns, so a menu popped up by the
        // handler would be active here.
        QCOMPARE(QApplication::activePopupWidget(), nullptr);
    }

    void longLineWrapsAtTheViewersWidth()
    {
        MainFormFixture f;
        QStringList words;
        for (int i = 0; i < 200; ++i)
            words << QStringLiteral("word");
        f.form().Core.MemorySlots[0] = words.join(u' ');
        f.runCommand(QStringLiteral("scan=0>new>>"));
        RichEdit& edit = *f.form().NewForm->NewEdit;
        // The 200 words hold no line break, so they form one logical line; lineCount counts the
        // rows after wrapping.
        QCOMPARE(edit.logicalLineCount(), 1);
        QVERIFY(edit.lineCount() > 1);
        const int narrow = edit.lineCount();
        f.form().NewForm->resize(f.form().NewForm->width() * 2, f.form().NewForm->height());
        // Doubling the width must wrap the text again into fewer rows, so the wrap follows the
        // window and not a fixed column.
        QVERIFY(edit.lineCount() < narrow);
    }

    void missingCommandListShowsTheErrorAndAnEmptyViewer()
    {
        // Declared before the fixture, so the form is created inside the empty folder and
        // destroyed before the old folder is restored.
        CurrentFolder here;
        MainFormFixture f;
        f.runCommand(QStringLiteral("command_list>>"));
        // Comparing the whole list also proves that the error is shown once only.
        QCOMPARE(f.dialogs().errors(),
                 QStringList{QStringLiteral("ファイル comlist.sys は開けません")});
        TNewForm* viewer = f.form().NewForm;
        QVERIFY(viewer->isVisible());
        QCOMPARE(viewer->NewEdit->text(), QString());
        // The hidden viewer from the start plus the empty one just opened.
        QCOMPARE(f.form().findChildren<TNewForm*>().size(), 2);
    }

    void commandListLookup_data()
    {
        QTest::addColumn<bool>("inCurrentFolder");
        QTest::addColumn<bool>("inProgramFolder");
        QTest::addColumn<QString>("shown");
        // Both files exist here with different texts, so the text shown tells which one was read.
        QTest::newRow("current folder first") << true << true << "現在のフォルダ\r\n";
        QTest::newRow("only the current folder") << true << false << "現在のフォルダ\r\n";
        QTest::newRow("program folder next") << false << true << "プログラムのフォルダ\r\n";
    }
    void commandListLookup()
    {
        QFETCH(bool, inCurrentFolder);
        QFETCH(bool, inProgramFolder);
        QFETCH(QString, shown);
        CurrentFolder here;
        MainFormFixture f;
        // The files are written after the form exists, so the lookup has to happen when the
        // command runs. They hold CP932 bytes, so the comparison covers decoding too.
        if (inCurrentFolder)
            writeFileBytes(here.file(QStringLiteral("comlist.sys")),
                           Cp932::encode(u"現在のフォルダ\r\n").bytes);
        if (inProgramFolder)
            writeFileBytes(f.folder() + QStringLiteral("comlist.sys"),
                           Cp932::encode(u"プログラムのフォルダ\r\n").bytes);
        f.runCommand(QStringLiteral("command_list>>"));
        QVERIFY(f.dialogs().errors().isEmpty());
        QCOMPARE(f.form().NewForm->NewEdit->text(), shown);
        QVERIFY(f.form().NewForm->isVisible());
        QCOMPARE(f.output(), QString());
    }

    void richCommandListIsShownFormatted()
    {
        CurrentFolder here;
        MainFormFixture f;
        writeFileBytes(here.file(QStringLiteral("comlist.sys")),
                       QByteArrayLiteral("{\\rtf1\\ansi{\\b bold} plain\\par}"));
        f.runCommand(QStringLiteral("command_list>>"));
        QVERIFY(f.dialogs().errors().isEmpty());
        RichEdit& edit = *f.form().NewForm->NewEdit;
        // Trimmed because \par ends the paragraph and may leave a line end after the text.
        QCOMPARE(edit.text().trimmed(), QStringLiteral("bold plain"));
        QTextCursor c(edit.document());
        // charFormat() describes the character before the cursor: position 1 gives the "b" of
        // "bold", position 7 the "l" of "plain".
        c.setPosition(1);
        QCOMPARE(c.charFormat().fontWeight(), int(QFont::Bold));
        c.setPosition(7);
        QCOMPARE(c.charFormat().fontWeight(), int(QFont::Normal));
    }

    // The file the build places beside the program.
    void shippedCommandList()
    {
        const QByteArray bytes = readFileBytes(QStringLiteral(KORVAN_BUILD_DIR "/comlist.sys"));
        // Empty data would pass the line-ending check below as 0 equals 0.
        QVERIFY(!bytes.isEmpty());
        const Cp932::Decoded decoded = Cp932::decode(bytes);
        QCOMPARE(decoded.invalidBytes, 0);
        // CR LF throughout, and the same text as its source.
        QCOMPARE(bytes.count("\r\n"), bytes.count('\n'));
        QString source = QString::fromUtf8(
            readFileBytes(QStringLiteral(KORVAN_SOURCE_DIR "/scripts/comlist.txt")));
        // The source has to use bare LF: a CR LF in it would become CR CR LF here and the
        // comparison would fail.
        source.replace(u'\n', QStringLiteral("\r\n"));
        QCOMPARE(decoded.text, source);
        // Commands with a value are written like "scan=3>new>>" and those without like
        // "command_list>>", so either ending counts.
        for (const QString& keyword : kKeywords)
            QVERIFY2(decoded.text.contains(keyword + u'=') || decoded.text.contains(keyword + ">>"),
                     qPrintable(keyword));
    }
};

// Supplies main() and the application object that the widgets and the clipboard need.
QTEST_MAIN(ViewerTest)
#include "tst_viewer.moc"
