// Replace-all and forward search on generated Japanese documents of 2 MB and 20 MB (CP932
// bytes): the pure loop, the whole button press on a real window, and their growth.
#include "app/TMainForm.h"
#include "platform/RichEdit.h"
#include "platform/ScriptedDialogs.h"
#include "tools/ReplaceAll.h"
#include "tools/TSearchForm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QToolButton>
#include <cstdio>

namespace {

// 19 double-byte characters and CR LF: 40 bytes and one 猫 per line.
const QString kLine = QStringLiteral("吾輩は猫である。名前はまだ無い。どこで\r\n");

QString document(qsizetype megabytes)
{
    const qsizetype lines = megabytes * 1024 * 1024 / 40;
    QString text;
    text.reserve(lines * kLine.size() + 8);
    for (qsizetype i = 0; i < lines; ++i)
        text += kLine;
    return text;
}

void print(const char* name, double value, const char* unit)
{
    std::printf("%s %.1f %s\n", name, value, unit);
    std::fflush(stdout);
}

double pureReplaceAll(const QString& text, qsizetype* count)
{
    QElapsedTimer t;
    t.start();
    const ReplaceAllResult r = replaceAll(text, 0, 0, QStringLiteral("猫"), QStringLiteral("ねこ"));
    const double ms = t.nsecsElapsed() / 1e6;
    *count = r.count;
    return ms;
}

double press(QToolButton* button)
{
    QElapsedTimer t;
    t.start();
    button->click();
    return t.nsecsElapsed() / 1e6;
}

struct Figures
{
    double pure, button, search;
};

Figures measure(TMainForm& form, qsizetype megabytes)
{
    Figures f{};
    const QString text = document(megabytes);
    qsizetype count = 0;
    f.pure = pureReplaceAll(text, &count);
    const QByteArray prefix = "replace_all_pure_" + QByteArray::number(megabytes) + "MB";
    print(prefix.constData(), f.pure, "ms");
    print(("matches_" + QByteArray::number(megabytes) + "MB").constData(), double(count), "count");

    TSearchForm& search = *form.SearchForm;
    form.TextEdit->setText(text);
    search.SearchMemo->setPlainText(QStringLiteral("猫"));
    search.NewMemo->setPlainText(QStringLiteral("ねこ"));
    form.TextEdit->setCaret(0);
    f.button = press(search.SpeedButton4);
    print(("replace_all_button_" + QByteArray::number(megabytes) + "MB").constData(), f.button,
          "ms");

    // The only match is the last line; the search starts at the top.
    form.TextEdit->setText(text + QStringLiteral("最後の一行"));
    search.SearchMemo->setPlainText(QStringLiteral("最後"));
    form.TextEdit->setCaret(0);
    f.search = press(search.SpeedButton1);
    print(("forward_search_last_" + QByteArray::number(megabytes) + "MB").constData(), f.search,
          "ms");
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    ScriptedDialogs dialogs;
    TMainForm form(ProgramFolder{dir.path() + u'/'}, dialogs);

    const Figures small = measure(form, 2);
    const Figures large = measure(form, 20);
    print("replace_all_pure_growth_2_to_20MB", large.pure / small.pure, "x");
    print("replace_all_button_growth_2_to_20MB", large.button / small.button, "x");
    print("forward_search_growth_2_to_20MB", large.search / small.search, "x");
    return 0;
}
