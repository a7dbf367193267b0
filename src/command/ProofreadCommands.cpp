/*
 * Runs the word search and the style check over a copy of the document text. A handler gathers its
 * input first, does the slow part in runInBackground, then writes a summary line to the command
 * pane. When there is something to list, the listing goes into ViewText and the matching result
 * code is set; otherwise the code stays as it was.
 */
#include "command/ProofreadCommands.h"

#include "command/BackgroundWork.h"
#include "command/CommandContext.h"
#include "core/FoldedFind.h"
#include "core/KanaFold.h"
#include "core/ListingFollow.h"
#include "core/StyleCheck.h"
#include "core/StyleSettings.h"
#include "platform/Cp932.h"
#include "platform/IniFile.h"
#include "platform/Migemo.h"
#include "platform/RichEdit.h"

#include <QFile>

namespace {

// A missing or unreadable file gives empty bytes instead of an error, so the style check also runs
// without its ini file or pair list.
QByteArray readIfThere(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Romaji as a writer types it, in either width.
bool isRomaji(QStringView text)
{
    const QString folded = foldForSearch(text).text;
    // Without this test an empty text would pass the loop below and count as romaji.
    if (folded.isEmpty())
        return false;
    for (const QChar c : folded)
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'-'))
            return false;
    return true;
}

} // namespace

CommandOutcome runFind(CommandContext& context, const CommandCall& call)
{
    // From the menu there is no argument: the selection is what to look for.
    const QString needle =
        call.command >= 0 ? call.arg1.toString() : context.textEdit.selectedText();
    context.commandEdit.clearText();
    if (needle.isEmpty()) {
        context.commandEdit.addLine(QStringLiteral("探す語が空です。"));
        return CommandOutcome::Ran;
    }
    FoldedFind find(needle);
    const bool romaji = isRomaji(needle);
    const QString text = context.textEdit.text();
    QString note;
    std::vector<TextMatch> matches;
    QString listing;
    // The lambda writes to the locals by reference and the lines below read them, so the call must
    // not return before the work is done. It searches the copy in text, not the editor.
    runInBackground(context, QStringLiteral("「%1」を探しています…").arg(needle), [&] {
        // The dictionary is read at the first romaji search: that, too, off the window.
        if (romaji) {
            const Migemo& migemo = Migemo::shared();
            if (!migemo.isLoaded())
                note = QStringLiteral("ローマ字から漢字やかなを探すには %1 を入れてください。")
                           .arg(Migemo::DictionaryPackage);
            else if (find.addReadings(migemo.query(foldForSearch(needle).text)))
                note = QStringLiteral("ローマ字の読みも探しました。");
        }
        matches = find.matches(text);
        if (!matches.empty())
            listing = findListing(text, matches);
    });
    // The two-argument arg() fills both places in one pass, so a "%2" inside the needle is not
    // replaced by the count.
    context.commandEdit.addLine(matches.empty()
                                    ? QStringLiteral("「%1」は見つかりません。").arg(needle)
                                    : QStringLiteral("「%1」が %2 個見つかりました。")
                                          .arg(needle, QString::number(matches.size())));
    if (!note.isEmpty())
        context.commandEdit.addLine(note);
    if (!matches.empty()) {
        context.core.ViewText = std::move(listing);
        rememberFindText(needle);
        context.result = FindResult;
    }
    return CommandOutcome::Ran;
}

CommandOutcome runCheckStyle(CommandContext& context, const CommandCall&)
{
    const StyleRules rules = styleRulesFrom(
        IniFile::fromBytes(readIfThere(context.folder.file(QStringLiteral("korvan.ini")))));
    std::vector<VariantPair> pairs;
    if (rules[StyleRule::UserPairs])
        pairs = parseVariantPairs(
            Cp932::decode(readIfThere(context.folder.file(VariantListFile))).text);
    const QString text = context.textEdit.text();
    qsizetype findings = 0;
    QString listing;
    runInBackground(context, QStringLiteral("文体を確かめています…"), [&] {
        const std::vector<StyleFinding> found = checkStyle(text, rules, pairs);
        // found ends with the lambda, so the count is carried out on its own for the summary.
        findings = qsizetype(found.size());
        if (findings > 0)
            listing = styleListing(text, found);
    });
    context.commandEdit.clearText();
    context.commandEdit.addLine(styleSummary(findings));
    if (findings > 0) {
        context.core.ViewText = std::move(listing);
        context.result = CheckStyleResult;
    }
    return CommandOutcome::Ran;
}
