#pragma once

#include <QString>

// What killed saves of the file at path left behind (see writeLeftoversOf), told in the
// user's words with where the old text is; empty when nothing is left. The next save of
// the file removes them.
QString writeLeftoversNotice(const QString& path);
