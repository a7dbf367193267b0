#include "MainFormFixture.h"

#include "document/BackupFiles.h"
#include "document/DocumentFile.h"
#include "document/DocumentLoader.h"
#include "document/EncodingDetection.h"
#include "platform/Cp932.h"
#include "tools/TSearchForm.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QStringEncoder>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>

Q_DECLARE_METATYPE(ForeignEncoding)
Q_DECLARE_METATYPE(Dialogs::Answer)

// Large files load in steps: the editor ends exactly as after a load in one step, and while
// the steps run nothing can change, read or write the half-loaded document.
class TestLoading : public QObject
{
    Q_OBJECT

    const QString kOld = u"前の文書\r\nold"_qs;
    const QString kLoadingError =
        u"ファイルを読み込んでいます。読み込みが終わってから、もう一度操作してください。"_qs;

    std::unique_ptr<MainFormFixture> m_f;
    MainFormFixture& f() { return *m_f; }
    QString at(const QString& name) const { return m_f->folder() + name; }

    // A shown window holding kOld, modified, named old.txt, which holds "old file".
    void prepare()
    {
        m_f = std::make_unique<MainFormFixture>();
        f().form().show();
        writeFileBytes(at(u"old.txt"_qs), "old file");
        f().text().setText(kOld);
        f().text().setModified(true);
        f().form().Core.FileName = at(u"old.txt"_qs);
        f().form().setTitle();
    }

    // Starts loading bytes from big.txt in pieces of pieceBytes; nothing is in the editor yet.
    void startLoad(const QByteArray& bytes, qint64 pieceBytes = 512)
    {
        writeFileBytes(at(u"big.txt"_qs), bytes);
        f().form().Loader->setThreshold(0);
        f().form().Loader->setPieceBytes(pieceBytes);
        f().form().openDocument(at(u"big.txt"_qs));
    }

    // One pass of the event loop at a time, until the first piece is in the editor.
    bool untilFirstPiece()
    {
        const QDeadlineTimer deadline(10000);
        while (!f().text().loadReplacedText() && !deadline.hasExpired())
            QCoreApplication::processEvents();
        return f().text().loadReplacedText() && f().text().isLoading();
    }

    bool untilLoaded()
    {
        QSignalSpy loaded(f().form().Loader, &DocumentLoader::loaded);
        return !f().form().Loader->isLoading() || loaded.wait(20000);
    }

    // Threads started as workers (QThread::create) that are still running.
    static int workerThreads()
    {
        int n = 0;
        const QDir tasks(u"/proc/self/task"_qs);
        for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            n += readFileBytes(tasks.filePath(task + u"/comm"_qs)).startsWith("QThread");
        return n;
    }

    // What this process has open on path (also after path was removed).
    static QStringList descriptorsOn(const QString& path)
    {
        QStringList open;
        const QDir fds(u"/proc/self/fd"_qs);
        const auto entries = QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot;
        for (const QFileInfo& fd : fds.entryInfoList(entries))
            if (fd.symLinkTarget().startsWith(path))
                open << fd.symLinkTarget();
        return open;
    }

    // Many lines with Japanese text, CR LF breaks; ends with a marker line.
    static QByteArray manyLines(int lines)
    {
        QByteArray bytes;
        for (int i = 0; i < lines; ++i)
            bytes += "\x93\xFA\x96\x7B\x8C\xEA line " + QByteArray::number(i) + "\r\n";
        return bytes + "end";
    }

    // Everything a user or a later operation can see of the loaded document.
    struct Outcome
    {
        QString text;
        qsizetype length = 0;
        int blocks = 0;
        int lines = 0;
        qsizetype caret = 0;
        int scroll = 0;
        int wrapMode = -1; // lines too long to lay out unwrapped are shown wrapped
        bool modified = true;
        bool undo = true;
        bool readOnly = true;
        QString fileName;
        QString title;
        QStringList messages;
        QStringList errors;
        QList<QTextCharFormat> formats;

        bool operator==(const Outcome&) const = default;
    };

    Outcome outcome()
    {
        RichEdit& edit = f().text();
        Outcome o{edit.text(),
                  edit.length(),
                  edit.document()->blockCount(),
                  edit.logicalLineCount(),
                  edit.selStart(),
                  edit.verticalScrollBar()->value(),
                  int(edit.lineWrapMode()),
                  edit.isModified(),
                  edit.document()->isUndoAvailable(),
                  edit.isReadOnly(),
                  f().form().Core.FileName.mid(f().folder().size()), // folders differ
                  f().form().windowTitle(),
                  f().dialogs().messages(),
                  f().dialogs().errors()};
        for (QTextBlock b = edit.document()->begin(); b.isValid(); b = b.next()) {
            o.formats << b.charFormat();
            QTextCursor c(b);
            c.movePosition(QTextCursor::EndOfBlock);
            o.formats << c.charFormat();
        }
        return o;
    }

    // Many lines of Japanese text in another encoding, LF or CR LF breaks, and the text they
    // stand for as the editor holds it, written out here: JIS's wave dash (〜) is stored as
    // reading CP932 gives it (～).
    struct Foreign
    {
        QByteArray bytes;
        QString text;
    };
    static Foreign foreignLines(int lines, const QByteArray& encoding)
    {
        QString source;
        QString text;
        for (int i = 0; i < lines; ++i) {
            const QString line = u"日本語〜ｶﾀｶﾅ line "_qs + QString::number(i);
            source += line + (i % 2 ? u"\r\n"_qs : u"\n"_qs);
            text += QString(line).replace(u'〜', u'～') + u"\r\n"_qs;
        }
        source += u"end"_qs;
        text += u"end"_qs;
        if (encoding == "UTF-16") {
            QStringEncoder utf16(QStringConverter::Utf16LE, QStringConverter::Flag::WriteBom);
            return {utf16.encode(source), text};
        }
        if (encoding == "ISO-2022-JP") {
            // Half-width katakana by escape, as such files carry it.
            QByteArray bytes;
            for (int i = 0; i < lines; ++i)
                bytes += "\x1B$BF|K\\8l!A\x1B(I6@6E\x1B(B line " + QByteArray::number(i) + "\r\n";
            return {bytes + "end", text};
        }
        if (encoding == "EUC-JP")
            return {QByteArray(
                        "\xC6\xFC\xCB\xDC\xB8\xEC\xA1\xC1\x8E\xB6\x8E\xC0\x8E\xB6\x8E\xC5 line\n")
                            .repeated(lines) +
                        "end",
                    u"日本語～ｶﾀｶﾅ line\r\n"_qs.repeated(lines) + u"end"_qs};
        return {source.toUtf8(), text};
    }

    // Opens the bytes as the user would, in one step or in pieces, and waits for the end;
    // answer: to the question a file in another encoding brings.
    Outcome open(const QByteArray& bytes, qint64 pieceBytes, bool wordWrap = true,
                 std::optional<Dialogs::Answer> answer = std::nullopt)
    {
        prepare();
        if (answer)
            f().dialogs().answer(*answer);
        f().text().setWordWrap(wordWrap);
        if (pieceBytes > 0) {
            startLoad(bytes, pieceBytes);
            if (!untilLoaded())
                qWarning("load did not end");
        } else {
            writeFileBytes(at(u"big.txt"_qs), bytes);
            f().form().openDocument(at(u"big.txt"_qs));
        }
        return outcome();
    }

private Q_SLOTS:
    // The window goes with its test, so the fixture checks the questions asked there.
    void cleanup() { m_f.reset(); }

    // Each piece size puts the cuts somewhere else: inside CR LF, between a lead byte and its
    // trail byte, right before a lone CR.
    void piecesDecodeAsTheWhole_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("CR LF") << QByteArray("ab\r\ncd\r\n\r\nef");
        QTest::newRow("LF") << QByteArray("ab\ncd\n\nef\n");
        QTest::newRow("lone CR") << QByteArray("ab\rcd\r\ref\r");
        QTest::newRow("CR CR LF of the old writer") << QByteArray("a\r\r\nb\r\r\n\r\r\nc");
        QTest::newRow("mixed runs") << QByteArray("\r\r\r\nx\n\r\n\r\ry\r\n\n");
        QTest::newRow("Japanese") << QByteArray("\x93\xFA\x96\x7B\r\n\x8C\xEA\r\n\x83\x65");
        QTest::newRow("lead byte before a break") << QByteArray("a\x82\r\nb\x82\nc\x82\rd\x82");
        QTest::newRow("bytes that are not CP932") << QByteArray("\x80\xA0\r\n\xFD\xFE\xFF\n\x85");
        QTest::newRow("breaks only") << QByteArray("\r\n\r\n\n\r");
        QTest::newRow("empty") << QByteArray();
        QByteArray noise;
        QRandomGenerator random(932);
        const char pick[] = {'\r', '\n', 'a', '\x82', '\xA0', '\x81', '\x40', '\x9F', '\xFC'};
        for (int i = 0; i < 3000; ++i)
            noise += pick[random.bounded(int(sizeof pick))];
        QTest::newRow("random bytes") << noise;
    }
    void piecesDecodeAsTheWhole()
    {
        QFETCH(QByteArray, bytes);
        const DecodedText whole = decodeDocumentText(bytes);
        for (qsizetype size : {1, 2, 3, 4, 5, 7, 16, 100}) {
            DecodedText joined;
            qsizetype from = 0;
            do {
                const qsizetype to = documentPieceEnd(bytes, from, size);
                QVERIFY(to > from || bytes.isEmpty());
                const DecodedText piece =
                    decodeDocumentText(QByteArrayView(bytes).sliced(from, to - from));
                joined.text += piece.text;
                joined.invalidBytes += piece.invalidBytes;
                from = to;
            } while (from < bytes.size());
            QCOMPARE(joined.text, whole.text);
            QCOMPARE(joined.invalidBytes, whole.invalidBytes);
        }
    }

    void stepsEndAsOneLoad_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("CR LF, ends without a break") << manyLines(300);
        QTest::newRow("LF and a break at the end") << manyLines(200).replace("\r\n", "\n") + "\n";
        QTest::newRow("lone CR") << manyLines(200).replace("\r\n", "\r");
        QTest::newRow("CR CR LF") << manyLines(200).replace("\r\n", "\r\r\n");
        QTest::newRow("bytes that are not CP932")
            << manyLines(100) + "\x80\r\n\x82\n" + manyLines(50);
        QTest::newRow("one line") << QByteArray(5000, 'x');
        QTest::newRow("long lines among short ones")
            << manyLines(30) + QByteArray(RichEdit::kLongLine + 1, 'x') + "\r\n" + manyLines(30) +
                   QByteArray(RichEdit::kLongLine + 5, 'y');
        QTest::newRow("empty file") << QByteArray();
        QTest::newRow("RTF") << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}"
                                           "{\\colortbl;\\red255\\green0\\blue0;}"
                                           "\\f0 plain \\b bold\\b0\\par \\cf1 red\\cf0\\par end}");
    }
    void stepsEndAsOneLoad()
    {
        QFETCH(QByteArray, bytes);
        for (bool wordWrap : {true, false}) {
            const Outcome once = open(bytes, 0, wordWrap);
            QCOMPARE(once.modified, false);
            const QStringList lines = once.text.split(u"\r\n"_qs);
            const bool longLine = std::any_of(lines.begin(), lines.end(), [](const QString& line) {
                return line.size() > RichEdit::kLongLine;
            });
            QCOMPARE(once.wrapMode, int(wordWrap || longLine ? QPlainTextEdit::WidgetWidth
                                                             : QPlainTextEdit::NoWrap));
            for (qint64 pieceBytes : {1, 7, 64, 4096}) {
                const Outcome steps = open(bytes, pieceBytes, wordWrap);
                QCOMPARE(steps.text, once.text);
                QCOMPARE(steps.length, once.length);
                QCOMPARE(steps.blocks, once.blocks);
                QCOMPARE(steps.lines, once.lines);
                QCOMPARE(steps.caret, once.caret);
                QCOMPARE(steps.scroll, once.scroll);
                QCOMPARE(steps.wrapMode, once.wrapMode);
                QCOMPARE(steps.modified, once.modified);
                QCOMPARE(steps.undo, once.undo);
                QCOMPARE(steps.readOnly, once.readOnly);
                QCOMPARE(steps.fileName, once.fileName);
                QCOMPARE(steps.title, once.title);
                QCOMPARE(steps.messages, once.messages);
                QCOMPARE(steps.errors, once.errors);
                QCOMPARE(steps.formats, once.formats);
                QVERIFY2(steps == once, qPrintable(u"piece size %1"_qs.arg(pieceBytes)));
            }
        }
    }

    // A file in another encoding loads in steps too, after the question, and ends as its load
    // in one step does: text, title, name, flags; read as CP932 when the answer is No.
    void foreignStepsEndAsOneLoad_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text"); // what they stand for
        QTest::addColumn<ForeignEncoding>("encoding");
        QTest::addColumn<Dialogs::Answer>("answer");
        using E = ForeignEncoding;
        const auto yes = Dialogs::Answer::Yes;
        const auto row = [](const char* name, const Foreign& file, E encoding,
                            Dialogs::Answer answer) {
            QTest::newRow(name) << file.bytes << file.text << encoding << answer;
        };
        row("UTF-8", foreignLines(200, "UTF-8"), E::Utf8, yes);
        row("UTF-8, read as CP932", foreignLines(200, "UTF-8"), E::Utf8, Dialogs::Answer::No);
        row("UTF-16", foreignLines(100, "UTF-16"), E::Utf16LE, yes);
        row("EUC-JP", foreignLines(100, "EUC-JP"), E::EucJp, yes);
        row("ISO-2022-JP", foreignLines(100, "ISO-2022-JP"), E::Iso2022Jp, yes);
    }
    void foreignStepsEndAsOneLoad()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(ForeignEncoding, encoding);
        QFETCH(Dialogs::Answer, answer);
        const bool converted = answer == Dialogs::Answer::Yes;
        const Outcome once = open(bytes, 0, true, answer);
        if (converted) {
            QCOMPARE(once.text, text);
        } else {
            // Read as CP932, every byte is kept: written back, they are the file's, each line
            // break as CR LF.
            const Cp932::Encoded back = Cp932::encode(once.text);
            QCOMPARE(back.badIndex, qsizetype(-1));
            QCOMPARE(back.bytes, QByteArray(bytes).replace("\r\n", "\n").replace("\n", "\r\n"));
        }
        QCOMPARE(once.title, converted ? u"Korvan - big.txt（"_qs + foreignEncodingName(encoding) +
                                             u" から変換）"_qs
                                       : u"Korvan - big.txt"_qs);
        for (qint64 pieceBytes : {1, 7, 4096}) {
            prepare();
            f().dialogs().answer(answer);
            // While the question waits, the old document stays whole and locked.
            bool lockedWhileAsked = false;
            f().dialogs().whileWaiting([&] {
                lockedWhileAsked = f().text().isLoading() && f().text().text() == kOld;
                f().form().SaveTimerTimer();
            });
            QSignalSpy progress(f().form().Loader, &DocumentLoader::progressed);
            startLoad(bytes, pieceBytes);
            QVERIFY(f().form().Loader->isLoading());
            QVERIFY(untilLoaded());
            const QString question = f().dialogs().questions().value(0);
            QCOMPARE(f().dialogs().questions(), QStringList{question});
            QVERIFY(question.startsWith(u"big.txt は "_qs + foreignEncodingName(encoding)));
            QVERIFY(lockedWhileAsked);
            QCOMPARE(readFileBytes(at(u"old.txt"_qs)), QByteArray("old file"));
            QVERIFY(progress.size() >= 2);
            QCOMPARE(f().form().Loader->encoding(), converted ? encoding : ForeignEncoding::None);
            const Outcome steps = outcome();
            QCOMPARE(steps.text, once.text);
            QCOMPARE(steps.blocks, once.blocks);
            QCOMPARE(steps.caret, once.caret);
            QCOMPARE(steps.title, once.title);
            QCOMPARE(steps.fileName, once.fileName);
            QCOMPARE(steps.messages, once.messages);
            QVERIFY2(steps == once, qPrintable(u"piece size %1"_qs.arg(pieceBytes)));
        }
    }

    // The window keeps its read-only state through a load, as a load in one step does.
    void readOnlyDocumentStaysReadOnly()
    {
        prepare();
        f().runCommand(u"read_only=true>>"_qs);
        startLoad(manyLines(50));
        QVERIFY(untilLoaded());
        QVERIFY(f().text().isReadOnly());
        f().runCommand(u"print=edit>x>>"_qs);
        QCOMPARE(f().dialogs().errors().size(), 1);
        QVERIFY(!f().dialogs().errors().constFirst().contains(u"読み込んで"_qs));
    }

    // Every way to change, read or write the document is refused or skipped while it loads,
    // before and after the first piece replaced the old text.
    void nothingTouchesTheDocumentWhileItLoads_data()
    {
        QTest::addColumn<bool>("firstPieceIn");
        QTest::newRow("still reading") << false;
        QTest::newRow("half in the editor") << true;
    }
    void nothingTouchesTheDocumentWhileItLoads()
    {
        QFETCH(bool, firstPieceIn);
        prepare();
        const QByteArray bytes = manyLines(2000);
        startLoad(bytes);
        if (firstPieceIn)
            QVERIFY(untilFirstPiece());
        TMainForm& form = f().form();
        RichEdit& edit = f().text();
        QVERIFY(edit.isLoading());
        QVERIFY(form.LoadProgress->isVisible());
        const QString shown = edit.text();
        QCOMPARE(shown == kOld, !firstPieceIn);
        QVERIFY(f().dialogs().requests().isEmpty());

        // Typing, commands that read, change or write the document (even one that only counts
        // or writes a backup), the tool bar.
        QTest::keyClicks(&edit, u"typed"_qs);
        f().runCommand(u"print=edit>x>>"_qs);
        f().runCommand(u"count_all_lines>>"_qs);
        f().runCommand(u"bk>>"_qs);
        form.SaveButton->click();
        form.NewButton->click();
        form.LoadButton->click();
        form.SaveAs->trigger();
        f().form().SearchForm->SearchMemo->setPlainText(u"line"_qs);
        f().form().SearchForm->NewMemo->setPlainText(u"LINE"_qs);
        f().form().SearchForm->SpeedButton1->click();
        f().form().SearchForm->SpeedButton4->click();
        form.UndoClick();
        form.pasteFromSlot(0);
        QCOMPARE(f().dialogs().errors(), QStringList(9, kLoadingError));
        QCOMPARE(f().dialogs().requests().size(), 9); // no file dialog, no question
        QCOMPARE(f().output(), u"bk>>"_qs);            // the refused command stays to retry

        // Timer ticks write nothing: not the old file, not a backup.
        form.SaveTimerTimer();
        form.BackupTimerTimer();
        QCOMPARE(readFileBytes(at(u"old.txt"_qs)), QByteArray("old file"));
        QVERIFY(!QFile::exists(intervalBackupPath(form.Core, form.Folder)));
        QVERIFY(!QFile::exists(backupPath(form.Core, form.Folder)));
        QCOMPARE(edit.text(), shown);
        QCOMPARE(form.Core.FileName, at(u"old.txt"_qs));
        QCOMPARE(form.windowTitle(), u"Korvan - old.txt"_qs);

        QVERIFY(untilLoaded());
        QCOMPARE(edit.text(), decodeDocumentText(bytes).text.replace(u'\n', u"\r\n"_qs));
        QCOMPARE(form.Core.FileName, at(u"big.txt"_qs));
        QCOMPARE(form.windowTitle(), u"Korvan - big.txt"_qs);
        QVERIFY(!form.LoadProgress->isVisible());
        QVERIFY(!edit.isReadOnly());
        QVERIFY(!edit.isModified());
        QVERIFY(!edit.document()->isUndoAvailable());
        QCOMPARE(edit.selStart(), 0);
        // Afterwards everything works again.
        QTest::keyClicks(&edit, u"typed"_qs);
        QVERIFY(edit.text().startsWith(u"typed"_qs));
        f().runCommand(u"count_all_lines>>"_qs);
        QCOMPARE(f().dialogs().errors().size(), 9);
    }

    // Commands that leave the document alone run as ever while it loads, and every Enter
    // breaks the line, also with no command at all.
    void otherCommandsRunWhileLoading()
    {
        prepare();
        startLoad(manyLines(2000));
        TMainForm& form = f().form();
        QVERIFY(f().text().isLoading());
        const struct
        {
            QString command;
            QString output;
        } runs[] = {
            {u""_qs, u"\r\n"_qs},
            {u"print=3>slot text>>"_qs, u"\r\n"_qs},
            {u"save_interval=5>>"_qs, u"SaveInterval 5\r\n\r\n"_qs},
            {u"backup_timer=on>>"_qs, u"BackupTimer ON\r\n\r\n"_qs},
            {u"scan=3>this>>"_qs, u"slot text\r\n"_qs},
            {u"read_only=true>>"_qs, u"\r\n"_qs},
        };
        for (const auto& run : runs) {
            f().runCommand(run.command);
            QCOMPARE(f().command().text(), run.output);
        }
        QVERIFY(f().dialogs().errors().isEmpty());
        QCOMPARE(form.Core.MemorySlots[3], u"slot text"_qs);
        QCOMPARE(form.SaveTimer->interval(), 5000);
        form.BackupTimer->stop(); // no tick may write a backup of part of the file
        // read_only takes effect once the file is in.
        QVERIFY(untilLoaded());
        QVERIFY(f().text().isReadOnly());
        QTest::keyClicks(&f().text(), u"typed"_qs);
        QVERIFY(!f().text().text().startsWith(u"typed"_qs));
    }

    // Progress moves up to the end and the first lines show before the rest is in.
    void progressShowsOnTheWay()
    {
        prepare();
        startLoad(manyLines(400), 256);
        QSignalSpy progress(f().form().Loader, &DocumentLoader::progressed);
        QSignalSpy loaded(f().form().Loader, &DocumentLoader::loaded);
        QVERIFY(untilFirstPiece());
        QVERIFY(f().text().text().startsWith(u"日本語 line 0\r\n"_qs));
        QVERIFY(f().text().text().size() < 2000);
        QTRY_COMPARE_WITH_TIMEOUT(loaded.size(), 1, 20000);
        QCOMPARE(loaded.constFirst().at(0).toString(), at(u"big.txt"_qs));
        // Steps take as many pieces as fit in a slice of time; the first piece goes alone.
        QVERIFY(progress.size() >= 2);
        QVERIFY(progress.constFirst().at(0).toInt() < 100);
        int last = 0;
        for (const QList<QVariant>& p : progress) {
            QVERIFY(p.at(0).toInt() >= last);
            last = p.at(0).toInt();
        }
        QCOMPARE(last, 100);
    }

    // A file that cannot be read leaves the document, its name, title and flag as they were.
    void failedReadKeepsTheDocument()
    {
        prepare();
        QTest::keyClicks(&f().text(), u"z"_qs);
        const QString p = at(u"huge.txt"_qs);
        {
            QFile file(p);
            QVERIFY(file.open(QIODevice::WriteOnly));
            QVERIFY(file.resize((qint64(1) << 30) + 1)); // sparse: takes no space
        }
        f().form().Loader->setThreshold(0);
        QSignalSpy failed(f().form().Loader, &DocumentLoader::failed);
        f().form().openDocument(p);
        QTRY_COMPARE_WITH_TIMEOUT(failed.size(), 1, 20000);
        QCOMPARE(f().dialogs().errors(),
                 QStringList{u"ファイル "_qs + p + u" は大きすぎて開けません"_qs});
        QCOMPARE(f().text().text(), u"z"_qs + kOld);
        QVERIFY(f().text().isModified());
        QVERIFY(f().text().document()->isUndoAvailable());
        QVERIFY(!f().text().isLoading());
        QVERIFY(!f().text().isReadOnly());
        QCOMPARE(f().form().Core.FileName, at(u"old.txt"_qs));
        QCOMPARE(f().form().windowTitle(), u"Korvan - old.txt"_qs);
        QVERIFY(!f().form().LoadProgress->isVisible());
        QFile::remove(p);
    }

    // Exit while loading asks only the quit question; No lets the load finish, Yes stops it
    // and the window closes without writing anything.
    void exitWhileLoading_data()
    {
        QTest::addColumn<bool>("quit");
        QTest::newRow("stay") << false;
        QTest::newRow("quit") << true;
    }
    void exitWhileLoading()
    {
        QFETCH(bool, quit);
        prepare();
        startLoad(manyLines(2000));
        QVERIFY(untilFirstPiece());
        f().dialogs().answer(quit ? Dialogs::Answer::Yes : Dialogs::Answer::No);
        f().form().Exit->trigger();
        QCOMPARE(f().dialogs().questions(), QStringList{u"終了します。"_qs});
        QCOMPARE(f().form().isVisible(), !quit);
        QCOMPARE(f().form().Loader->isLoading(), !quit);
        if (quit) {
            // What is left stays locked: nothing can save the part that came in.
            QVERIFY(f().text().isLoading());
            f().form().SaveTimerTimer();
            f().form().SaveButton->click();
            QCOMPARE(f().dialogs().errors(), QStringList{kLoadingError});
        } else {
            QVERIFY(untilLoaded());
        }
        QCOMPARE(readFileBytes(at(u"old.txt"_qs)), QByteArray("old file"));
        QCOMPARE(f().form().Core.FileName, at(quit ? u"old.txt"_qs : u"big.txt"_qs));
    }

    // Closing the program in the middle of a load stops the worker with it.
    void windowGoesWhileLoading_data()
    {
        QTest::addColumn<bool>("firstPieceIn");
        QTest::newRow("still reading") << false;
        QTest::newRow("half in the editor") << true;
    }
    void windowGoesWhileLoading()
    {
        QFETCH(bool, firstPieceIn);
        prepare();
        const int threadsBefore = workerThreads();
        // Large enough that the worker is still reading or decoding when the window goes.
        startLoad(manyLines(2000000), 4096);
        const QString path = at(u"big.txt"_qs);
        if (firstPieceIn)
            QVERIFY(untilFirstPiece());
        QVERIFY(f().form().Loader->isLoading());
        QElapsedTimer closing;
        closing.start();
        m_f.reset();
        // The worker is told to stop, not waited out; generous, for loaded machines.
        QVERIFY2(closing.elapsed() < 10000, qPrintable(QString::number(closing.elapsed())));
        // A finished thread may still be on its way out of the kernel's task list (slowly under
        // the sanitizers); one that was left running never leaves it.
        QTRY_COMPARE_WITH_TIMEOUT(workerThreads(), threadsBefore, 10000);
        QCOMPARE(descriptorsOn(path), QStringList());
    }
};

QTEST_MAIN(TestLoading)
#include "tst_loading.moc"
