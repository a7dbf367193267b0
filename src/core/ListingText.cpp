/*
 * Writes the numbers of a listing and the note that heads a cut one.
 */
#include "core/ListingText.h"

void appendNumber(QString& out, qsizetype n)
{
    char16_t digits[24];
    int at = 24;
    // Filled from the back; the body runs once even for 0, which gives "0".
    do {
        digits[--at] = char16_t(u'0' + n % 10);
        n /= 10;
    } while (n > 0);
    out.append(reinterpret_cast<const QChar*>(digits + at), 24 - at);
}

QString cutListingNote(qsizetype total, QStringView unit)
{
    if (total <= ListedFindings)
        return {};
    return QStringLiteral("全部で %1 %2あります。初めの %3 %2を示します。\r\n")
        .arg(QString::number(total), unit, QString::number(ListedFindings));
}
