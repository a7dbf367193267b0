/*
 * Converts a 32-bit colour value to and from its text, and to and from a QColor. Both text
 * directions scan one name table before falling back to a number, so named values survive the
 * round trip. Towards a QColor, the system flag is tested first, then the no-colour value, and
 * only what remains is split into channels.
 */
#include "platform/ColorText.h"

#include "platform/StrToInt.h"

#include <QGuiApplication>
#include <QPalette>
#include <array>

namespace ColorText {
namespace {

struct Named
{
    const char* name;
    quint32 value;
};

constexpr quint32 rgb(quint32 r, quint32 g, quint32 b)
{
    // Nothing is masked, so each argument must be within 0 to 255 or it spills into the next
    // channel. rgb(0, 128, 128) gives 0x808000.
    return r | (g << 8) | (b << 16);
}

constexpr quint32 sys(quint32 index)
{
    return SystemFlag | index;
}

// Looked up in this order: a value maps to the first name that has it.
constexpr std::array<Named, 42> Names{{
    {"clBlack", rgb(0, 0, 0)},
    {"clMaroon", rgb(128, 0, 0)},
    {"clGreen", rgb(0, 128, 0)},
    {"clOlive", rgb(128, 128, 0)},
    {"clNavy", rgb(0, 0, 128)},
    {"clPurple", rgb(128, 0, 128)},
    {"clTeal", rgb(0, 128, 128)},
    {"clGray", rgb(128, 128, 128)},
    {"clSilver", rgb(192, 192, 192)},
    {"clRed", rgb(255, 0, 0)},
    {"clLime", rgb(0, 255, 0)},
    {"clYellow", rgb(255, 255, 0)},
    {"clBlue", rgb(0, 0, 255)},
    {"clFuchsia", rgb(255, 0, 255)},
    {"clAqua", rgb(0, 255, 255)},
    {"clWhite", rgb(255, 255, 255)},
    {"clScrollBar", sys(0)},
    {"clBackground", sys(1)},
    {"clActiveCaption", sys(2)},
    {"clInactiveCaption", sys(3)},
    {"clMenu", sys(4)},
    {"clWindow", sys(5)},
    {"clWindowFrame", sys(6)},
    {"clMenuText", sys(7)},
    {"clWindowText", sys(8)},
    {"clCaptionText", sys(9)},
    {"clActiveBorder", sys(10)},
    {"clInactiveBorder", sys(11)},
    {"clAppWorkSpace", sys(12)},
    {"clHighlight", sys(13)},
    {"clHighlightText", sys(14)},
    {"clBtnFace", sys(15)},
    {"clBtnShadow", sys(16)},
    {"clGrayText", sys(17)},
    {"clBtnText", sys(18)},
    {"clInactiveCaptionText", sys(19)},
    {"clBtnHighlight", sys(20)},
    {"cl3DDkShadow", sys(21)},
    {"cl3DLight", sys(22)},
    {"clInfoText", sys(23)},
    {"clInfoBk", sys(24)},
    {"clNone", None},
}};

// The palette entry closest in meaning to each system-colour index.
constexpr std::array<QPalette::ColorRole, 25> SystemRoles{
    QPalette::Button,
    QPalette::Window,
    QPalette::Highlight,
    QPalette::Window,
    QPalette::Window,
    QPalette::Base,
    QPalette::Shadow,
    QPalette::WindowText,
    QPalette::Text,
    QPalette::HighlightedText,
    QPalette::Window,
    QPalette::Window,
    QPalette::Dark,
    QPalette::Highlight,
    QPalette::HighlightedText,
    QPalette::Button,
    QPalette::Mid,
    QPalette::PlaceholderText,
    QPalette::ButtonText,
    QPalette::WindowText,
    QPalette::Light,
    QPalette::Shadow,
    QPalette::Midlight,
    QPalette::ToolTipText,
    QPalette::ToolTipBase,
};

} // namespace

QString toText(quint32 value)
{
    for (const Named& n : Names)
        if (n.value == value)
            return QLatin1String(n.name);
    // Zero padding keeps eight digits: rgb(0, 128, 255) has no name and becomes "$00FF8000". An
    // unnamed system index comes out the same way, 25 as "$80000019".
    return QStringLiteral("$%1").arg(value, 8, 16, QChar(u'0')).toUpper();
}

quint32 fromText(const QString& text)
{
    for (const Named& n : Names)
        if (text.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0)
            return n.value;
    // Reached only when no name matches. A negative number wraps modulo 2^32, so -2147483643
    // becomes 0x80000005, the value of clWindow.
    return quint32(StrToInt(text));
}

quint32 fromColor(const QColor& color)
{
    // Colours held as HSV or another model are converted before the channels are read. Alpha is
    // dropped, and a system colour that went through toColor comes back as plain RGB, no longer
    // tied to the palette.
    const QColor c = color.toRgb();
    return rgb(quint32(c.red()), quint32(c.green()), quint32(c.blue()));
}

QColor toColor(quint32 value)
{
    if (value & SystemFlag) {
        const quint32 index = value & ~SystemFlag;
        // The index can be any 31-bit number, while the table ends at 24: 0x80000018 still finds a
        // role, 0x80000019 does not.
        if (index >= SystemRoles.size())
            return {};
        return QGuiApplication::palette().color(SystemRoles[index]);
    }
    // Must come before the channel split, which would turn 0x1FFFFFFF into white.
    if (value == None)
        return {};
    // Bits 24 to 30 are ignored here, so 0x02FF0000 shows as plain blue.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

} // namespace ColorText
