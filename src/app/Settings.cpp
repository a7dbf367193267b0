#include "app/TMainForm.h"
#include "core/Messages.h"

#include "core/SettingsKeys.h"
#include "platform/AtomicWrite.h"
#include "platform/ColorText.h"
#include "platform/Cp932.h"
#include "platform/Guard.h"
#include "platform/IniFile.h"
#include "platform/PlatformError.h"
#include "platform/RichEdit.h"
#include "platform/WindowBounds.h"
#include "tools/TNewForm.h"
#include "tools/TPrintForm.h"
#include "tools/TSearchForm.h"

#include <QDir>
#include <QFile>
#include <QScreen>
#include <QSplitter>
#include <cmath>

namespace {

constexpr int CommandEditHeight = 83;

QString settingsPath(const TMainForm& form)
{
    return form.Folder.file(QStringLiteral("korvan.ini"));
}

// Empty when the file is missing or unreadable: every key then takes its default.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates the folder a default backup path would be in: one level, errors ignored.
void makeBackupFolder(const QString& defaultPath)
{
    if (!QFile::exists(defaultPath))
        QDir().mkdir(defaultPath.left(defaultPath.lastIndexOf(u'/')));
}

// The settings of a first start; false when they cannot be written.
bool createDefaultSettings(const TMainForm& form)
{
    const SettingsValues defaults = defaultSettings(form.Folder);
    makeBackupFolder(defaults.IntervalBackupFileName);
    makeBackupFolder(defaults.BackupFileName);
    const Cp932::Encoded encoded = Cp932::encode(firstStartSettingsText(defaults));
    return encoded.badIndex < 0 && writeFileAtomically(settingsPath(form), encoded.bytes);
}

// A colour as read is kept with the editor, so a name such as "clWindow" or "clNone" is
// written back as it was while the colour stays unchanged.
const char* const ReadColorValue = "korvanReadColorValue";
const char* const ReadColorShown = "korvanReadColorShown";

QByteArray colorProperty(const char* base, QPalette::ColorRole role)
{
    return QByteArray(base) + (role == QPalette::Base ? "Base" : "Text");
}

void applyColor(RichEdit* edit, QPalette::ColorRole role, const QString& text)
{
    const quint32 value = ColorText::fromText(text);
    const QColor color = ColorText::toColor(value);
    if (color.isValid()) {
        QPalette p = edit->palette();
        p.setColor(role, color);
        edit->setPalette(p);
    }
    edit->setProperty(colorProperty(ReadColorValue, role), value);
    edit->setProperty(colorProperty(ReadColorShown, role), edit->palette().color(role));
}

QString colorText(const RichEdit* edit, QPalette::ColorRole role)
{
    const QColor current = edit->palette().color(role);
    const QVariant value = edit->property(colorProperty(ReadColorValue, role));
    if (value.isValid() && edit->property(colorProperty(ReadColorShown, role)) == current)
        return ColorText::toText(value.toUInt());
    return ColorText::toText(ColorText::fromColor(current));
}

void applyFontSize(RichEdit* edit, int points)
{
    QFont font = edit->font();
    if (points > 0)
        font.setPointSize(points);
    edit->setFont(font);
}

int fontSize(const RichEdit* edit)
{
    const QFont font = edit->font();
    if (font.pointSizeF() > 0)
        return int(std::lround(font.pointSizeF()));
    return int(std::lround(font.pixelSize() * 72.0 / edit->logicalDpiY()));
}

// A minimised window keeps the bounds it returns to; a maximised one has the bounds it shows.
QRect currentOuterBounds(const QWidget& window)
{
    // Qt learns a frame's new extents only some events after a maximise, if at all (openbox
    // drops the borders without moving the client again); the work area is what a maximised
    // window covers.
    if ((window.windowState() & Qt::WindowMaximized) &&
        !(window.windowState() & Qt::WindowMinimized) && window.screen())
        return window.screen()->availableGeometry();
    const QRect outer = outerBounds(window);
    if (!(window.windowState() & Qt::WindowMinimized))
        return outer;
    const QRect normal = window.normalGeometry();
    const QMargins frame(
        window.geometry().left() - outer.left(), window.geometry().top() - outer.top(),
        outer.right() - window.geometry().right(), outer.bottom() - window.geometry().bottom());
    return normal.marginsAdded(frame);
}

// The values as the windows and controls show them now.
SettingsValues currentSettings(const TMainForm& form)
{
    SettingsValues v;
    // Where the window system tells no positions, the places read at start are written back:
    // the windows report 0,0 there wherever they are.
    const bool positionsKnown = windowPositionsKnown();
    const QRect bounds = currentOuterBounds(form);
    v.Top = positionsKnown ? bounds.top() : form.ReadPosition.y();
    v.Left = positionsKnown ? bounds.left() : form.ReadPosition.x();
    v.Width = bounds.width();
    v.Height = bounds.height();
    v.Splitter = form.CommandEdit->mapTo(form.centralWidget(), QPoint()).y();
    v.TextEditBGColor = colorText(form.TextEdit, QPalette::Base);
    v.CommandEditBGColor = colorText(form.CommandEdit, QPalette::Base);
    v.TextEditFontSize = fontSize(form.TextEdit);
    v.CommandEditFontSize = fontSize(form.CommandEdit);
    v.TextEditFontColor = colorText(form.TextEdit, QPalette::Text);
    v.CommandEditFontColor = colorText(form.CommandEdit, QPalette::Text);
    v.TextEditWrap = form.TextEdit->wordWrap();
    v.CommandEditWrap = form.CommandEdit->wordWrap();
    const EditorState& s = form.State;
    const QRect search = form.SearchForm->frameGeometry();
    v.SearchFormTop = positionsKnown ? search.top() : s.SearchFormTop;
    v.SearchFormLeft = positionsKnown ? search.left() : s.SearchFormLeft;
    const QRect viewer = currentOuterBounds(*form.NewForm);
    v.NewFormTop = positionsKnown ? viewer.top() : s.NewFormTop;
    v.NewFormLeft = positionsKnown ? viewer.left() : s.NewFormLeft;
    v.NewFormWidth = viewer.width();
    v.NewFormHeight = viewer.height();
    const QRect print = form.PrintForm->frameGeometry();
    v.PrintFormTop = positionsKnown ? print.top() : s.PrintFormTop;
    v.PrintFormLeft = positionsKnown ? print.left() : s.PrintFormLeft;
    v.ManuscriptZoom = s.ManuscriptZoom;
    v.IntervalBackupFileName = form.Core.IntervalBackupFileName;
    v.BackupFileName = form.Core.BackupFileName;
    return v;
}

// Written over the file as it is now: lines edited meanwhile by hand stay. A file that is there
// but cannot be read is left alone: writing only our keys would drop the user's other lines.
void writeSettingsFile(const QString& path, const SettingsValues& values)
{
    QFile file(path);
    QByteArray old;
    if (file.exists()) {
        if (!file.open(QIODevice::ReadOnly))
            throw PlatformError(Messages::cannotWrite(path));
        old = file.readAll();
        if (file.error() != QFileDevice::NoError)
            throw PlatformError(Messages::cannotWrite(path));
    }
    IniFile ini = IniFile::fromBytes(old);
    writeSettings(ini, values);
    const std::optional<QByteArray> bytes = ini.toBytes();
    if (!bytes || !writeFileAtomically(path, *bytes))
        throw PlatformError(Messages::cannotWrite(path));
}

} // namespace

void TMainForm::FormCreate()
{
    if (!QFile::exists(settingsPath(*this)) && !createDefaultSettings(*this)) {
        SettingsKept = false;
        dialogs().message(QStringLiteral("%1 に設定ファイルを作れません。設定は保存されません。")
                              .arg(QDir::toNativeSeparators(Folder.path)));
    }
    const SettingsValues v =
        readSettings(IniFile::fromBytes(readAll(settingsPath(*this))), defaultSettings(Folder));
    setOuterBounds(*this, {v.Left, v.Top, v.Width, v.Height});
    ReadPosition = {v.Left, v.Top};
    // Splitter is read, but the command editor keeps its own height.
    applyColor(TextEdit, QPalette::Base, v.TextEditBGColor);
    applyColor(CommandEdit, QPalette::Base, v.CommandEditBGColor);
    applyFontSize(TextEdit, v.TextEditFontSize);
    applyFontSize(CommandEdit, v.CommandEditFontSize);
    applyColor(TextEdit, QPalette::Text, v.TextEditFontColor);
    applyColor(CommandEdit, QPalette::Text, v.CommandEditFontColor);
    TextEdit->setWordWrap(v.TextEditWrap);
    CommandEdit->setWordWrap(v.CommandEditWrap);
    State.SearchFormTop = v.SearchFormTop;
    State.SearchFormLeft = v.SearchFormLeft;
    State.NewFormTop = v.NewFormTop;
    State.NewFormLeft = v.NewFormLeft;
    State.NewFormWidth = v.NewFormWidth;
    State.NewFormHeight = v.NewFormHeight;
    State.PrintFormTop = v.PrintFormTop;
    State.PrintFormLeft = v.PrintFormLeft;
    State.ManuscriptZoom = v.ManuscriptZoom;
    Core.IntervalBackupFileName = v.IntervalBackupFileName;
    Core.BackupFileName = v.BackupFileName;

    // Every run starts with the command editor at its own height, whatever was stored.
    Splitter1->setSizes({std::max(1, Splitter1->height() - CommandEditHeight), CommandEditHeight});
    setTitle();
}

bool TMainForm::FormClose()
{
    if (dialogs().confirm(QStringLiteral("終了します。"), Dialogs::Buttons::YesNo) !=
        Dialogs::Answer::Yes)
        return false;
    // The program ends even when its settings cannot be kept.
    if (SettingsKept)
        guarded(dialogs(),
                [this] { writeSettingsFile(settingsPath(*this), currentSettings(*this)); });
    return true;
}
