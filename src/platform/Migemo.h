#pragma once

#include <QString>
#include <memory>

// Romaji to the regular expression of its readings (kana and kanji), through C/Migemo
// (Debian's libmigemo1 with the dictionary of cmigemo-common). The library is loaded at run
// time, so the program runs, without readings, where it is missing.
class Migemo
{
public:
    // A UTF-8 migemo-dict; its folder also holds the romaji and kana tables migemo reads.
    explicit Migemo(const QString& dictionary);
    ~Migemo();
    Migemo(const Migemo&) = delete;
    Migemo& operator=(const Migemo&) = delete;

    bool isLoaded() const { return m_handle != nullptr; }
    // The readings of the romaji (letters and hyphens only) as migemo's expression, written
    // with the control characters below as its operators and everything else literal, so that
    // nothing the dictionary holds can act as a pattern. Empty when not loaded, or for text
    // that is not romaji.
    QString query(const QString& romaji) const;
    static constexpr char16_t Or = 0x01;
    static constexpr char16_t GroupOpen = 0x02;
    static constexpr char16_t GroupClose = 0x03;
    static constexpr char16_t ClassOpen = 0x04;
    static constexpr char16_t ClassClose = 0x05;

    // $KORVAN_MIGEMO_DICT when set, else Debian's UTF-8 dictionary.
    static QString defaultDictionary();
    // One loaded dictionary for the run (loading takes a while); loaded again when
    // defaultDictionary() names another file.
    static const Migemo& shared();

    // The Debian package that brings the dictionary.
    static inline const QString DictionaryPackage = QStringLiteral("cmigemo-common");

private:
    struct Api;
    std::unique_ptr<Api> m_api;
    void* m_handle = nullptr; // the migemo object
};
