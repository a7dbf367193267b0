#include "app/TMainForm.h"
#include "document/CrashJournal.h"
#include "document/DocumentActions.h"
#include "document/DocumentFile.h"
#include "document/DocumentGuard.h"
#include "document/DocumentLoader.h"
#include "document/ForeignFiles.h"
#include "document/WriteLeftovers.h"
#include "platform/Guard.h"
#include "platform/PlatformError.h"
#include "platform/RichEdit.h"

#include <QFileInfo>
#include <QProgressBar>

// While a file loads, the editor holds part of it: new, open and save wait for it.

void TMainForm::NewButtonClick()
{
    newDocument(context());
    setTitle();
}

void TMainForm::LoadButtonClick()
{
    context().guard.requireLoaded();
    const std::optional<QString> path = dialogs().openFileName(Remembered.OpenDialog1);
    if (path)
        openDocument(*path);
}

void TMainForm::openAtStart(const QString& path)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    // Restored unsaved text is not replaced (and its journal not ended) by the file.
    if (Journal->isRestoring() || (Journal->isActive() && TextEdit->isModified())) {
        dialogs().message(
            QStringLiteral("復元した文書を残すため、%1 は開きませんでした").arg(absolute));
        return;
    }
    guarded(dialogs(), [&] { openDocument(absolute); });
}

void TMainForm::filesDropped(const QStringList& paths)
{
    openDocument(QFileInfo(paths.first()).absoluteFilePath());
}

// Opening asks nothing about unsaved changes: they stay in their journal instead, offered at
// the next start.
void TMainForm::keepReplacedChanges(bool modified)
{
    if (modified)
        Journal->leave(JournalLeft::ByOpen);
}

void TMainForm::openDocument(const QString& path)
{
    context().guard.requireLoaded();
    if (!Loader->loadsInSteps(path)) {
        if (const std::optional<ForeignText> foreign = askForeignText(dialogs(), path)) {
            keepReplacedChanges(TextEdit->isModified());
            {
                const CrashJournal::Pause pause(*Journal);
                TextEdit->setText(foreign->text);
            }
            documentLoaded(path, 0, foreign->bytes, foreign->encoding);
            return;
        }
        qsizetype invalidBytes = 0;
        const QByteArray bytes = readDocumentBytes(path);
        keepReplacedChanges(TextEdit->isModified());
        {
            // The journal starts over from these bytes once they are in.
            const CrashJournal::Pause pause(*Journal);
            invalidBytes = loadDocumentBytes(*TextEdit, bytes);
        }
        documentLoaded(path, invalidBytes, bytes);
        return;
    }
    // A print lays the live document out again after every change.
    context().guard.requireNotPrinting();
    LoadProgress->setValue(0);
    LoadProgress->show();
    m_replacesChanges = TextEdit->isModified();
    Loader->open(path);
}

void TMainForm::documentLoaded(const QString& path, qsizetype invalidBytes,
                               const QByteArray& bytes, ForeignEncoding encoding)
{
    keepReplacedChanges(std::exchange(m_replacesChanges, false)); // a load in steps: only now
    Journal->startLoaded(path, bytes, qint64(encoding));
    Core.FileName = path;
    Core.convertedFrom =
        encoding == ForeignEncoding::None ? QString() : foreignEncodingName(encoding);
    setTitle();
    TextEdit->setModified(false);
    if (invalidBytes > 0)
        dialogs().message(
            QStringLiteral("このファイルには CP932 として読めないバイトが %1 個あります。"
                           "そのバイトは保存するときに元のまま書き戻します。")
                .arg(invalidBytes));
    if (const QString notice = writeLeftoversNotice(path); !notice.isEmpty())
        dialogs().message(notice);
}

void TMainForm::createLoader()
{
    Loader = new DocumentLoader(*TextEdit, this);
    LoadProgress = new QProgressBar(Panel1);
    LoadProgress->setObjectName(QStringLiteral("LoadProgress"));
    LoadProgress->setGeometry(168, 3, 150, 19);
    LoadProgress->setFormat(QStringLiteral("読込中 %p%"));
    LoadProgress->setAccessibleName(QStringLiteral("読込の進み具合"));
    LoadProgress->setFocusPolicy(Qt::NoFocus);
    LoadProgress->hide();
    connect(Loader, &DocumentLoader::progressed, LoadProgress, &QProgressBar::setValue);
    Loader->setForeignQuestion([this](const QString& path, ForeignEncoding encoding) {
        return askToReadForeign(dialogs(), path, encoding);
    });
    connect(Loader, &DocumentLoader::loaded, this,
            [this](const QString& path, qsizetype invalidBytes) {
                LoadProgress->hide();
                if (Journal->isRestoring()) {
                    Loader->takeLoadedBytes(); // the journal has its own base
                    guarded(dialogs(), [&] { documentRestored(path, Journal->finishRestore()); });
                    setTitle();
                    return;
                }
                guarded(dialogs(), [&] {
                    documentLoaded(path, invalidBytes, Loader->takeLoadedBytes(),
                                   Loader->encoding());
                });
            });
    connect(Loader, &DocumentLoader::failed, this, [this](const QString& message) {
        LoadProgress->hide();
        if (Journal->isRestoring())
            Journal->dropRestore();
        const bool replacedChanges = std::exchange(m_replacesChanges, false);
        // Failing halfway (out of memory) leaves part of the file: never under its old name.
        if (TextEdit->loadReplacedText()) {
            keepReplacedChanges(replacedChanges);
            TextEdit->clearText();
            Journal->startClean();
            Core.FileName = KorvanCore::Untitled;
            setTitle();
        }
        guarded(dialogs(), [&] { throw PlatformError(message); });
    });
}

void TMainForm::SaveButtonClick()
{
    if (saveDocument(context()))
        setTitle();
}

void TMainForm::SaveAsClick()
{
    if (saveDocumentAs(context()))
        setTitle();
}

void TMainForm::ExitClick()
{
    const bool wasConverted = !Core.convertedFrom.isEmpty();
    const ExitStep step = saveBeforeExit(context());
    // Saved as CP932: the title no longer names the other encoding (it stays otherwise).
    if (wasConverted && Core.convertedFrom.isEmpty())
        setTitle();
    if (step == ExitStep::Stay)
        return;
    m_discardAtQuit = step == ExitStep::Discard;
    close();
    m_discardAtQuit = false;
}
