#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <functional>

// Replaces the file at path by bytes so that it holds the old content or the new one, whole,
// also after a crash or a power loss: a temporary file is written and flushed to the disk,
// renamed over the old file, and then the folder is flushed. False when a step fails or the
// file is marked read-only (the user's protection, which a rename would bypass); the old file
// is then as it was, except after a failed folder flush, when the new one is in place but may
// not survive a power loss.
bool writeFileAtomically(const QString& path, const QByteArray& bytes);
// The same with the content written by writeContent into the open file, in as many writes as
// it likes; it returns false when one failed.
bool writeFileAtomically(const QString& path,
                         const std::function<bool(QFileDevice& file)>& writeContent);
