#pragma once

#include <QString>

// The program's own texts that more than one place shows; each is shown exactly as written.
namespace Messages {

// %1: a path.
inline QString cannotWrite(const QString& path)
{
    return QStringLiteral("%1 に書き込めません").arg(path);
}
inline QString cannotOpen(const QString& path)
{
    return QStringLiteral("ファイル %1 は開けません").arg(path);
}
inline const QString Printing = QStringLiteral("印刷中");
inline const QString NotPrinting = QStringLiteral("プリンタに印刷できる状態ではありません");
inline const QString StillLoading = QStringLiteral(
    "ファイルを読み込んでいます。読み込みが終わってから、もう一度操作してください。");
inline const QString ReadOnly = QStringLiteral(
    "文書は読み取り専用のため変更できません。read_only=false>> で解除できます。");
inline const QString JournalKept =
    QStringLiteral("保存されていない変更は消さずに残してあります。次の起動時にもう一度確認します。");
inline const QString ModifiedQuestion = QStringLiteral("テキストが変更されています。保存しますか?");

// The design font of every window; substituted by the Japanese gothic fonts Linux has.
inline const QString DesignFont = QStringLiteral("ＭＳ Ｐゴシック");

} // namespace Messages
