/*
 * Turns a typed include name into a file in the include folder, judging first the name's own steps
 * and then where the resolved path leads.
 */
#include "command/IncludePath.h"

#include <QFileInfo>

namespace {

bool nameStaysInside(const QString& name)
{
    if (name.isEmpty() || name.startsWith(u'/') || name.contains(QChar(0)))
        return false;
    // Whole steps are compared, so "a..b" passes while "a/../b" is refused.
    for (const QStringView step : QStringView(name).split(u'/')) {
        if (step == u"..")
            return false;
    }
    return true;
}

} // namespace

IncludePath resolveIncludePath(const QString& programFolder, const QString& name)
{
    IncludePath result{programFolder + QStringLiteral("/include/") + name, QString()};
    if (!nameStaysInside(name))
        return result;
    // The folder itself may be a link (a packaged install); what counts is where it leads.
    const QString folder =
        QFileInfo(programFolder + QStringLiteral("/include")).canonicalFilePath();
    if (folder.isEmpty())
        return result;
    const QFileInfo info(result.joined);
    if (!info.isFile())
        return result;
    const QString file = info.canonicalFilePath();
    // The added "/" keeps a neighbour such as "include2" from passing as "include".
    if (file.startsWith(folder + u'/'))
        result.file = file;
    return result;
}
