/*
 * Drives the main window through scripted dialogs and compares the outcome with tables of expected
 * results. A test calls prepare() before it touches the window, because the other helpers work on
 * the fixture that prepare() puts in m_f. Answers are queued with script() before the click or
 * trigger that needs them, and the checks on questions, files, editor, FileName and title follow
 * it. The tables for New, Exit and Save As share commonColumns() and name file contents by short
 * codes, which checkFiles() resolves through expected(). cleanup() drops the fixture after each
 * row, so no state passes from one row to the next.
 */
#include "MainFormFixture.h"

#include <QAction>
#include <QFile>
#include <QTextCursor>
#include <QToolButton>

// New, open, save, save as and exit as the user drives them: the questions asked, in order and
// word for word, and what ends up on disk, in the editor, in FileName and in the title.
class TestFileHandlers : public QObject
{
    Q_OBJECT

    const QString kText = u"本文\r\nabc"_qs;
    // kText in CP932: 96 7B is 本 and 95 B6 is 文, while the line break and the ASCII letters keep
    // their values. The two constants must change together, since a saved document is compared
    // with these bytes.
    const QByteArray kBytes = QByteArray("\x96\x7B\x95\xB6\r\nabc");
    // This and kExisting differ from each other and from kBytes, so a comparison tells an
    // untouched file from one that was overwritten, and shows which document it got.
    const QByteArray kOldDoc = "old document";
    const QByteArray kExisting = "existing file";

    // Null until prepare() fills it and again after cleanup(), so f() and at() may be used only
    // between the two.
    std::unique_ptr<MainFormFixture> m_f;

    MainFormFixture& f() { return *m_f; }
    // Adds no separator, so folder() has to end with one. The name may hold a subfolder, as
    // "gone/x.txt" does.
    QString at(const QString& name) const { return m_f->folder() + name; }

    // A shown window holding kText, modified or not, named doc.txt or untitled; doc.txt and
    // existing.txt exist on disk.
    void prepare(bool named, bool modified)
    {
        m_f = std::make_unique<MainFormFixture>();
        // Needed by the tests that read isVisible(): a window never shown would count as closed
        // whatever the handler did.
        f().form().show();
        writeFileBytes(at(u"doc.txt"_qs), kOldDoc);
        writeFileBytes(at(u"existing.txt"_qs), kExisting);
        f().text().setText(kText);
        // Comes after setText(), so the flag has the value the row asks for whatever setting the
        // text does to it.
        f().text().setModified(modified);
        // Sets the name directly and leaves the title alone. A named document therefore still has
        // "Undef" in its title until a handler or setTitle() updates it, and several expected
        // titles below rely on that.
        if (named)
            f().form().Core.FileName = at(u"doc.txt"_qs);
    }

    // Y, N, C answer a question; "-" cancels a file dialog; anything else is a file name there.
    void script(const QStringList& answers)
    {
        // The answers are queued in the order the questions will come. The four codes are taken,
        // so a file with such a name cannot be chosen here; an empty list queues nothing.
        for (const QString& a : answers) {
            if (a == u"Y")
                f().dialogs().answer(Dialogs::Answer::Yes);
            else if (a == u"N")
                f().dialogs().answer(Dialogs::Answer::No);
            else if (a == u"C")
                f().dialogs().answer(Dialogs::Answer::Cancel);
            else if (a == u"-")
                f().dialogs().answerCancel();
            else
                f().dialogs().answerFile(at(a));
        }
    }

    // What was asked, as short codes; a question with other words or buttons shows in full.
    QStringList asked() const
    {
        QStringList result;
        // Covers the requests since prepare(), not just those of the last action, so a test with
        // two actions sees both.
        for (const ScriptedDialogs::Request& r : m_f->dialogs().requests()) {
            // Part of the check: the same "modified" text gives "modified+cancel" for New and
            // "modified" for Exit. An overwrite or quit question that offered Cancel would match
            // no code and show in full with [YNC].
            const bool cancel = r.buttons == Dialogs::Buttons::YesNoCancel;
            if (r.kind != u"confirm")
                result << r.kind;
            else if (r.text == u"テキストが変更されています。保存しますか?")
                result << (cancel ? u"modified+cancel"_qs : u"modified"_qs);
            else if (r.text == u"既に同名のファイルが存在します。\n上書きしますか?" && !cancel)
                result << u"overwrite"_qs;
            else if (r.text == u"終了します。" && !cancel)
                result << u"quit"_qs;
            else
                result << r.text + (cancel ? u" [YNC]"_qs : u" [YN]"_qs);
        }
        return result;
    }

    // "D" the document's bytes, "old" what the file held before, "-" no file.
    QByteArray expected(const QString& code, const QByteArray& old) const
    {
        if (code == u"D")
            return kBytes;
        if (code == u"old")
            return old;
        // Reached by "-". A null QByteArray equals an empty one, so this alone does not tell a
        // missing file from an empty file; checkFiles() asks QFile::exists() for new.txt as well.
        return QByteArray();
    }
    void checkFiles(const QString& doc, const QString& existing, const QString& fresh)
    {
        // A failed QCOMPARE marks the test as failed but returns only from this helper, so the
        // calling test runs on to its next check.
        QCOMPARE(readFileBytes(at(u"doc.txt"_qs)), expected(doc, kOldDoc));
        QCOMPARE(readFileBytes(at(u"existing.txt"_qs)), expected(existing, kExisting));
        QCOMPARE(QFile::exists(at(u"new.txt"_qs)), fresh != u"-");
        QCOMPARE(readFileBytes(at(u"new.txt"_qs)), expected(fresh, {}));
    }
    // The format the editor shows for the character at an editor position.
    QTextCharFormat formatAt(qsizetype position)
    {
        QTextCursor cursor(f().text().document());
        // charFormat() gives the format of the character before the cursor, hence the + 1. The
        // position is converted first because the editor counts a break as CR and LF: in
        // "日本\r\nplain" the p is at 4.
        cursor.setPosition(f().text().toDocumentPosition(position) + 1);
        return cursor.charFormat();
    }
    // FileName holds a full path for a named document but the bare word "Undef" for an untitled
    // one, so only real names get the folder in front.
    QString nameOrUndef(const QString& name) const { return name == u"Undef" ? name : at(name); }

    // Rows must stream their values in exactly this order and with these types. The first two go
    // to prepare(), "answers" to script(), and doc, existing and fresh are codes for checkFiles().
    // A test's own column is added after the call and so comes last in each row.
    void commonColumns()
    {
        QTest::addColumn<bool>("named");
        QTest::addColumn<bool>("modified");
        QTest::addColumn<QStringList>("answers");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<QString>("doc");
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("fresh");
        QTest::addColumn<QString>("fileName");
        // True expects kText still in the editor, false expects it empty.
        QTest::addColumn<bool>("textKept");
        QTest::addColumn<bool>("modifiedAfter");
    }

private Q_SLOTS:
    // The window goes with its test, so the fixture checks the questions asked there.
    void cleanup() { m_f.reset(); }

    void newDocument_data()
    {
        commonColumns();
        QTest::addColumn<QString>("title");
        using L = QStringList;
        // clang-format off
        QTest::newRow("untitled, unmodified text stays") << false << false << L{} << L{}
            << "old" << "old" << "-" << "Undef" << true << false << "Undef";
        // The text is written to new.txt and then cleared, so FileName ends as "Undef" and not as
        // the name just chosen.
        QTest::newRow("untitled, Yes, new name") << false << true << L{"Y", "new.txt"}
            << L{"modified+cancel", "save"} << "old" << "old" << "D" << "Undef" << false << false << "Undef";
        QTest::newRow("untitled, Yes, existing, overwrite") << false << true << L{"Y", "existing.txt", "Y"}
            << L{"modified+cancel", "save", "overwrite"} << "old" << "D" << "-" << "Undef" << false << false << "Undef";
        // Declining the overwrite calls off the whole command: the save dialog does not come back,
        // and text and modified flag stay.
        QTest::newRow("untitled, Yes, existing, keep it") << false << true << L{"Y", "existing.txt", "N"}
            << L{"modified+cancel", "save", "overwrite"} << "old" << "old" << "-" << "Undef" << true << true << "Undef";
        QTest::newRow("untitled, Yes, dialog cancelled") << false << true << L{"Y", "-"}
            << L{"modified+cancel", "save"} << "old" << "old" << "-" << "Undef" << true << true << "Undef";
        QTest::newRow("untitled, No") << false << true << L{"N"}
            << L{"modified+cancel"} << "old" << "old" << "-" << "Undef" << false << false << "Undef";
        QTest::newRow("untitled, Cancel") << false << true << L{"C"}
            << L{"modified+cancel"} << "old" << "old" << "-" << "Undef" << true << true << "Undef";
        // Differs from the first row only in having a name, and that is enough for the text to be
        // cleared: unmodified text stays only while it is untitled.
        QTest::newRow("named, unmodified") << true << false << L{} << L{}
            << "old" << "old" << "-" << "Undef" << false << false << "Undef";
        QTest::newRow("named, Yes writes without overwrite question") << true << true << L{"Y"}
            << L{"modified+cancel"} << "D" << "old" << "-" << "Undef" << false << false << "Undef";
        QTest::newRow("named, No") << true << true << L{"N"}
            << L{"modified+cancel"} << "old" << "old" << "-" << "Undef" << false << false << "Undef";
        // The title starts as "Undef" because prepare() does not set it, so "doc.txt" here shows
        // that New updated it although the user cancelled.
        QTest::newRow("named, Cancel still sets the title") << true << true << L{"C"}
            << L{"modified+cancel"} << "old" << "old" << "-" << "doc.txt" << true << true << "doc.txt";
        // clang-format on
    }
    void newDocument()
    {
        QFETCH(bool, named);
        QFETCH(bool, modified);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, questions);
        QFETCH(QString, doc);
        QFETCH(QString, existing);
        QFETCH(QString, fresh);
        QFETCH(QString, fileName);
        QFETCH(bool, textKept);
        QFETCH(bool, modifiedAfter);
        QFETCH(QString, title);
        prepare(named, modified);
        // Must come before the click: click() returns only when the handler is done, and the
        // dialogs ask for their answers during it.
        script(answers);
        f().form().NewButton->click();
        QCOMPARE(asked(), questions);
        QVERIFY(!f().dialogs().overrun());
        QCOMPARE(f().dialogs().errors(), QStringList());
        checkFiles(doc, existing, fresh);
        QCOMPARE(f().form().Core.FileName, nameOrUndef(fileName));
        QCOMPARE(f().document(), textKept ? kText : QString());
        QCOMPARE(f().text().isModified(), modifiedAfter);
        QCOMPARE(f().form().windowTitle(), u"Korvan - "_qs + title);
    }

    void exitMenu_data()
    {
        commonColumns();
        QTest::addColumn<bool>("closed");
        using L = QStringList;
        // clang-format off
        QTest::newRow("unmodified, stay") << true << false << L{"N"} << L{"quit"}
            << "old" << "old" << "-" << "doc.txt" << true << false << false;
        // The form still exists after it closes, as the fixture owns it, so the name, text and
        // flag can be compared for closed rows too.
        QTest::newRow("unmodified, quit") << false << false << L{"Y"} << L{"quit"}
            << "old" << "old" << "-" << "Undef" << true << false << true;
        // Unlike New, the save made on the way out keeps its result: FileName becomes new.txt and
        // the text stays, now unmodified.
        QTest::newRow("untitled, Yes, new name, stay") << false << true << L{"Y", "new.txt", "N"}
            << L{"modified", "save", "quit"} << "old" << "old" << "D" << "new.txt" << true << false << false;
        QTest::newRow("untitled, Yes, existing, overwrite, quit") << false << true << L{"Y", "existing.txt", "Y", "Y"}
            << L{"modified", "save", "overwrite", "quit"} << "old" << "D" << "-" << "existing.txt" << true << false << true;
        // A save that is declined or cancelled ends the exit at once: "quit" is not asked and the
        // window stays open.
        QTest::newRow("untitled, Yes, existing, keep it") << false << true << L{"Y", "existing.txt", "N"}
            << L{"modified", "save", "overwrite"} << "old" << "old" << "-" << "Undef" << true << true << false;
        QTest::newRow("untitled, Yes, dialog cancelled") << false << true << L{"Y", "-"}
            << L{"modified", "save"} << "old" << "old" << "-" << "Undef" << true << true << false;
        QTest::newRow("named, Yes, stay") << true << true << L{"Y", "N"}
            << L{"modified", "quit"} << "D" << "old" << "-" << "doc.txt" << true << false << false;
        // No goes on to the quit question instead of stopping, as this question has no Cancel. The
        // modified flag remains set because nothing was written.
        QTest::newRow("named, No, quit loses the changes") << true << true << L{"N", "Y"}
            << L{"modified", "quit"} << "old" << "old" << "-" << "doc.txt" << true << true << true;
        // clang-format on
    }
    void exitMenu()
    {
        QFETCH(bool, named);
        QFETCH(bool, modified);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, questions);
        QFETCH(QString, doc);
        QFETCH(QString, existing);
        QFETCH(QString, fresh);
        QFETCH(QString, fileName);
        QFETCH(bool, textKept);
        QFETCH(bool, modifiedAfter);
        QFETCH(bool, closed);
        prepare(named, modified);
        // Taken before the action and compared at the end: Exit leaves the title alone even in
        // rows where its save changes FileName.
        const QString title = f().form().windowTitle();
        script(answers);
        f().form().Exit->trigger();
        QCOMPARE(asked(), questions);
        QVERIFY(!f().dialogs().overrun());
        QCOMPARE(f().dialogs().errors(), QStringList());
        checkFiles(doc, existing, fresh);
        QCOMPARE(f().form().Core.FileName, nameOrUndef(fileName));
        QCOMPARE(f().document(), textKept ? kText : QString());
        QCOMPARE(f().text().isModified(), modifiedAfter);
        QCOMPARE(f().form().isVisible(), !closed);
        QCOMPARE(f().form().windowTitle(), title);
    }

    void saveAs_data()
    {
        commonColumns();
        // "Undef" is expected wherever no new name was taken, even with FileName at doc.txt,
        // because prepare() left the title untouched and the handler does too.
        QTest::addColumn<QString>("title");
        using L = QStringList;
        // clang-format off
        QTest::newRow("dialog cancelled") << true << true << L{"-"} << L{"save"}
            << "old" << "old" << "-" << "doc.txt" << true << true << "Undef";
        // Only the new file gets the text. doc.txt keeps its old bytes although the document came
        // in modified under that name.
        QTest::newRow("new name on a named document") << true << true << L{"new.txt"} << L{"save"}
            << "old" << "old" << "D" << "new.txt" << true << false << "new.txt";
        QTest::newRow("existing, overwrite") << false << false << L{"existing.txt", "Y"}
            << L{"save", "overwrite"} << "old" << "D" << "-" << "existing.txt" << true << false << "existing.txt";
        QTest::newRow("existing, keep it") << true << true << L{"existing.txt", "N"}
            << L{"save", "overwrite"} << "old" << "old" << "-" << "doc.txt" << true << true << "Undef";
        QTest::newRow("save on an untitled document asks for a name") << false << true << L{"new.txt"}
            << L{"save"} << "old" << "old" << "D" << "new.txt" << true << false << "new.txt";
        // Unmodified, yet the file is written: doc.txt held other bytes than the editor, so "D"
        // can only come from a real write.
        QTest::newRow("save on a named document asks nothing") << true << false << L{}
            << L{} << "D" << "old" << "-" << "doc.txt" << true << false << "Undef";
        // clang-format on
    }
    void saveAs()
    {
        QFETCH(bool, named);
        QFETCH(bool, modified);
        QFETCH(QStringList, answers);
        QFETCH(QStringList, questions);
        QFETCH(QString, doc);
        QFETCH(QString, existing);
        QFETCH(QString, fresh);
        QFETCH(QString, fileName);
        QFETCH(bool, textKept);
        QFETCH(bool, modifiedAfter);
        QFETCH(QString, title);
        prepare(named, modified);
        script(answers);
        // The row's name selects the control: tags that begin with "save on" press Save, the
        // others trigger Save As. Renaming a row can therefore change what it tests.
        if (QByteArray(QTest::currentDataTag()).startsWith("save on"))
            f().form().SaveButton->click();
        else
            f().form().SaveAs->trigger();
        QCOMPARE(asked(), questions);
        QVERIFY(!f().dialogs().overrun());
        QCOMPARE(f().dialogs().errors(), QStringList());
        checkFiles(doc, existing, fresh);
        QCOMPARE(f().form().Core.FileName, nameOrUndef(fileName));
        QCOMPARE(f().document(), textKept ? kText : QString());
        QCOMPARE(f().text().isModified(), modifiedAfter);
        QCOMPARE(f().form().windowTitle(), u"Korvan - "_qs + title);
    }

    // The save dialog starts at "undef.txt" with three filters, then at the last name chosen,
    // also when the overwrite was declined; a declined file is never touched by a later save.
    void saveDialogRemembersName()
    {
        prepare(true, true);
        script({u"existing.txt"_qs, u"N"_qs});
        f().form().SaveAs->trigger();
        // Has to write doc.txt without a dialog, because the declined overwrite left FileName as
        // it was. That is why only three requests are counted: save, overwrite, save.
        f().form().Save->trigger();
        script({u"-"_qs});
        f().form().SaveAs->trigger();
        const auto& requests = f().dialogs().requests();
        QCOMPARE(requests.size(), 3);
        QCOMPARE(requests[0].file.fileName, u"undef.txt"_qs);
        QCOMPARE(requests[0].file.filters.size(), 3);
        QVERIFY(requests[0].file.filters[0].startsWith(u"txt "));
        QVERIFY(requests[0].file.filters[1].startsWith(u"txt/html "));
        QVERIFY(requests[0].file.filters[2].startsWith(u"all "));
        // The remembered name is a full path, whereas the first proposal was a bare file name.
        QCOMPARE(requests[2].file.fileName, at(u"existing.txt"_qs));
        // The "D" for doc.txt comes from the plain Save between the two dialogs.
        checkFiles(u"D"_qs, u"old"_qs, u"-"_qs);
    }

    void open_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("toldInvalid");
        // 93 FA 96 7B is 日本 in CP932, and the CR CR LF after it is read as a single break.
        QTest::newRow("Japanese, old breaks")
            << QByteArray("\x93\xFA\x96\x7B\r\r\nx") << u"日本\r\nx"_qs << false;
        // FF is no CP932 character, and 82 is a lead byte whose next byte, CR, cannot complete it.
        // Each is kept as a private-use character, U+F700 plus the byte, which gives U+F7FF and
        // U+F782.
        QTest::newRow("bytes that are not CP932")
            << QByteArray("a\xFF\x82\r\nb") << u"a\uF7FF\uF782\r\nb"_qs << true;
    }
    void open()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(bool, toldInvalid);
        // Modified on purpose: the expected list holds only the open dialog, plus the message for
        // invalid bytes, so Open replaces changed text without asking to save it.
        prepare(true, true);
        writeFileBytes(at(u"in.txt"_qs), bytes);
        script({u"in.txt"_qs});
        f().form().LoadButton->click();
        const QStringList expectedAsked =
            toldInvalid ? QStringList{u"open"_qs, u"message"_qs} : QStringList{u"open"_qs};
        QCOMPARE(asked(), expectedAsked);
        // The count is that of the undecodable bytes, FF and 82 in the second row.
        if (toldInvalid)
            QVERIFY(f().dialogs().messages().constFirst().contains(u"2 個"_qs));
        QCOMPARE(f().document(), text);
        QCOMPARE(f().form().Core.FileName, at(u"in.txt"_qs));
        QCOMPARE(f().form().windowTitle(), u"Korvan - in.txt"_qs);
        QVERIFY(!f().text().isModified());
        f().form().SaveButton->click();
        // Saving returns the undecodable bytes as they were, since U+F7FF goes back to FF. Only
        // the doubled CR is not restored: 0D 0D 0A comes back as 0D 0A.
        QCOMPARE(readFileBytes(at(u"in.txt"_qs)), QByteArray(bytes).replace("\r\r\n", "\r\n"));
        checkFiles(u"old"_qs, u"old"_qs, u"-"_qs);
    }

    // An RTF file opens formatted and is saved as its plain text; a plain file opened after
    // it takes none of its formats.
    void rtfOpensFormattedSavesPlain()
    {
        prepare(true, false);
        writeFileBytes(at(u"in.rtf"_qs),
                       "{\\rtf1\\ansi\\ansicpg932{\\fonttbl{\\f0\\fcharset128 Gothic;}}"
                       "{\\colortbl ;\\red255\\green0\\blue0;}"
                       "\\f0\\b\\cf1\\fs40 \\'93\\'fa\\u26412?\\b0\\cf0\\fs24\\par plain}");
        writeFileBytes(at(u"plain.txt"_qs), "abc");
        script({u"in.rtf"_qs});
        f().form().LoadButton->click();
        QCOMPARE(f().document(), u"日本\r\nplain"_qs);
        QCOMPARE(f().form().windowTitle(), u"Korvan - in.rtf"_qs);
        QCOMPARE(formatAt(0).fontWeight(), int(QFont::Bold));
        QCOMPARE(formatAt(0).foreground().color(), QColor(Qt::red));
        QCOMPARE(formatAt(0).fontPointSize(), 20.0);
        QVERIFY(formatAt(4).fontWeight() != QFont::Bold);
        f().form().SaveButton->click();
        QCOMPARE(readFileBytes(at(u"in.rtf"_qs)), QByteArray("\x93\xFA\x96\x7B\r\nplain"));

        // A load that inserted its text with the format at the caret would carry bold and red into
        // the plain file, and the checks below would catch it.
        f().text().setCaret(1); // typing here would be bold red
        script({u"plain.txt"_qs});
        f().form().LoadButton->click();
        QCOMPARE(f().document(), u"abc"_qs);
        QVERIFY(formatAt(0).fontWeight() != QFont::Bold);
        // Asks whether a colour is set at all; comparing with black would also accept a colour
        // left behind explicitly.
        QVERIFY(!formatAt(0).hasProperty(QTextFormat::ForegroundBrush));
        QCOMPARE(f().dialogs().errors(), QStringList());
    }

    // A failed open keeps everything, the document's name included.
    void openFailureKeepsDocument()
    {
        prepare(true, true);
        script({u"missing.txt"_qs});
        // Brings the title in line with doc.txt, which prepare() does not do, so that the later
        // comparison shows it was kept.
        f().form().setTitle();
        f().form().LoadButton->click();
        QCOMPARE(f().dialogs().errors(),
                 QStringList{u"ファイル "_qs + at(u"missing.txt"_qs) + u" は開けません"_qs});
        QCOMPARE(f().form().Core.FileName, at(u"doc.txt"_qs));
        QCOMPARE(f().form().windowTitle(), u"Korvan - doc.txt"_qs);
        QCOMPARE(f().document(), kText);
        QVERIFY(f().text().isModified());
        // A cancelled dialog is tried on the same window as well, after the failed open.
        script({u"-"_qs});
        f().form().LoadButton->click();
        QCOMPARE(f().document(), kText);
    }

    // A failed write is reported, never taken for success: name, text and modified flag stay.
    void writeFailure_data()
    {
        QTest::addColumn<bool>("named");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("answers");
        QTest::newRow("save") << true << "save" << QStringList{};
        // The folder "gone" is never created, so opening a file in it for writing fails. No
        // overwrite answer is needed, as the file cannot exist.
        QTest::newRow("save as") << true << "saveAs" << QStringList{"gone/x.txt"};
        QTest::newRow("new, untitled") << false << "new" << QStringList{"Y", "gone/x.txt"};
        QTest::newRow("new, named") << true << "new" << QStringList{"Y"};
        QTest::newRow("exit, untitled") << false << "exit" << QStringList{"Y", "gone/x.txt"};
        QTest::newRow("exit, named") << true << "exit" << QStringList{"Y"};
    }
    void writeFailure()
    {
        QFETCH(bool, named);
        QFETCH(QString, action);
        QFETCH(QStringList, answers);
        prepare(named, true);
        // The named document's folder disappears under it.
        if (named)
            f().form().Core.FileName = at(u"gone/doc.txt"_qs);
        // Read after the name was moved to "gone", so it is the value that must survive the
        // failure, or "Undef" for an untitled document.
        const QString fileName = f().form().Core.FileName;
        f().form().setTitle();
        const QString title = f().form().windowTitle();
        script(answers);
        if (action == u"save")
            f().form().SaveButton->click();
        else if (action == u"saveAs")
            f().form().SaveAs->trigger();
        else if (action == u"new")
            f().form().NewButton->click();
        else
            f().form().Exit->trigger();
        // The error must name the file that was tried. A named document fails on its own path,
        // gone/doc.txt, except with Save As, which like the untitled rows fails on the chosen
        // gone/x.txt.
        const QString target = named && action != u"saveAs" ? fileName : at(u"gone/x.txt"_qs);
        QCOMPARE(f().dialogs().errors(), QStringList{target + u" に書き込めません"_qs});
        // Exit must stop at the failed write; going on to the quit question could lose the text.
        QVERIFY(!asked().contains(u"quit"_qs));
        QVERIFY(f().form().isVisible());
        QCOMPARE(f().form().Core.FileName, fileName);
        QCOMPARE(f().form().windowTitle(), title);
        QCOMPARE(f().document(), kText);
        QVERIFY(f().text().isModified());
    }

    // A character Shift_JIS lacks stops the save: the box names it and its line, the caret
    // goes to it, and the old file stays as it was.
    void unencodableCharacter()
    {
        prepare(true, true);
        f().text().setText(u"一行目\r\n二😀"_qs);
        f().text().setModified(true);
        // Starts the caret away from the character, so the position checked below can only come
        // from the handler.
        f().text().setCaret(0);
        f().form().SaveButton->click();
        const QStringList errors = f().dialogs().errors();
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors[0].contains(u"2 行目の文字「😀」(U+1F600)"_qs), qPrintable(errors[0]));
        // Counted in UTF-16 units with the break as two: 一行目 takes 0 to 2, CR and LF 3 and 4, 二 is
        // 5, so the emoji's surrogate pair starts at 6.
        QCOMPARE(f().text().selStart(), qsizetype(6));
        QVERIFY(f().text().isModified());
        checkFiles(u"old"_qs, u"old"_qs, u"-"_qs);
    }

    // The close box goes straight to the quit question; the document is never saved there.
    void closeBox_data()
    {
        QTest::addColumn<bool>("quit");
        QTest::newRow("No keeps running") << false;
        QTest::newRow("Yes ends without saving") << true;
    }
    void closeBox()
    {
        QFETCH(bool, quit);
        prepare(true, true);
        script({quit ? u"Y"_qs : u"N"_qs});
        // close() returns whether the window accepted it, so No must give false and Yes true.
        QCOMPARE(f().form().close(), quit);
        QCOMPARE(asked(), QStringList{u"quit"_qs});
        QCOMPARE(f().form().isVisible(), !quit);
        checkFiles(u"old"_qs, u"old"_qs, u"-"_qs);
        QCOMPARE(f().document(), kText);
        QVERIFY(f().text().isModified());
    }
};

// QTEST_MAIN sets up the application object that the widgets need. The .moc include has to follow
// the class, because a Q_OBJECT class defined in a .cpp file gets its meta-object code that way.
QTEST_MAIN(TestFileHandlers)
#include "tst_file_handlers.moc"
