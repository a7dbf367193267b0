#include "MainFormFixture.h"
#include "Typing.h"
#include "document/CrashJournal.h"
#include "document/DocumentLoader.h"
#include "document/JournalFiles.h"
#include "document/JournalFormat.h"

#include <QAction>
#include <QDir>
#include <QToolButton>

// Changes that leave the editor without a question about saving them (the window closed and
// the quit confirmed, a file opened over them) stay journalled: the next start offers them
// back, word for word, and says how they were left. Only the user's own いいえ lets them go.
class TestLeftChanges : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void quitKeepsWhatNoQuestionOffered_data();
    void quitKeepsWhatNoQuestionOffered();
    void openOverChangesKeepsThem_data();
    void openOverChangesKeepsThem();
    void changesAfterTheOpenAreAJournalOfTheirOwn();
};

namespace {

const QString kAtQuit = u"終了したときに保存されていなかった変更です。"_qs;
const QString kByOpen = u"別のファイルを読み込んだときに、保存されないまま置き換えられた変更です。"_qs;

QString recovery(MainFormFixture& f)
{
    return f.folder() + u"recovery/"_qs;
}

// The restore question as it reads for a document named name, left as why says (empty: a
// run that ended without saying), with the time it shows in its place.
QString expectedQuestion(const QString& asked, const QString& name, const QString& why)
{
    const QString when = asked.section(u"(最後の変更 "_qs, 1).section(u')', 0, 0);
    return u"保存されていない変更が残っています。\n"_qs + name + u" (最後の変更 "_qs + when + u")\n"_qs +
           (why.isEmpty() ? QString() : why + u'\n') +
           u"復元しますか?\n\n"
           "いいえ: 変更を破棄します。破棄した変更は元に戻せません。\n"
           "キャンセル: 変更を残しておき、次の起動時にもう一度確認します。"_qs;
}

// The journals in the recovery folder as they are on disk now, read without waiting for any
// writer: the text each makes of its base (a text base, or base for a file base).
QList<JournalContents> journalsOnDisk(MainFormFixture& f)
{
    QList<JournalContents> all;
    for (const QString& id : journalIds(recovery(f)))
        if (const auto c = journal::read(readFileBytes(recovery(f) + id + u".journal"_qs)))
            all << *c;
    return all;
}

QString journalledText(const JournalContents& c, const QString& fileText)
{
    QString text = c.fileBase ? fileText : c.textBase;
    for (const JournalEdit& e : c.edits)
        if (!applyJournalEdit(text, e))
            return u"<a change does not fit>"_qs;
    return text;
}

} // namespace

void TestLeftChanges::quitKeepsWhatNoQuestionOffered_data()
{
    QTest::addColumn<bool>("named");
    QTest::addColumn<QString>("how"); // close box, exit いいえ, exit はい, typed then saved
    QTest::addColumn<bool>("kept");
    QTest::newRow("close box, untitled") << false << u"close"_qs << true;
    QTest::newRow("close box, named") << true << u"close"_qs << true;
    QTest::newRow("close box, saved before") << true << u"saved, close"_qs << false;
    QTest::newRow("exit, いいえ to saving") << true << u"exit no"_qs << false;
    QTest::newRow("exit, はい to saving") << true << u"exit yes"_qs << false;
}

void TestLeftChanges::quitKeepsWhatNoQuestionOffered()
{
    QFETCH(bool, named);
    QFETCH(QString, how);
    QFETCH(bool, kept);
    MainFormFixture f;
    const QString path = f.folder() + u"doc.txt"_qs;
    const QByteArray bytes = "first line\r\nsecond line";
    writeFileBytes(path, bytes);
    if (named)
        f.form().openDocument(path);
    f.text().setCaret(6);
    typeText(&f.text(), u"大事な文章。"_qs);
    QTest::keyClick(&f.text(), Qt::Key_Return);
    const QString text = f.document();
    const qsizetype caret = f.text().selStart();

    ScriptedDialogs& d = f.dialogs();
    if (how == u"saved, close")
        f.form().SaveButton->click();
    if (how.endsWith(u"close")) {
        d.answer(Dialogs::Answer::Yes); // 終了します。
        QVERIFY(f.form().close());
    } else {
        d.answer(how == u"exit yes" ? Dialogs::Answer::Yes : Dialogs::Answer::No);
        d.answer(Dialogs::Answer::Yes); // 終了します。
        f.form().Exit->trigger();
        QVERIFY(!f.form().isVisible());
    }
    QCOMPARE(d.errors(), QStringList());
    QCOMPARE(d.questions().last(), u"終了します。"_qs);
    QCOMPARE(d.questions().size(), qsizetype(how.startsWith(u"exit") ? 2 : 1));
    const bool saved = how == u"saved, close" || how == u"exit yes";
    // 大事な文章。 in CP932.
    const QByteArray savedBytes =
        "first \x91\xe5\x8e\x96\x82\xc8\x95\xb6\x8f\xcd\x81\x42\r\nline\r\nsecond line";
    QCOMPARE(readFileBytes(path), saved ? savedBytes : bytes);

    // On disk as soon as the quit is through: nothing waits for a writer that may not run on.
    const QList<JournalContents> onDisk = journalsOnDisk(f);
    QCOMPARE(onDisk.size(), qsizetype(kept ? 1 : 0));
    if (kept) {
        QCOMPARE(onDisk.first().left, JournalLeft::AtQuit);
        QCOMPARE(journalledText(onDisk.first(), u"first line\r\nsecond line"_qs), text);
    }

    d.clear();
    if (kept)
        d.answer(Dialogs::Answer::Yes);
    f.restart();
    const QString name = named ? path : u"Undef"_qs;
    if (!kept) {
        QCOMPARE(d.questions(), QStringList());
        QVERIFY(!QFileInfo::exists(recovery(f)));
        return;
    }
    QCOMPARE(d.questions().size(), qsizetype(1));
    QCOMPARE(d.questions().first(), expectedQuestion(d.questions().first(), name, kAtQuit));
    QCOMPARE(f.document(), text);
    QCOMPARE(f.text().selStart(), caret);
    QVERIFY(f.text().isModified());
    QCOMPARE(f.form().Core.FileName, name);
    QCOMPARE(readFileBytes(path), bytes);
    // Taken up again, the journal no longer says it was left: a crash now is only a crash.
    typeText(&f.text(), u"続き"_qs);
    CrashJournal::of(f.text())->waitUntilWritten();
    d.clear();
    d.answer(Dialogs::Answer::No);
    f.restart();
    QCOMPARE(d.questions().size(), qsizetype(1));
    QCOMPARE(d.questions().first(), expectedQuestion(d.questions().first(), name, QString()));
}

void TestLeftChanges::openOverChangesKeepsThem_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("modified");
    QTest::newRow("small file") << u"small"_qs << true;
    QTest::newRow("large file, in steps") << u"large"_qs << true;
    QTest::newRow("UTF-8 file, read as UTF-8") << u"foreign"_qs << true;
    QTest::newRow("unmodified text") << u"small"_qs << false;
}

void TestLeftChanges::openOverChangesKeepsThem()
{
    QFETCH(QString, how);
    QFETCH(bool, modified);
    MainFormFixture f;
    const QString first = f.folder() + u"first.txt"_qs;
    const QString second = f.folder() + u"second.txt"_qs;
    writeFileBytes(first, "the first file");
    QByteArray secondBytes = how == u"foreign" ? u"二つ目のファイル"_qs.toUtf8() : "the second file";
    while (how == u"large" && secondBytes.size() <= DocumentLoader::DefaultThreshold)
        secondBytes += "\r\n\x82\xa0\x82\xa2 a line of the large file";
    writeFileBytes(second, secondBytes);
    f.form().openDocument(first);
    if (modified) {
        f.text().setCaret(4);
        typeText(&f.text(), u"未保存の"_qs);
    }
    const QString text = f.document();

    ScriptedDialogs& d = f.dialogs();
    d.clear();
    d.answerFile(second);
    if (how == u"foreign")
        d.answer(Dialogs::Answer::Yes); // read as UTF-8
    f.form().LoadButton->click();
    QTRY_VERIFY_WITH_TIMEOUT(!f.form().Loader->isLoading(), 60000);
    // Nothing more was asked than the file, and how to read it.
    QCOMPARE(d.questions().size(), qsizetype(how == u"foreign" ? 1 : 0));
    QCOMPARE(d.errors(), QStringList());
    QCOMPARE(f.form().Core.FileName, second);
    QVERIFY(!f.text().isModified());
    QVERIFY(f.document().startsWith(how == u"foreign" ? u"二つ目"_qs : u"the second"_qs));

    const QList<JournalContents> onDisk = journalsOnDisk(f);
    QCOMPARE(onDisk.size(), qsizetype(modified ? 1 : 0));
    if (modified)
        QCOMPARE(onDisk.first().left, JournalLeft::ByOpen);

    // The run ends as a crash ends it; the next start offers the replaced text.
    d.clear();
    if (modified)
        d.answer(Dialogs::Answer::Yes);
    f.restart();
    if (!modified) {
        QCOMPARE(d.questions(), QStringList());
        return;
    }
    QCOMPARE(d.questions().size(), qsizetype(1));
    QCOMPARE(d.questions().first(), expectedQuestion(d.questions().first(), first, kByOpen));
    QTRY_VERIFY_WITH_TIMEOUT(!f.form().Loader->isLoading(), 60000);
    QCOMPARE(f.document(), text);
    QCOMPARE(f.form().Core.FileName, first);
    QVERIFY(f.text().isModified());
    QCOMPARE(readFileBytes(first), QByteArray("the first file"));
}

// Typing goes on in the file opened: its changes are a journal of their own, the latest
// offered first; the replaced text waits for its own question.
void TestLeftChanges::changesAfterTheOpenAreAJournalOfTheirOwn()
{
    MainFormFixture f;
    const QString first = f.folder() + u"first.txt"_qs;
    const QString second = f.folder() + u"second.txt"_qs;
    writeFileBytes(first, "the first file");
    writeFileBytes(second, "the second file");
    f.form().openDocument(first);
    typeText(&f.text(), u"一つ目に"_qs);
    const QString firstText = f.document();
    f.form().openDocument(second);
    typeText(&f.text(), u"二つ目に"_qs);
    const QString secondText = f.document();
    CrashJournal::of(f.text())->waitUntilWritten();
    QCOMPARE(journalIds(recovery(f)).size(), qsizetype(2));

    ScriptedDialogs& d = f.dialogs();
    d.clear();
    d.answer(Dialogs::Answer::Cancel);
    d.answer(Dialogs::Answer::Yes);
    f.restart();
    const QStringList asked = d.questions();
    QCOMPARE(asked.size(), qsizetype(2));
    QCOMPARE(asked[0], expectedQuestion(asked[0], second, QString()));
    QCOMPARE(asked[1], expectedQuestion(asked[1], first, kByOpen));
    QCOMPARE(f.document(), firstText);
    QCOMPARE(f.form().Core.FileName, first);

    // The one kept is asked about again, still first.
    d.clear();
    d.answer(Dialogs::Answer::Yes);
    f.restart();
    QCOMPARE(d.questions().size(), qsizetype(1));
    QCOMPARE(f.document(), secondText);
    QCOMPARE(f.form().Core.FileName, second);
}

QTEST_MAIN(TestLeftChanges)
#include "tst_left_changes.moc"
