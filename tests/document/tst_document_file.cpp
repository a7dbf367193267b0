/*
 * Checks the way between editor text and CP932 bytes on disk, in both directions. The tests put
 * raw bytes in place and look at them with their own read and write helpers, so the expected
 * values do not pass through the code under test. For failures, they check the exception and then
 * that the old file or the editor's text is still there. Apart from the test of refused
 * characters, the file tests share one temporary folder, so they use separate file names or set
 * their files up again for each row.
 */
#include "document/DocumentFile.h"
#include "platform/Cp932.h"
#include "platform/RichEdit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

// The document file format: what reaches the disk, what comes back, and what never gets lost.
class TestDocumentFile : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A file that cannot be opened gives "<missing>" and not an empty array, because an empty file
    // is an expected result in some rows and the two must not compare equal.
    static QByteArray read(const QString& p)
    {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    static void write(const QString& p, const QByteArray& bytes)
    {
        QFile f(p);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

private Q_SLOTS:
    void writesCp932WithCrLf_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("two lines") << u"a\r\nb"_qs << QByteArray("a\r\nb");
        QTest::newRow("LF breaks") << u"a\nb"_qs << QByteArray("a\r\nb");
        QTest::newRow("empty") << QString() << QByteArray();
        QTest::newRow("trailing break kept, nothing added") << u"a\r\n"_qs << QByteArray("a\r\n");
        QTest::newRow("Japanese") << u"日本語\r\nテスト"_qs
                                  << QByteArray(
                                         "\x93\xFA\x96\x7B\x8C\xEA\r\n\x83\x65\x83\x58\x83\x67");
        QTest::newRow("half-width kana") << u"ｱｲ"_qs << QByteArray("\xB1\xB2");
        // Both characters are written as 81 60, so the difference between them is lost on disk.
        // The next row does the same with backslash and yen, which share 5C.
        QTest::newRow("fullwidth tilde and wave dash")
            << u"～〜"_qs << QByteArray("\x81\x60\x81\x60");
        QTest::newRow("backslash and yen") << u"\\¥"_qs << QByteArray("\\\\");
        QTest::newRow("NEC special") << u"①㈱"_qs << QByteArray("\x87\x40\x87\x8A");
        QTest::newRow("user-defined area") << u"\uE000"_qs << QByteArray("\xF0\x40");
        QTest::newRow("control bytes unchanged")
            << u"\x1A\x1C\x7F\t"_qs << QByteArray("\x1A\x1C\x7F\t");
    }
    void writesCp932WithCrLf()
    {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        const QString p = path(QStringLiteral("out.txt"));
        // Longer than most of the rows' texts, so an overwrite that did not shorten the file would
        // leave a visible tail.
        write(p, "old content that is longer");
        writeDocumentFile(p, text);
        QCOMPARE(read(p), bytes);
    }

    void readsEveryBreakAsOne_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("lines");
        QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << u"a\r\nb"_qs << 2;
        QTest::newRow("CR LF") << QByteArray("a\r\nb") << u"a\r\nb"_qs << 2;
        QTest::newRow("LF") << QByteArray("a\nb") << u"a\r\nb"_qs << 2;
        QTest::newRow("CR") << QByteArray("a\rb") << u"a\r\nb"_qs << 2;
        QTest::newRow("mixed") << QByteArray("a\r\r\nb\nc\rd\r\ne") << u"a\r\nb\r\nc\r\nd\r\ne"_qs
                               << 5;
        // CR CR counts as one break only when LF follows, as in the first row. Here "b" follows,
        // so these are two breaks and three lines, the middle one empty.
        QTest::newRow("two lone CR") << QByteArray("a\r\rb") << u"a\r\n\r\nb"_qs << 3;
        QTest::newRow("break at the end") << QByteArray("a\r\r\n") << u"a\r\n"_qs << 1;
        QTest::newRow("Japanese") << QByteArray("\x93\xFA\x96\x7B\r\r\n\x8C\xEA")
                                  << u"日本\r\n語"_qs << 2;
        QTest::newRow("empty") << QByteArray() << QString() << 0;
    }
    void readsEveryBreakAsOne()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(int, lines);
        const QString p = path(QStringLiteral("in.txt"));
        write(p, bytes);
        RichEdit edit;
        edit.setText(u"previous"_qs);
        // The editor starts with another text and marked modified, so the checks below show that
        // loading resets both. Undo must be unavailable too, or it could bring back "previous".
        edit.setModified(true);
        QCOMPARE(loadDocumentFile(edit, p), qsizetype(0));
        QCOMPARE(edit.text(), text);
        QCOMPARE(edit.logicalLineCount(), lines);
        QVERIFY(!edit.isModified());
        QVERIFY(!edit.document()->isUndoAvailable());
    }

    // A file the old program wrote (CR CR LF) opens with the same lines and is stored as CR LF.
    void oldFileRoundTrip()
    {
        // Each CR CR LF is one break, so the bytes hold three lines: "あ", an empty one and "b".
        // The second sequence must not merge with the first.
        const QString p = path(QStringLiteral("old.txt"));
        write(p, "\x82\xA0\r\r\n\r\r\nb");
        RichEdit edit;
        loadDocumentFile(edit, p);
        QCOMPARE(edit.text(), u"あ\r\n\r\nb"_qs);
        writeDocumentFile(p, edit.text());
        QCOMPARE(read(p), QByteArray("\x82\xA0\r\n\r\nb"));
    }

    void invalidBytesSurvive_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("invalid");
        QTest::newRow("bytes no table maps") << QByteArray("a\x80\xA0\xFD\xFE\xFF") << 5;
        QTest::newRow("lead byte at the end") << QByteArray("abc\x82") << 1;
        QTest::newRow("lead byte before a break") << QByteArray("\x82\r\nx") << 1;
        QTest::newRow("unassigned pair") << QByteArray("\x85\x40z") << 1;
        // In CP932 the pair 82 82 is a character of its own, so the byte left over and counted is
        // A0, which the first row also counts as invalid.
        QTest::newRow("lead byte before a lead byte") << QByteArray("\x82\x82\xA0") << 1;
        // The size is given because the constructor would otherwise stop at the NUL and keep only
        // "a".
        QTest::newRow("NUL and control bytes are text") << QByteArray("a\0b\x1A\x7F", 5) << 0;
        QTest::newRow("among Japanese") << QByteArray("\x93\xFA\xFF\x96\x7B") << 1;
    }
    void invalidBytesSurvive()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, invalid);
        const QString p = path(QStringLiteral("bad.txt"));
        write(p, bytes);
        RichEdit edit;
        QCOMPARE(loadDocumentFile(edit, p), qsizetype(invalid));
        writeDocumentFile(p, edit.text());
        QCOMPARE(read(p), bytes);
    }

    // Every byte and byte pair comes back as itself, or as the other bytes of the same
    // character (the duplicated code points); never as a different character.
    void everySequenceKeepsItsCharacters()
    {
        QByteArray bytes(2, 0);
        for (int lead = 0; lead < 256; ++lead) {
            for (int trail = 0; trail < 256; ++trail) {
                bytes[0] = char(lead);
                bytes[1] = char(trail);
                const QString text = Cp932::decode(bytes).text;
                const Cp932::Encoded back = Cp932::encode(text);
                QCOMPARE(back.badIndex, qsizetype(-1));
                // Different bytes are accepted only if they decode to the same text. CP932 has "≒"
                // at both 81 E0 and 87 90, for example, so one of the two may come back as the
                // other.
                if (back.bytes != bytes && Cp932::decode(back.bytes).text != text)
                    QFAIL(qPrintable(
                        QStringLiteral("%1 %2 changes").arg(lead, 2, 16).arg(trail, 2, 16)));
            }
        }
    }

    void unencodableRefused_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("named");
        QTest::addColumn<qsizetype>("position");
        // How the message ends: either nothing else is wrong, or a count without the first
        // character. The last row has three others: the emoji, U+2603 and the kept byte 81 before
        // "A"; the "x" between them can be written.
        QTest::addColumn<QString>("others");
        const QString none = u"\nほかに保存できない文字はありません。"_qs;
        QTest::newRow("emoji") << u"ab\r\ncd😀"_qs << u"2 行目の文字「😀」(U+1F600)"_qs
                               << qsizetype(6) << none;
        QTest::newRow("accented letter")
            << u"é"_qs << u"1 行目の文字「é」(U+00E9)"_qs << qsizetype(0) << none;
        QTest::newRow("Korean") << u"a\r\n\r\nx한"_qs << u"3 行目の文字「한」(U+D55C)"_qs
                                << qsizetype(6) << none;
        // The position counts each break as CR LF even though the text has LF only: a is 0, b is
        // 3, c is 6 and the snowman 7, where the given string has it at 5.
        QTest::newRow("LF text, position as in the editor")
            << u"a\nb\nc\u2603"_qs << u"3 行目の文字「☃」(U+2603)"_qs << qsizetype(7) << none;
        QTest::newRow("lone surrogate")
            << u"x"_qs + QChar(0xD800) << u"(U+D800)"_qs << qsizetype(1) << none;
        // An unreadable byte kept from the file, brought before "A" by an edit: 81 41 is "、".
        QTest::newRow("kept byte that would join its follower")
            << u"ok\r\n"_qs + QChar(0xF781) + u'A'
            << u"2 行目の読めなかったバイト 0x81 は、後ろの文字「A」"_qs << qsizetype(4) << none;
        // The first is named; the others are counted, also past the piece the writer stopped in.
        QTest::newRow("more after the first")
            << (u"é"_qs + QString(u"あ\r\n"_qs).repeated(40000) + u"😀x\u2603"_qs + QChar(0xF781) + u'A')
            << u"1 行目の文字「é」(U+00E9)"_qs << qsizetype(0)
            << u"\nほかにも保存できない文字が 3 個あります。一覧は check_sjis>> で表示できます。"_qs;
    }
    void unencodableRefused()
    {
        QFETCH(QString, text);
        QFETCH(QString, named);
        QFETCH(qsizetype, position);
        QFETCH(QString, others);
        // A folder of its own, so that the listing at the end shows any temporary file a refused
        // write left beside keep.txt.
        const QTemporaryDir dir;
        const QString p = dir.filePath(QStringLiteral("keep.txt"));
        const QByteArray old("old\r\n\x93\xFA");
        write(p, old);
        try {
            writeDocumentFile(p, text);
            QFAIL("written");
        } catch (const UnencodableError& e) {
            QVERIFY2(e.message().contains(named), qPrintable(e.message()));
            QVERIFY2(e.message().endsWith(others), qPrintable(e.message()));
            QCOMPARE(e.position(), position);
        }
        QCOMPARE(read(p), old);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{u"keep.txt"_qs});
    }

    void editorCaretOnUnencodable()
    {
        RichEdit edit;
        edit.setText(u"一行目\r\n二行目😀です"_qs);
        edit.setCaret(0);
        const QString p = path(QStringLiteral("caret.txt"));
        QVERIFY_THROWS_EXCEPTION(UnencodableError, writeEditorDocument(edit, p));
        // The first line takes 5 positions with its CR LF and three characters precede the emoji,
        // so the caret moves from 0 to 8.
        QCOMPARE(edit.selStart(), qsizetype(8));
        QVERIFY(!QFile::exists(p));
    }

    void writeFailureKeepsOldFile_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("missing folder") << u"no-such-folder/x.txt"_qs;
        QTest::newRow("folder is a file") << u"plain/x.txt"_qs;
        // The folder is writable, so replacing the file by a rename would succeed. The test
        // expects the file's own read-only mode to be respected all the same.
        QTest::newRow("read-only file") << u"readonly.txt"_qs;
        QTest::newRow("a folder") << u"folder"_qs;
    }
    void writeFailureKeepsOldFile()
    {
        QFETCH(QString, target);
        write(path(u"plain"_qs), "plain");
        write(path(u"readonly.txt"_qs), "protected");
        QFile::setPermissions(path(u"readonly.txt"_qs),
                              QFileDevice::ReadOwner | QFileDevice::ReadGroup);
        QDir(m_dir.path()).mkpath(u"folder"_qs);
        const QString p = path(target);
        try {
            writeDocumentFile(p, u"new text"_qs);
            QFAIL("reported success");
        } catch (const PlatformError& e) {
            QCOMPARE(e.message(), p + u" に書き込めません"_qs);
        }
        QCOMPARE(read(path(u"plain"_qs)), QByteArray("plain"));
        QCOMPARE(read(path(u"readonly.txt"_qs)), QByteArray("protected"));
        QVERIFY(QFileInfo(path(u"folder"_qs)).isDir());
        // The next row writes readonly.txt again in its setup, which needs the file to be
        // writable.
        QFile::setPermissions(path(u"readonly.txt"_qs),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }

    void rewriteKeepsPermissions()
    {
        const QString p = path(u"private.txt"_qs);
        write(p, "x");
        const auto mode = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
        QFile::setPermissions(p, mode);
        writeDocumentFile(p, u"secret"_qs);
        QCOMPARE(read(p), QByteArray("secret"));
        // Qt reports the rights of the current user in these bits, beside those of the owner. They
        // were not part of mode, so they are masked out before the comparison.
        const auto userBits = QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser;
        QCOMPARE(QFileInfo(p).permissions() & ~userBits, mode);
    }

    // Positions in the editor are int: a file too large for them is refused, not truncated.
    void tooLargeFileRefused()
    {
        const QString p = path(u"huge.txt"_qs);
        {
            QFile f(p);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // One byte over 1 GiB. resize sets the length without writing data, which keeps the
            // test quick.
            QVERIFY(f.resize((qint64(1) << 30) + 1)); // sparse: takes no space
        }
        RichEdit edit;
        edit.setText(u"kept"_qs);
        try {
            loadDocumentFile(edit, p);
            QFAIL("loaded");
        } catch (const PlatformError& e) {
            QCOMPARE(e.message(), u"ファイル "_qs + p + u" は大きすぎて開けません"_qs);
        }
        QCOMPARE(edit.text(), u"kept"_qs);
        QFile::remove(p);
    }

    void unreadableFileLeavesEditor_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("missing") << path(u"missing.txt"_qs);
        QTest::newRow("folder") << m_dir.path();
        // Reading this to its end would never finish, and opening the pipe in the next row for
        // reading would normally block until a writer came. Both must be refused at once, with the
        // same message as a missing file.
        QTest::newRow("endless device") << u"/dev/zero"_qs;
        QTest::newRow("pipe without a writer") << path(u"pipe"_qs);
    }
    void unreadableFileLeavesEditor()
    {
        QFETCH(QString, target);
        // The pipe stays in the shared folder for the later rows, and a second mkfifo on the same
        // path would fail.
        if (!QFileInfo::exists(path(u"pipe"_qs)))
            QCOMPARE(::mkfifo(QFile::encodeName(path(u"pipe"_qs)).constData(), 0600), 0);
        RichEdit edit;
        edit.setText(u"kept"_qs);
        edit.setModified(true);
        try {
            loadDocumentFile(edit, target);
            QFAIL("loaded");
        } catch (const PlatformError& e) {
            QCOMPARE(e.message(), u"ファイル "_qs + target + u" は開けません"_qs);
        }
        QCOMPARE(edit.text(), u"kept"_qs);
        QVERIFY(edit.isModified());
    }
};

QTEST_MAIN(TestDocumentFile)
#include "tst_document_file.moc"
