#pragma once

#include "document/EncodingDetection.h"

#include <QString>
#include <optional>

class Dialogs;

// A file plainly in another encoding (UTF-8, UTF-16, EUC-JP, ISO-2022-JP) is offered to be
// read in it: the question "%s は %s のファイルのようです。%s として読み込みますか?" and a line
// saying that a save writes CP932. True when the user answers はい.
bool askToReadForeign(Dialogs& dialogs, const QString& path, ForeignEncoding encoding);

struct ForeignText
{
    QString text; // "\n" breaks
    ForeignEncoding encoding = ForeignEncoding::None;
    QByteArray bytes; // as read: what the crash journal starts from
};

// Reads the file at path whole, and when it is plainly in another encoding, asks. The text
// when the user answers はい; nullopt when the file is to be read as CP932, which includes
// every file that cannot be opened (the CP932 reading reports that).
std::optional<ForeignText> askForeignText(Dialogs& dialogs, const QString& path);
