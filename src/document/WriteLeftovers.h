#pragma once

#include <QString>

// What killed saves of the file at path left behind (see writeLeftoversOf), told in the
// user's words with where the old text is; empty when nothing is left. The next save of
// the file removes the temporaries and keeps a safety copy under a name of its own.
QString writeLeftoversNotice(const QString& path);

// Before the document is written to path: a safety copy a killed save left there is given a
// name of its own (keepKilledWriteCopies), for takeKeptCopiesNotice to tell. Throws
// PlatformError, and nothing is written, when one cannot be kept: the write would remove it.
void keepKilledSaveCopies(const QString& path);
// Where the writes since the last call kept such copies, in the user's words; empty when
// they kept none.
QString takeKeptCopiesNotice();
