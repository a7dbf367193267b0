#pragma once

#include <QByteArray>

#include <sys/stat.h>

// What makes a file the user's own besides its content: owner, group, mode, ACLs and extended
// attributes (an ACL is one of those).

// Gives the open file fd the owner, group, mode and extended attributes of the file at path,
// whose stat is old, and removes any attribute fd has that path lacks (e.g. an ACL inherited
// from the folder). False when any of it cannot be given: a rename of fd over path would then
// change the file for its users.
bool giveAttributesOf(const QByteArray& path, const struct stat& old, int fd);

// True when this process may write the file at path as the system decides (group, ACL and
// capabilities included), and some write permission bit is set: a file nobody may write stays
// protected also from root.
bool mayWriteFile(const QByteArray& path, const struct stat& st);

// True when files can be created in folder as the system decides.
bool mayCreateIn(const QByteArray& folder);
