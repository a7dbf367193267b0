#pragma once

#include "platform/Dialogs.h"
#include "text/ManuscriptLayout.h"
#include "tools/Printer.h"

#include <QPageLayout>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

class DocumentLines;
class ManuscriptPages;
class ManuscriptView;
class QComboBox;
class QLabel;
class QSpinBox;
class QToolButton;
struct EditorContext;

// The document on vertical manuscript paper, a sheet at a time, with print and PDF.
//
// The sheets are read from the editor's document where it lies, with no copy of the text, when
// the window opens and again a moment after the last edit while it is open; each read is one
// pass over the text, taken a step at a time between events, and lays out no sheet. A sheet is
// shown as soon as the read has found it; the count follows when the read is done. After an
// edit the sheets shown stay until the next read has found them; paging to a sheet not laid
// out before the edit reads on to it, a step at a time, and shows it when found; meanwhile the
// bar says how far the read is. A print or PDF job first reads the text afresh the same way,
// copying it as it goes, and begins on that copy once the whole text is read unchanged (an edit
// meanwhile starts the read again), so typing on does not change a job.
class TManuscriptForm : public QWidget
{
    Q_OBJECT
public:
    TManuscriptForm(EditorContext& context, QWidget* owner);
    ~TManuscriptForm() override;

    QToolButton* PrintButton = nullptr; // 印刷
    QToolButton* PdfButton = nullptr;   // PDF に保存
    QToolButton* AbortButton = nullptr; // 中止
    QComboBox* FormatBox = nullptr;     // the sheet's format: 20 × 20, 20 × 10, gridless ones
    QSpinBox* PageBox = nullptr;        // the sheet shown, from 1
    QLabel* PageCountLabel = nullptr;   // "/ M"
    QLabel* ProgressLabel = nullptr;    // how far a running job is
    ManuscriptView* PageView = nullptr;

    // Reads the text now and shows the sheet holding the caret.
    void showAtCaret();
    // Calls f with the sheets once the text is read (at once if it is).
    void whenCounted(std::function<void(int sheets)> f);
    // 0-based.
    int page() const { return m_page; }
    int pageCount() const;
    void setPage(int page);
    // One of ManuscriptFormat::offered(); the sheets are read again in it.
    void setFormat(const ManuscriptFormat& format);
    const ManuscriptFormat& format() const { return m_format; }
    // The paper a format is printed and saved on: the standard sheet on JIS B4 landscape, the
    // size such paper is made in; 20 × 10 on B5 portrait (half of it); the gridless ones on A4
    // landscape, as contests ask.
    static QPageLayout paperFor(const ManuscriptFormat& format);

    void PrintButtonClick();
    void PdfButtonClick();
    void AbortButtonClick();

    Printer& printerObject() { return m_printer; }
    const std::shared_ptr<ManuscriptPages>& pages() const { return m_pages; }

    // The text read between two looks at the events: a few milliseconds' work.
    static constexpr qsizetype ReadStepUnits = qsizetype(1) << 18;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void readText();
    void readStep(qsizetype units = ReadStepUnits);
    void readAllNow();
    void readOnToShownPage();
    void showReading();
    void readForJob();
    void jobTextRead();
    void endPreparing();
    void showCount();
    void textEdited();
    void showProgress(int page, int pageCount);
    void jobEnded(const QString& error);
    void startedJob();
    void preparePaper();
    std::shared_ptr<ManuscriptPages> pagesForJob();
    QString title() const;
    void retitle();

    EditorContext& m_context;
    Printer m_printer;
    std::shared_ptr<ManuscriptPages> m_pages;   // shown
    std::shared_ptr<ManuscriptPages> m_reading; // still being read (may be the one shown)
    int m_page = 0;
    int m_caret = -1; // the document position to open at when found; -1: keep the sheet
    QTimer m_reread;
    QTimer m_readStep;
    std::function<void(int)> m_whenCounted;
    // A job waiting for its read of the text: what to do with it.
    enum class Preparing { Nothing, Print, Pdf };
    Preparing m_preparing = Preparing::Nothing;
    QString m_pdfPath;
    std::shared_ptr<DocumentLines> m_readLines; // the lines m_reading reads
    Dialogs::PrintRequest m_printRequest;
    bool m_paperChosen = false;
    ManuscriptFormat m_format;
};
