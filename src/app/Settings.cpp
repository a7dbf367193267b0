#include "app/TMainForm.h"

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
#include <QSplitter>
#include <QTimer>
#include <cmath>

namespace {

const QString Application = QStringLiteral("Application");
const QString System = QStringLiteral("System");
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
    QString text = QStringLiteral("[Application]\r\n"
                                  "Top=100\r\nLeft=100\r\nWidth=480\r\nHeight=420\r\n"
                                  "Splitter=250\r\n"
                                  "TextEditBGColor=clWhite\r\nCommandEditBGColor=clWhite\r\n"
                                  "TextEditFontSize=12\r\nCommandEditFontSize=12\r\n"
                                  "TextEditFontColor=clBlack\r\nCommandEditFontColor=clBlack\r\n"
                                  "TextEditWrap=true\r\nCommandEditWrap=true\r\n"
                                  "SearchFormTop=100\r\nSearchFormLeft=100\r\n"
                                  "NewFormTop=100\r\nNewFormLeft=100\r\n"
                                  "NewFormWidth=300\r\nNewFormHeight=300\r\n"
                                  "PrintFormTop=100\r\nPrintFormLeft=100\r\n"
                                  "\r\n"
                                  "[System]\r\n");
    makeBackupFolder(form.Folder.defaultIntervalBackup());
    text += QStringLiteral("IntervalBackupFileName=") + form.Folder.defaultIntervalBackup() +
            QStringLiteral("\r\n");
    makeBackupFolder(form.Folder.defaultBackup());
    text +=
        QStringLiteral("BackupFileName=") + form.Folder.defaultBackup() + QStringLiteral("\r\n");
    const Cp932::Encoded encoded = Cp932::encode(text);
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

// The frame is known only once the window system has framed the window: until then the
// bounds are taken as the inner size, and corrected at the first show, so the window does not
// grow by its frame at every run.
void applyOuterBounds(TMainForm& form, const QRect& bounds)
{
    setOuterBounds(form, bounds);
    QTimer::singleShot(0, &form, [&form, bounds] {
        if (form.isVisible() && form.frameGeometry().size() != form.size())
            setOuterBounds(form, bounds);
    });
}

// A maximised or minimised window keeps the bounds it returns to.
QRect restoredOuterBounds(const QWidget& window)
{
    const QRect outer = outerBounds(window);
    if (!(window.windowState() &
          (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        return outer;
    const QSize frame = outer.size() - window.size();
    const QRect normal = window.normalGeometry();
    return {normal.topLeft() - QPoint(window.geometry().left() - outer.left(),
                                      window.geometry().top() - outer.top()),
            normal.size() + frame};
}

void writeSettings(TMainForm& form)
{
    const QString path = settingsPath(form);
    // Written over the file as it is now: lines edited meanwhile by hand stay.
    IniFile ini = IniFile::fromBytes(readAll(path));
    const QRect bounds = restoredOuterBounds(form);
    ini.writeInteger(Application, QStringLiteral("Top"), bounds.top());
    ini.writeInteger(Application, QStringLiteral("Left"), bounds.left());
    ini.writeInteger(Application, QStringLiteral("Width"), bounds.width());
    ini.writeInteger(Application, QStringLiteral("Height"), bounds.height());
    ini.writeInteger(Application, QStringLiteral("Splitter"),
                     form.CommandEdit->mapTo(form.centralWidget(), QPoint()).y());
    ini.writeString(Application, QStringLiteral("TextEditBGColor"),
                    colorText(form.TextEdit, QPalette::Base));
    ini.writeString(Application, QStringLiteral("CommandEditBGColor"),
                    colorText(form.CommandEdit, QPalette::Base));
    ini.writeInteger(Application, QStringLiteral("TextEditFontSize"), fontSize(form.TextEdit));
    ini.writeInteger(Application, QStringLiteral("CommandEditFontSize"),
                     fontSize(form.CommandEdit));
    ini.writeString(Application, QStringLiteral("TextEditFontColor"),
                    colorText(form.TextEdit, QPalette::Text));
    ini.writeString(Application, QStringLiteral("CommandEditFontColor"),
                    colorText(form.CommandEdit, QPalette::Text));
    ini.writeBool(Application, QStringLiteral("TextEditWrap"), form.TextEdit->wordWrap());
    ini.writeBool(Application, QStringLiteral("CommandEditWrap"), form.CommandEdit->wordWrap());
    const QRect search = form.SearchForm->frameGeometry();
    ini.writeInteger(Application, QStringLiteral("SearchFormTop"), search.top());
    ini.writeInteger(Application, QStringLiteral("SearchFormLeft"), search.left());
    const QRect viewer = restoredOuterBounds(*form.NewForm);
    ini.writeInteger(Application, QStringLiteral("NewFormTop"), viewer.top());
    ini.writeInteger(Application, QStringLiteral("NewFormLeft"), viewer.left());
    ini.writeInteger(Application, QStringLiteral("NewFormWidth"), viewer.width());
    ini.writeInteger(Application, QStringLiteral("NewFormHeight"), viewer.height());
    const QRect print = form.PrintForm->frameGeometry();
    ini.writeInteger(Application, QStringLiteral("PrintFormTop"), print.top());
    ini.writeInteger(Application, QStringLiteral("PrintFormLeft"), print.left());
    ini.writeString(System, QStringLiteral("IntervalBackupFileName"),
                    form.Core.IntervalBackupFileName);
    ini.writeString(System, QStringLiteral("BackupFileName"), form.Core.BackupFileName);

    const std::optional<QByteArray> bytes = ini.toBytes();
    if (!bytes || !writeFileAtomically(path, *bytes))
        throw PlatformError(QStringLiteral("%1 に書き込めません").arg(path));
}

} // namespace

void TMainForm::FormCreate()
{
    if (!QFile::exists(settingsPath(*this)) && !createDefaultSettings(*this)) {
        SettingsKept = false;
        dialogs().message(QStringLiteral("%1 に設定ファイルを作れません。設定は保存されません。")
                              .arg(QDir::toNativeSeparators(Folder.path)));
    }
    const IniFile ini = IniFile::fromBytes(readAll(settingsPath(*this)));

    auto integer = [&](const char* key, qint32 fallback) {
        return ini.readInteger(Application, QLatin1String(key), fallback);
    };
    auto color = [&](const char* key, const char* fallback) {
        return ini.readString(Application, QLatin1String(key), QLatin1String(fallback));
    };
    const int top = integer("Top", 100);
    const int left = integer("Left", 100);
    const int width = integer("Width", 480);
    applyOuterBounds(*this, {left, top, width, integer("Height", 420)});
    integer("Splitter", 250); // read, but the command editor keeps its own height
    applyColor(TextEdit, QPalette::Base, color("TextEditBGColor", "clWhite"));
    applyColor(CommandEdit, QPalette::Base, color("CommandEditBGColor", "clWhite"));
    applyFontSize(TextEdit, integer("TextEditFontSize", 12));
    applyFontSize(CommandEdit, integer("CommandEditFontSize", 12));
    applyColor(TextEdit, QPalette::Text, color("TextEditFontColor", "clBlack"));
    applyColor(CommandEdit, QPalette::Text, color("CommandEditFontColor", "clBlack"));
    TextEdit->setWordWrap(ini.readBool(Application, QStringLiteral("TextEditWrap"), true));
    CommandEdit->setWordWrap(ini.readBool(Application, QStringLiteral("CommandEditWrap"), true));
    State.SearchFormTop = integer("SearchFormTop", 100);
    State.SearchFormLeft = integer("SearchFormLeft", 100);
    State.NewFormTop = integer("NewFormTop", 100);
    State.NewFormLeft = integer("NewFormLeft", 100);
    State.NewFormWidth = integer("NewFormWidth", 300);
    State.NewFormHeight = integer("NewFormHeight", 300);
    State.PrintFormTop = integer("PrintFormTop", 100);
    State.PrintFormLeft = integer("PrintFormLeft", 100);
    Core.IntervalBackupFileName = ini.readString(System, QStringLiteral("IntervalBackupFileName"),
                                                 Folder.defaultIntervalBackup());
    Core.BackupFileName =
        ini.readString(System, QStringLiteral("BackupFileName"), Folder.defaultBackup());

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
        guarded(dialogs(), [this] { writeSettings(*this); });
    return true;
}
