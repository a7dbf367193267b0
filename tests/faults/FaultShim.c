// Loaded with LD_PRELOAD: makes file system calls on chosen paths fail, so the writers' and
// readers' error paths run against the real library code instead of a mock.
//
//   KORVAN_FAULT_PATH   only calls on a path containing this text fail (unset: nothing fails);
//                       a "$" at its end: only a path ending with it (a folder, not its files)
//   KORVAN_FAULT_CALLS  comma list of: write (write, pwrite, writev), fsync (fsync,
//                       fdatasync), rename (rename*, link*: an unnamed temporary file gets
//                       its name by linkat), create (open* with O_CREAT or O_TMPFILE),
//                       read (read, pread), open (open* of an existing file, no O_CREAT)
//   KORVAN_FAULT_ERRNO  ENOSPC, EIO, EROFS, EACCES, EDQUOT or a number (default EIO)
//   KORVAN_FAULT_AT     "N": only the Nth matching call fails; "N+": the Nth and every later
//                       one (default "1+")
//   KORVAN_FAULT_SHORT  "1": the first failing write first writes half its bytes and returns
//                       that count, as a disk that fills up mid-write does
//   KORVAN_FAULT_NO_TMPFILE  "1": O_TMPFILE opens on the path fail with EOPNOTSUPP, as on file
//                       systems without unnamed files (not counted as a fault)
//   KORVAN_FAULT_CHANGE "size:N": the chosen read does not fail; the file is first made N bytes
//                       long (cut, or grown with zeros), as another program may do while it
//                       is read; "rewrite": its bytes are first written over with '#'
//   KORVAN_FAULT_WATCH  "1": the chosen calls go through untouched and are only counted
//
// korvan_fault_reset() reads the variables again and zeroes the counts; korvan_fault_hits()
// tells how many calls were made to fail (or were watched), so a test can tell an injected
// fault from none; korvan_fault_main_thread_hits() how many of them the main thread made.
#undef _FORTIFY_SOURCE
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/uio.h>
#include <unistd.h>

enum {
    FamilyWrite = 1,
    FamilyFsync = 2,
    FamilyRename = 4,
    FamilyCreate = 8,
    FamilyRead = 16,
    FamilyOpen = 32
};

static struct {
    char path[4096];
    int anchored;
    int families;
    int error;
    long at;
    int andLater;
    int shortWrite;
    int noTmpfile;
    long long resize; // -1: none
    int rewrite;
    int watch;
} config;

static long seen;
static long hits;
static long mainThreadHits;

static int errorNamed(const char* name)
{
    static const struct {
        const char* name;
        int value;
    } names[] = {{"ENOSPC", ENOSPC}, {"EIO", EIO},       {"EROFS", EROFS},
                 {"EACCES", EACCES}, {"EDQUOT", EDQUOT}, {"EPERM", EPERM}};
    for (size_t i = 0; i < sizeof names / sizeof names[0]; ++i)
        if (strcmp(name, names[i].name) == 0)
            return names[i].value;
    const int n = atoi(name);
    return n > 0 ? n : EIO;
}

void korvan_fault_reset(void)
{
    memset(&config, 0, sizeof config);
    const char* path = getenv("KORVAN_FAULT_PATH");
    if (path && *path) {
        snprintf(config.path, sizeof config.path, "%s", path);
        const size_t n = strlen(config.path);
        config.anchored = config.path[n - 1] == '$';
        if (config.anchored)
            config.path[n - 1] = '\0';
    }
    const char* calls = getenv("KORVAN_FAULT_CALLS");
    if (calls) {
        if (strstr(calls, "write"))
            config.families |= FamilyWrite;
        if (strstr(calls, "fsync"))
            config.families |= FamilyFsync;
        if (strstr(calls, "rename"))
            config.families |= FamilyRename;
        if (strstr(calls, "create"))
            config.families |= FamilyCreate;
        if (strstr(calls, "read"))
            config.families |= FamilyRead;
        if (strstr(calls, "open"))
            config.families |= FamilyOpen;
    }
    const char* error = getenv("KORVAN_FAULT_ERRNO");
    config.error = error ? errorNamed(error) : EIO;
    const char* at = getenv("KORVAN_FAULT_AT");
    config.at = at ? atol(at) : 1;
    if (config.at < 1)
        config.at = 1;
    config.andLater = !at || strchr(at, '+') != NULL;
    const char* shortWrite = getenv("KORVAN_FAULT_SHORT");
    config.shortWrite = shortWrite && strcmp(shortWrite, "1") == 0;
    const char* noTmpfile = getenv("KORVAN_FAULT_NO_TMPFILE");
    config.noTmpfile = noTmpfile && strcmp(noTmpfile, "1") == 0;
    const char* change = getenv("KORVAN_FAULT_CHANGE");
    config.resize = change && strncmp(change, "size:", 5) == 0 ? atoll(change + 5) : -1;
    config.rewrite = change && strcmp(change, "rewrite") == 0;
    const char* watch = getenv("KORVAN_FAULT_WATCH");
    config.watch = watch && strcmp(watch, "1") == 0;
    __atomic_store_n(&seen, 0, __ATOMIC_SEQ_CST);
    __atomic_store_n(&hits, 0, __ATOMIC_SEQ_CST);
    __atomic_store_n(&mainThreadHits, 0, __ATOMIC_SEQ_CST);
}

long korvan_fault_hits(void)
{
    return __atomic_load_n(&hits, __ATOMIC_SEQ_CST);
}

long korvan_fault_main_thread_hits(void)
{
    return __atomic_load_n(&mainThreadHits, __ATOMIC_SEQ_CST);
}

__attribute__((constructor)) static void readConfig(void)
{
    korvan_fault_reset();
}

static int armed(int family)
{
    return config.path[0] && (config.families & family);
}

// Doubled separators count as one, as the file system reads them.
static int pathMatches(const char* path)
{
    if (!path)
        return 0;
    char plain[4096];
    size_t n = 0;
    for (const char* c = path; *c && n + 1 < sizeof plain; ++c)
        if (!(*c == '/' && n > 0 && plain[n - 1] == '/'))
            plain[n++] = *c;
    plain[n] = '\0';
    if (config.anchored) {
        const size_t want = strlen(config.path);
        return n >= want && strcmp(plain + n - want, config.path) == 0;
    }
    return strstr(plain, config.path) != NULL;
}

// The path an open descriptor stands for, "(deleted)" and all for an unnamed file.
static int fdMatches(int fd)
{
    char link[64];
    char target[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, target, sizeof target - 1);
    if (n <= 0)
        return 0;
    target[n] = '\0';
    return pathMatches(target);
}

static int dirPathMatches(int dirfd, const char* path)
{
    if (!path)
        return 0;
    if (pathMatches(path))
        return 1;
    if (path[0] == '/')
        return 0;
    if (dirfd != AT_FDCWD)
        return fdMatches(dirfd);
    char cwd[4096];
    return getcwd(cwd, sizeof cwd) && pathMatches(cwd);
}

// 0: let the call through; 1: fail it; 2: fail it after a short write.
static int decide(int family, int matches)
{
    if (!armed(family) || !matches)
        return 0;
    const long n = __atomic_add_fetch(&seen, 1, __ATOMIC_SEQ_CST);
    if (n < config.at || (n > config.at && !config.andLater))
        return 0;
    const long hit = __atomic_add_fetch(&hits, 1, __ATOMIC_SEQ_CST);
    // The main thread's id is the process's.
    if (syscall(SYS_gettid) == getpid())
        __atomic_add_fetch(&mainThreadHits, 1, __ATOMIC_SEQ_CST);
    if (config.watch)
        return 0;
    return family == FamilyWrite && config.shortWrite && hit == 1 ? 2 : 1;
}

#define REAL(name) ((__typeof__(&name))dlsym(RTLD_NEXT, #name))

static ssize_t failWith(void)
{
    errno = config.error;
    return -1;
}

ssize_t write(int fd, const void* buf, size_t count)
{
    switch (decide(FamilyWrite, fdMatches(fd))) {
    case 1:
        return failWith();
    case 2:
        return REAL(write)(fd, buf, count > 1 ? count / 2 : count);
    }
    return REAL(write)(fd, buf, count);
}

ssize_t pwrite(int fd, const void* buf, size_t count, off_t offset)
{
    if (decide(FamilyWrite, fdMatches(fd)))
        return failWith();
    return REAL(pwrite)(fd, buf, count, offset);
}

ssize_t pwrite64(int fd, const void* buf, size_t count, off64_t offset)
{
    if (decide(FamilyWrite, fdMatches(fd)))
        return failWith();
    return REAL(pwrite64)(fd, buf, count, offset);
}

ssize_t writev(int fd, const struct iovec* iov, int iovcnt)
{
    if (decide(FamilyWrite, fdMatches(fd)))
        return failWith();
    return REAL(writev)(fd, iov, iovcnt);
}

// The file behind fd changed as KORVAN_FAULT_CHANGE says, through a descriptor of our own.
static void changeFile(int fd)
{
    char link[64];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const int own = REAL(open)(link, O_WRONLY | O_CLOEXEC);
    if (own < 0)
        return;
    if (config.resize >= 0) {
        if (ftruncate(own, (off_t)config.resize) != 0)
            perror("korvan fault shim: ftruncate");
    } else if (config.rewrite) {
        struct stat st;
        char over[65536];
        memset(over, '#', sizeof over);
        if (fstat(own, &st) == 0)
            for (off_t at = 0; at < st.st_size; at += (off_t)sizeof over) {
                const size_t n = st.st_size - at < (off_t)sizeof over ? (size_t)(st.st_size - at)
                                                                       : sizeof over;
                if (REAL(pwrite)(own, over, n, at) != (ssize_t)n)
                    perror("korvan fault shim: pwrite");
            }
    }
    close(own);
}

// 0: let the read through; 1: fail it. A change instead of a failure lets it through after.
static int readFails(int fd)
{
    if (!armed(FamilyRead) || !decide(FamilyRead, fdMatches(fd)))
        return 0;
    if (config.resize < 0 && !config.rewrite)
        return 1;
    changeFile(fd);
    return 0;
}

ssize_t read(int fd, void* buf, size_t count)
{
    if (readFails(fd))
        return failWith();
    return REAL(read)(fd, buf, count);
}

ssize_t pread(int fd, void* buf, size_t count, off_t offset)
{
    if (readFails(fd))
        return failWith();
    return REAL(pread)(fd, buf, count, offset);
}

ssize_t pread64(int fd, void* buf, size_t count, off64_t offset)
{
    if (readFails(fd))
        return failWith();
    return REAL(pread64)(fd, buf, count, offset);
}

int fsync(int fd)
{
    if (decide(FamilyFsync, fdMatches(fd)))
        return (int)failWith();
    return REAL(fsync)(fd);
}

int fdatasync(int fd)
{
    if (decide(FamilyFsync, fdMatches(fd)))
        return (int)failWith();
    return REAL(fdatasync)(fd);
}

int rename(const char* from, const char* to)
{
    if (decide(FamilyRename, pathMatches(to)))
        return (int)failWith();
    return REAL(rename)(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    if (decide(FamilyRename, dirPathMatches(toDir, to)))
        return (int)failWith();
    return REAL(renameat)(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags)
{
    if (decide(FamilyRename, dirPathMatches(toDir, to)))
        return (int)failWith();
    return REAL(renameat2)(fromDir, from, toDir, to, flags);
}

int link(const char* from, const char* to)
{
    if (decide(FamilyRename, pathMatches(to)))
        return (int)failWith();
    return REAL(link)(from, to);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    if (decide(FamilyRename, dirPathMatches(toDir, to)))
        return (int)failWith();
    return REAL(linkat)(fromDir, from, toDir, to, flags);
}

// -1 with errno set when the open is to fail, 0 to let it through.
static int openFails(int dirfd, const char* path, int flags)
{
    const int tmpfile = (flags & O_TMPFILE) == O_TMPFILE;
    if (!tmpfile && !(flags & O_CREAT)) {
        if (armed(FamilyOpen) && decide(FamilyOpen, dirPathMatches(dirfd, path))) {
            errno = config.error;
            return -1;
        }
        return 0;
    }
    if (tmpfile && config.path[0] && config.noTmpfile && dirPathMatches(dirfd, path)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    if (decide(FamilyCreate, dirPathMatches(dirfd, path))) {
        errno = config.error;
        return -1;
    }
    return 0;
}

static mode_t modeArgument(int flags, va_list ap)
{
    return (flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE ? va_arg(ap, mode_t) : 0;
}

#define OPEN_WRAPPER(name)                                                                     \
    int name(const char* path, int flags, ...)                                                 \
    {                                                                                          \
        va_list ap;                                                                            \
        va_start(ap, flags);                                                                   \
        const mode_t mode = modeArgument(flags, ap);                                           \
        va_end(ap);                                                                            \
        if (openFails(AT_FDCWD, path, flags))                                                  \
            return -1;                                                                         \
        return REAL(name)(path, flags, mode);                                                  \
    }

#define OPENAT_WRAPPER(name)                                                                   \
    int name(int dirfd, const char* path, int flags, ...)                                      \
    {                                                                                          \
        va_list ap;                                                                            \
        va_start(ap, flags);                                                                   \
        const mode_t mode = modeArgument(flags, ap);                                           \
        va_end(ap);                                                                            \
        if (openFails(dirfd, path, flags))                                                     \
            return -1;                                                                         \
        return REAL(name)(dirfd, path, flags, mode);                                           \
    }

OPEN_WRAPPER(open)
OPEN_WRAPPER(open64)
OPENAT_WRAPPER(openat)
OPENAT_WRAPPER(openat64)

int creat(const char* path, mode_t mode)
{
    if (openFails(AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC))
        return -1;
    return REAL(creat)(path, mode);
}

int creat64(const char* path, mode_t mode)
{
    if (openFails(AT_FDCWD, path, O_CREAT | O_WRONLY | O_TRUNC))
        return -1;
    return REAL(creat64)(path, mode);
}
