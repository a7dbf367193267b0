#include "app/TMainForm.h"

#include "document/CrashJournal.h"
#include "document/DocumentFile.h"
#include "document/DocumentLoader.h"
#include "document/JournalFiles.h"
#include "document/JournalRecovery.h"
#include "platform/Guard.h"
#include "platform/PlatformError.h"

#include <QDir>
#include <QProgressBar>

void TMainForm::createJournal()
{
    Journal = new CrashJournal(
        *TextEdit, Folder.file(QStringLiteral("recovery/")), [this] { return Core.FileName; },
        this);
    // Told once, as a failing timer tick is; typing goes on.
    connect(Journal, &CrashJournal::failed, this, [this](const QString& message) {
        guarded(dialogs(), [&] { throw PlatformError(message); });
    });
}

// One journal comes back as the document; the others wait for a later start. Only the
// user's own answer いいえ removes one.
void TMainForm::offerRecovery()
{
    for (LeftJournal& left : takeLeftJournals(Folder.file(QStringLiteral("recovery/")))) {
        const Dialogs::Answer answer =
            dialogs().confirm(restoreQuestion(left.contents), Dialogs::Buttons::YesNoCancel);
        if (answer == Dialogs::Answer::No)
            left.lock->removeFiles();
        if (answer != Dialogs::Answer::Yes)
            continue; // a kept one's lock goes with left
        const QString name = left.contents.fileName;
        guarded(dialogs(), [&] {
            const std::optional<QByteArray> bytes = Journal->beginRestore(std::move(left));
            // A large file goes in as an open does, in steps; the loader's end finishes.
            if (bytes && Loader->loadsInSteps(*bytes)) {
                LoadProgress->setValue(0);
                LoadProgress->show();
                Loader->start(name, *bytes);
                return;
            }
            if (bytes)
                loadDocumentBytes(*TextEdit, *bytes);
            Journal->finishRestore();
            Core.FileName = name;
        });
        setTitle();
        return;
    }
    QDir().rmdir(Folder.file(QStringLiteral("recovery"))); // when nothing is left in it
}
