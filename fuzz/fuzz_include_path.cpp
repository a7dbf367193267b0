/*
 * Checks that resolveIncludePath never yields a file outside the include folder. A temporary tree
 * with links that stay inside and links that lead out is built on the first input and shared by
 * later ones, which only read it. Each input becomes a name, and a resolved path must be
 * canonical, a regular file and below the include folder.
 */
#include "FuzzCheck.h"
#include "command/IncludePath.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

namespace {

struct Folders
{
    QTemporaryDir root;
    QString program;
    QString include;
    QString outside;
};

void touch(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        std::abort();
}

// A program folder whose include folder holds files, a subfolder, and links in and out.
Folders& folders()
{
    static Folders f = [] {
        Folders made;
        made.program = made.root.path() + QStringLiteral("/prog");
        made.include = made.program + QStringLiteral("/include");
        made.outside = made.root.path() + QStringLiteral("/outside");
        QDir().mkpath(made.include + QStringLiteral("/sub"));
        QDir().mkpath(made.outside);
        touch(made.include + QStringLiteral("/a.txt"));
        touch(made.include + QStringLiteral("/sub/b.txt"));
        touch(made.outside + QStringLiteral("/secret.txt"));
        touch(made.program + QStringLiteral("/prog.txt"));
        QFile::link(made.outside, made.include + QStringLiteral("/out"));
        QFile::link(made.outside + QStringLiteral("/secret.txt"),
                    made.include + QStringLiteral("/leak.txt"));
        QFile::link(made.include + QStringLiteral("/sub"), made.include + QStringLiteral("/in"));
        // A relative target counts from the link's own folder, so this one leads to prog.txt in
        // the program folder.
        QFile::link(QStringLiteral("../prog.txt"), made.include + QStringLiteral("/up.txt"));
        return made;
    }();
    return f;
}

// Names built from the steps that matter, so the fuzzer reaches the links quickly.
QString nameFrom(const uint8_t* data, size_t size)
{
    // An even first byte passes the whole input as raw UTF-8; an odd one is dropped and the rest
    // pick steps. Bytes 1, 7, 0, 5 give "in/b.txt", which reaches sub/b.txt through a link.
    if (size == 0 || data[0] % 2 == 0)
        return QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    static const char* const steps[] = {"/",   "..",  ".",        "a.txt",      "sub",      "b.txt",
                                        "out", "in",  "up.txt",   "secret.txt", "leak.txt", "//",
                                        "./",  "../", "prog.txt", "include"};
    QString name;
    for (size_t i = 1; i < size; ++i)
        name += QString::fromLatin1(steps[data[i] % std::size(steps)]);
    return name;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Folders& f = folders();
    const QString name = nameFrom(data, size);
    const IncludePath path = resolveIncludePath(f.program, name);
    FUZZ_CHECK(path.joined == f.program + QStringLiteral("/include/") + name);
    // An empty file means nothing was resolved, which is accepted for every name.
    if (path.file.isEmpty())
        return 0;
    // The closing slash keeps a sibling whose name merely begins with "include" from matching.
    const QString inside = QFileInfo(f.include).canonicalFilePath() + u'/';
    const QFileInfo file(path.file);
    FUZZ_CHECK(path.file.startsWith(inside) && file.isFile() &&
               file.canonicalFilePath() == path.file);
    return 0;
}
