#include "platform/QtDialogs.h"

#include "platform/CopyableMessageBox.h"

#include <QApplication>
#include <QBoxLayout>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QFontDialog>
#include <QPageSize>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <algorithm>

Dialogs::Answer QtDialogs::confirm(const QString& text, Buttons buttons)
{
    CopyableMessageBox box(QMessageBox::Question, QStringLiteral("確認"), text, parentWidget());
    QPushButton* yes = box.addButton(QStringLiteral("はい(&Y)"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole);
    QPushButton* cancel = nullptr;
    if (buttons == Buttons::YesNoCancel)
        cancel = box.addButton(QStringLiteral("キャンセル"), QMessageBox::RejectRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(cancel ? cancel : no);
    box.exec();
    if (box.clickedButton() == yes)
        return Answer::Yes;
    if (cancel && box.clickedButton() != no)
        return Answer::Cancel;
    return Answer::No;
}

// Centred on the screen, not on a window: the search window's messages stand where they stand
// whichever window is in front.
void QtDialogs::message(const QString& text)
{
    CopyableMessageBox box(QMessageBox::NoIcon, QStringLiteral("Korvan"), text);
    box.addButton(QMessageBox::Ok);
    box.exec();
}

void QtDialogs::error(const QString& text)
{
    CopyableMessageBox box(QMessageBox::Critical, QStringLiteral("Korvan"), text, parentWidget());
    box.addButton(QMessageBox::Ok);
    box.exec();
}

namespace {
QFileDialog* makeFileDialog(QWidget* parent, const Dialogs::FileRequest& request)
{
    auto* dialog = new QFileDialog(parent, request.caption, request.directory);
    dialog->setNameFilters(request.filters);
    if (request.filterIndex >= 0 && request.filterIndex < request.filters.size())
        dialog->selectNameFilter(request.filters.at(request.filterIndex));
    if (!request.fileName.isEmpty())
        dialog->selectFile(request.fileName);
    return dialog;
}
} // namespace

std::optional<QString> QtDialogs::openFileName(const FileRequest& request)
{
    std::unique_ptr<QFileDialog> dialog(makeFileDialog(parentWidget(), request));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return dialog->selectedFiles().constFirst();
}

std::optional<QString> QtDialogs::saveFileName(const FileRequest& request)
{
    std::unique_ptr<QFileDialog> dialog(makeFileDialog(parentWidget(), request));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    // The program asks its own overwrite question.
    dialog->setOption(QFileDialog::DontConfirmOverwrite);
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return std::nullopt;
    return dialog->selectedFiles().constFirst();
}

namespace {
QIcon swatch(const QColor& color)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(color);
    return QIcon(pixmap);
}
} // namespace

// Qt's font dialog has no colour, so it is shown inside a dialog that adds one.
std::optional<QFont> QtDialogs::chooseFont(const QFont& initial, const QColor& initialColor,
                                           QColor* chosenColor)
{
    QDialog dialog(parentWidget());
    dialog.setWindowTitle(QStringLiteral("フォント"));
    auto* fonts = new QFontDialog(initial, &dialog);
    fonts->setOptions(QFontDialog::NoButtons | QFontDialog::DontUseNativeDialog);
    fonts->setWindowFlags(Qt::Widget);
    // Escape inside the embedded dialog would only hide it.
    QObject::connect(fonts, &QDialog::rejected, &dialog, &QDialog::reject);

    QColor color = initialColor;
    auto* colorButton = new QPushButton(swatch(color), QStringLiteral("色(&C)..."), &dialog);
    colorButton->setObjectName(QStringLiteral("fontColorButton"));
    colorButton->setAutoDefault(false);
    QObject::connect(colorButton, &QPushButton::clicked, &dialog, [&] {
        const QColor picked = QColorDialog::getColor(color, &dialog);
        if (picked.isValid()) {
            color = picked;
            colorButton->setIcon(swatch(color));
        }
    });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);

    auto* row = new QHBoxLayout;
    row->addWidget(colorButton);
    row->addStretch();
    row->addWidget(buttons);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(fonts);
    layout->addLayout(row);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    if (chosenColor)
        *chosenColor = color;
    return fonts->currentFont();
}

std::optional<QColor> QtDialogs::chooseColor(const QColor& initial)
{
    const QColor color = QColorDialog::getColor(initial, parentWidget());
    if (!color.isValid())
        return std::nullopt;
    return color;
}

namespace {
// Qt's print dialog sets the printer's default paper on OK, whatever paper the printer object
// held, unless its printer properties were opened and the paper chosen there. The held paper
// (the last choice, or the program's own default) is what the properties open on, and what
// stays when they were never opened. Another printer chosen in the dialog starts afresh.
class KeepPaper : public QObject
{
public:
    KeepPaper(QPrintDialog& dialog, QPrinter& printer)
        : m_dialog(dialog), m_printer(printer), m_name(printer.printerName()),
          m_held(printer.pageLayout().pageSize())
    {
        // The properties are a dialog of their own, made when first needed.
        qApp->installEventFilter(this);
    }
    ~KeepPaper() override { qApp->removeEventFilter(this); }

    void accepted()
    {
        if (m_shown || m_printer.outputFormat() != QPrinter::NativeFormat ||
            m_printer.printerName() != m_name)
            return;
        // Paper the printer lacks gives way to its default, as Qt chose.
        const QList<QPageSize> offered = QPrinterInfo(m_printer).supportedPageSizes();
        if (std::any_of(offered.begin(), offered.end(),
                        [this](const QPageSize& size) { return size.isEquivalentTo(m_held); }))
            m_printer.setPageSize(m_held);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && !m_shown && watched != &m_dialog && within(watched)) {
            if (auto* sizes = watched->findChild<QComboBox*>(QStringLiteral("pageSizeCombo"))) {
                m_shown = true;
                choose(*sizes);
            }
        }
        return false;
    }

private:
    bool within(const QObject* object) const
    {
        for (; object; object = object->parent())
            if (object == &m_dialog)
                return true;
        return false;
    }

    void choose(QComboBox& sizes) const
    {
        if (m_printer.printerName() != m_name)
            return;
        for (int i = 0; i < sizes.count(); ++i) {
            const QVariant size = sizes.itemData(i);
            if (size.metaType() == QMetaType::fromType<QPageSize>() &&
                size.value<QPageSize>().isEquivalentTo(m_held)) {
                sizes.setCurrentIndex(i);
                return;
            }
        }
    }

    QPrintDialog& m_dialog;
    QPrinter& m_printer;
    QString m_name;
    QPageSize m_held;
    bool m_shown = false;
};
} // namespace

bool QtDialogs::printDialog(QPrinter& printer, PrintRequest& request)
{
    QPrintDialog dialog(&printer, parentWidget());
    KeepPaper paper(dialog, printer);
    // Copies, collation and the printer's own settings are always there, as on every desktop.
    QAbstractPrintDialog::PrintDialogOptions options =
        QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintShowPageSize;
    options.setFlag(QAbstractPrintDialog::PrintPageRange, request.pageRange);
    options.setFlag(QAbstractPrintDialog::PrintSelection, request.selection);
    options.setFlag(QAbstractPrintDialog::PrintToFile, request.printToFile);
    dialog.setOptions(options);
    dialog.setMinMax(request.minPage, request.maxPage);
    dialog.setFromTo(request.fromPage, request.toPage);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    paper.accepted();
    if (dialog.printRange() == QAbstractPrintDialog::PageRange) {
        request.fromPage = dialog.fromPage();
        request.toPage = dialog.toPage();
    }
    return true;
}

namespace {
class HideOnShow : public QObject
{
public:
    explicit HideOnShow(QWidget* widget) : m_widget(widget) {}
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show && m_widget)
            m_widget->hide();
        return false;
    }

private:
    QWidget* m_widget;
};
} // namespace

// Qt has no printer-only dialog: the print dialog without its ranges chooses the printer and
// its settings (paper, orientation, sides, copies) for the jobs to come.
bool QtDialogs::printerSetup(QPrinter& printer)
{
    QPrintDialog dialog(&printer, parentWidget());
    KeepPaper paper(dialog, printer);
    dialog.setWindowTitle(QStringLiteral("プリンタの設定"));
    dialog.setOptions(QAbstractPrintDialog::PrintCollateCopies |
                      QAbstractPrintDialog::PrintShowPageSize);
    if (auto* buttons = dialog.findChild<QDialogButtonBox*>())
        if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok))
            ok->setText(QStringLiteral("OK"));
    // Qt shows its page range even without the option (passing it on to the print system),
    // and shows it again each time the dialog is shown.
    HideOnShow hideRange(dialog.findChild<QWidget*>(QStringLiteral("gbPrintRange")));
    dialog.installEventFilter(&hideRange);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    paper.accepted();
    return true;
}
