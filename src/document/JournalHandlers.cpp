#include "app/TMainForm.h"

#include "document/CrashJournal.h"
#include "document/DocumentFile.h"
#include "document/DocumentLoader.h"
#include "document/EncodingDetection.h"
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
    // Summaries for the question: a journal of a large document is read whole off the window.
    for (LeftJournal& left :
         takeLeftJournals(Folder.file(QStringLiteral("recovery/")), journal::Reading::Summary)) {
        const Dialogs::Answer answer =
            dialogs().confirm(restoreQuestion(left.contents), Dialogs::Buttons::YesNoCancel);
        if (answer == Dialogs::Answer::No)
            left.lock->removeFiles();
        if (answer != Dialogs::Answer::Yes)
            continue; // a kept one's lock goes with left
        const QString name = left.contents.fileName;
        guarded(dialogs(), [&] {
            // A large document or many changes are rebuilt on the loader's worker and go in
            // as a large file does, in steps; the loader's end finishes.
            if (CrashJournal::restoresInSteps(left, Loader->threshold())) {
                LoadProgress->setValue(0);
                LoadProgress->show();
                Loader->startMade(name, Journal->beginRestore(std::move(left)));
                return;
            }
            documentRestored(name, Journal->restore(std::move(left)));
        });
        setTitle();
        return;
    }
    QDir().rmdir(Folder.file(QStringLiteral("recovery"))); // when nothing is left in it
}

void TMainForm::documentRestored(const QString& name, qint64 encoding)
{
    Core.FileName = name;
    // Still what it was read from: a save writes CP932, and the title says so until then.
    Core.convertedFrom = encoding == 0 ? QString() : foreignEncodingName(ForeignEncoding(encoding));
}
