#pragma once

#include <QString>
#include <array>

// The editor's own state for the run: nothing here outlives it but the backup names.
class KorvanCore
{
public:
    static inline const QString Untitled = QStringLiteral("Undef");
    static inline const QString DefaultBackup = QStringLiteral("Defalt");

    QString FileName = Untitled;
    QString IntervalBackupFileName = DefaultBackup;
    QString BackupFileName = DefaultBackup;
    std::array<QString, 12> MemorySlots;
    QString MemoText;
    QString ViewText;
    std::array<qint32, 3> BookmarkPos{-1, -1, -1};
    std::array<bool, 3> BookmarkSet{false, false, false};
    // The encoding the document was read from when that was not CP932, until a save writes it
    // as CP932; the title says so meanwhile. Empty otherwise.
    QString convertedFrom;

    bool isUntitled() const { return FileName == Untitled; }
};

// KorvanCore and the remembered positions of the tool windows (0 until the settings are read).
struct EditorState
{
    KorvanCore core;
    qint32 SearchFormTop = 0;
    qint32 SearchFormLeft = 0;
    qint32 NewFormTop = 0;
    qint32 NewFormLeft = 0;
    qint32 NewFormWidth = 0;
    qint32 NewFormHeight = 0;
    qint32 PrintFormTop = 0;
    qint32 PrintFormLeft = 0;
    qint32 ManuscriptZoom = 100; // percent
};
