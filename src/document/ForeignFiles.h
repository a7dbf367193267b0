#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

class Dialogs;

// A file plainly in another encoding (UTF-8, UTF-16, EUC-JP, ISO-2022-JP) is offered to be
// read in it: the question "%s は %s のファイルのようです。%s として読み込みますか?". The text
// ("\n" breaks) when the user answers はい; nullopt when the file is to be read as CP932, which
// includes every file that cannot be opened (the CP932 reading reports that).
// read: given, gets the bytes and how they were decoded (a ForeignEncoding), for the crash
// journal to start from.
struct ForeignRead
{
    QByteArray bytes;
    qint64 encoding = 0;
};
std::optional<QString> askForeignText(Dialogs& dialogs, const QString& path,
                                      ForeignRead* read = nullptr);
