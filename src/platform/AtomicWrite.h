#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>
#include <QStringList>
#include <functional>

// Replaces the file at path (a symbolic link: the file it leads to) so that it holds the old
// content or the new one, whole, also after a crash or a power loss, and stays the same file to
// the user: its other hard links, owner, group, mode, ACLs and extended attributes are kept.
//
// Where a rename keeps all of that, a temporary file "NAME.korvan-tmp.PID-RANDOM" (a name no
// other writer uses) is written beside it,
// synced, given the old file's owner, mode and attributes, renamed over it, and the folder
// synced. Otherwise (several links, an owner or attribute that cannot be given to a new file, a
// folder where no file can be created) the file is rewritten in place after a verified safety
// copy "NAME.korvan-copy" is made beside it, or in the safety copy folder when its own folder
// cannot be written; the copy goes once the new content is on disk. A leftover of either name
// from a killed write is taken care of at the next write of that file.
//
// False when a step fails or the file may not be written (as access() decides, and never a
// file without any write permission bit, which a rename would bypass). The old file is then as
// it was, except after a failed folder flush (the new one is in place but may not survive a
// power loss) and after a failed in-place write whose undo failed too: keptCopy then names the
// safety copy holding the old content.
bool writeFileAtomically(const QString& path, const QByteArray& bytes,
                         QString* keptCopy = nullptr);
// The same with the content written by writeContent into the open file, in as many writes as
// it likes; it returns false when one failed.
bool writeFileAtomically(const QString& path,
                         const std::function<bool(QFileDevice& file)>& writeContent,
                         QString* keptCopy = nullptr);

// Where a safety copy goes when the file's own folder cannot be written (ending with "/");
// empty: nowhere, such a file is then not written.
void setSafetyCopyFolder(const QString& folder);
QString safetyCopyFolder();

// The names a write of path may leave behind after a kill, for tests and tidying: how a
// temporary's name starts, and the safety copy's name.
QString temporaryNameFor(const QString& path);
QString safetyCopyNameFor(const QString& path);

// What writes of path (a symbolic link: of the file it leads to) that did not finish left
// behind, beside it or in the safety copy folder: temporaries of writers no longer running
// (part of a new content; the file itself is as it was) and a safety copy (the content before
// an in-place write, which may have left the file torn).
struct WriteLeftovers
{
    QStringList temporaries;
    QStringList copies;
    bool isEmpty() const { return temporaries.isEmpty() && copies.isEmpty(); }
};
WriteLeftovers writeLeftoversOf(const QString& path);

// Gives each safety copy a killed write of path left (see writeLeftoversOf) a name of its own
// in its folder, "NAME.korvan-old.YYYYMMDD-HHMMSS" (a hard link, or a copy of its bytes), which
// no write takes or removes: the next write takes the leftover as its safety copy, as the file
// may be torn, and removes it once done, and it was the only whole text from before the killed
// write. Appends the new names to kept; false when one could not be kept.
bool keepKilledWriteCopies(const QString& path, QStringList& kept);
