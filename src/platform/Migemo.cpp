/*
 * Loads the migemo library at run time and asks it for the expression matching a romaji word. The
 * constructor resolves the functions, opens the dictionary and sets the operators; m_handle is set
 * only when all of that went through, and the query and destructor go by it. Callers of shared()
 * get one object that is rebuilt when the dictionary path changes.
 */
#include "platform/Migemo.h"

#include <QFileInfo>
#include <dlfcn.h>

struct Migemo::Api
{
    void* (*open)(const char*) = nullptr;
    void (*close)(void*) = nullptr;
    unsigned char* (*query)(void*, const unsigned char*) = nullptr;
    void (*release)(void*, unsigned char*) = nullptr;
    int (*setOperator)(void*, int, const unsigned char*) = nullptr;
    int (*isEnabled)(void*) = nullptr;
};

namespace {

// migemo.h's operator indices.
enum { OpOr = 0, OpNestIn = 1, OpNestOut = 2, OpSelectIn = 3, OpSelectOut = 4, OpNewline = 5 };

// The library stays loaded for the run: unloading it would only save a little memory.
void* library()
{
    // Tried once: a failed load is remembered as null too, and not tried again during the run.
    static void* const handle = dlopen("libmigemo.so.1", RTLD_NOW | RTLD_LOCAL);
    return handle;
}

template <typename F> bool resolve(F& f, const char* name)
{
    f = reinterpret_cast<F>(dlsym(library(), name));
    return f != nullptr;
}

bool isRomaji(const QString& text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text)
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'-'))
            return false;
    return true;
}

} // namespace

Migemo::Migemo(const QString& dictionary) : m_api(std::make_unique<Api>())
{
    // The file is checked before library() is called, so a missing dictionary does not load the
    // library.
    const QFileInfo file(dictionary);
    const QByteArray path = QFile::encodeName(file.absoluteFilePath());
    // migemo joins the dictionary's folder with its table names in fixed buffers of 1024 bytes.
    if (!file.isFile() || path.size() > 900 || !library())
        return;
    Api& a = *m_api;
    if (!resolve(a.open, "migemo_open") || !resolve(a.close, "migemo_close") ||
        !resolve(a.query, "migemo_query") || !resolve(a.release, "migemo_release") ||
        !resolve(a.setOperator, "migemo_set_operator") || !resolve(a.isEnabled, "migemo_is_enable"))
        return;
    void* object = a.open(path.constData());
    if (!object)
        return;
    // An object that is not enabled must be closed here, because the destructor only knows
    // m_handle.
    if (!a.isEnabled(object)) {
        a.close(object);
        return;
    }
    const auto op = [&](int index, const char* text) {
        a.setOperator(object, index, reinterpret_cast<const unsigned char*>(text));
    };
    // These bytes must stay equal to Or through ClassClose in the header, by which callers read
    // the pattern.
    op(OpOr, "\x01");
    op(OpNestIn, "\x02");
    op(OpNestOut, "\x03");
    op(OpSelectIn, "\x04");
    op(OpSelectOut, "\x05");
    op(OpNewline, "");
    m_handle = object;
}

Migemo::~Migemo()
{
    if (m_handle)
        m_api->close(m_handle);
}

QString Migemo::query(const QString& romaji) const
{
    if (!m_handle || !isRomaji(romaji))
        return {};
    const QByteArray utf8 = romaji.toUtf8();
    unsigned char* answer =
        m_api->query(m_handle, reinterpret_cast<const unsigned char*>(utf8.constData()));
    if (!answer)
        return {};
    // The answer is the library's memory, so it is copied into a QString before being released.
    const QString pattern = QString::fromUtf8(reinterpret_cast<const char*>(answer));
    m_api->release(m_handle, answer);
    return pattern;
}

QString Migemo::defaultDictionary()
{
    const QString chosen = qEnvironmentVariable("KORVAN_MIGEMO_DICT");
    return chosen.isEmpty() ? QStringLiteral("/usr/share/cmigemo/utf-8/migemo-dict") : chosen;
}

const Migemo& Migemo::shared()
{
    static QString loadedFrom;
    static std::unique_ptr<Migemo> migemo;
    const QString dictionary = defaultDictionary();
    // A dictionary that failed to load is kept as well, and tried again only when the path
    // changes. A reload destroys the old object, so references from earlier calls must not be
    // kept.
    if (!migemo || dictionary != loadedFrom) {
        migemo.reset();
        migemo = std::make_unique<Migemo>(dictionary);
        loadedFrom = dictionary;
    }
    return *migemo;
}
