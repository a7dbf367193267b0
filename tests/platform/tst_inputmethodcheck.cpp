/*
 * Checks the text of the notice shown when the desktop's input method cannot work with this
 * program, an empty string meaning no notice. Each row describes a desktop in plain values, which
 * the test slot packs into an InputMethodSetting, so the result does not depend on the machine
 * running it. In the rows QT_IM_MODULE decides when it is set; otherwise XMODIFIERS counts on X11,
 * and the names found on the bus can name the method.
 */
#include "platform/InputMethodCheck.h"

#include <QTest>

// Which desktop settings earn the start-up notice, and which package it names.
class TestInputMethodCheck : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void notice_data();
    void notice();
};

void TestInputMethodCheck::notice_data()
{
    QTest::addColumn<QString>("qtImModule");
    QTest::addColumn<QString>("xModifiers");
    QTest::addColumn<QStringList>("busNames");
    // "x11"; "wayland" where Qt speaks none of the compositor's text-input protocols (GNOME,
    // sway); "wayland+text-input" where it does (KDE).
    QTest::addColumn<QString>("desktop");
    QTest::addColumn<QStringList>("pluginKeys");
    QTest::addColumn<QString>("expected");

    // This list already holds ibus, so with it only fcitx lacks a plugin.
    const QStringList bare{QStringLiteral("compose"), QStringLiteral("ibus")};
    const QStringList withFcitx = bare + QStringList{QStringLiteral("fcitx"), QStringLiteral("fcitx5")};
    // Expected for both spellings, fcitx and fcitx5.
    const QString fcitxMissing = QStringLiteral(
        "入力メソッド fcitx5 を使うための Qt のプラグインがありません。パッケージ "
        "fcitx5-frontend-qt6 を入れてください");
    const QString ibusMissing = QStringLiteral(
        "入力メソッド ibus を使うための Qt のプラグインがありません。パッケージ libqt6gui6 を入れてください");

    QTest::newRow("nothing named") << "" << "" << QStringList() << "x11" << bare << "";
    QTest::newRow("QT_IM_MODULE=fcitx, plugin there") << "fcitx" << "" << QStringList() << "x11" << withFcitx << "";
    QTest::newRow("QT_IM_MODULE=fcitx, no plugin") << "fcitx" << "" << QStringList() << "x11" << bare << fcitxMissing;
    QTest::newRow("QT_IM_MODULE=fcitx5, no plugin") << "fcitx5" << "" << QStringList() << "x11" << bare << fcitxMissing;
    // The variable is already set, so the notice is about the plugin and does not ask for the
    // variable.
    QTest::newRow("QT_IM_MODULE=fcitx on Wayland, no plugin") << "fcitx" << "" << QStringList() << "wayland" << bare << fcitxMissing;
    // Needs its own list, since "bare" includes the ibus plugin.
    QTest::newRow("QT_IM_MODULE=ibus, no plugin") << "ibus" << "" << QStringList() << "x11" << QStringList{QStringLiteral("compose")} << ibusMissing;
    // "none" counts as a choice: the fcitx in XMODIFIERS is not consulted, though its plugin is
    // missing.
    QTest::newRow("QT_IM_MODULE=none") << "none" << "@im=fcitx" << QStringList() << "x11" << bare << "";
    // The method is still named, but the sentence ends without a package.
    QTest::newRow("a module Debian has no plugin for")
        << "uim" << "" << QStringList() << "x11" << bare
        << QStringLiteral("入力メソッド uim を使うための Qt のプラグインがありません");
    // QT_IM_MODULE decides; the X hints are not what Qt loads.
    QTest::newRow("QT_IM_MODULE=ibus over XMODIFIERS=@im=fcitx") << "ibus" << "@im=fcitx" << QStringList() << "x11" << bare << "";
    QTest::newRow("XMODIFIERS=@im=fcitx, no plugin") << "" << "@im=fcitx" << QStringList() << "x11" << bare << fcitxMissing;
    QTest::newRow("XMODIFIERS=@im=fcitx, plugin there") << "" << "@im=fcitx" << QStringList() << "x11" << withFcitx << "";
    // Unlike uim in QT_IM_MODULE above, an unknown name in XMODIFIERS gives no notice.
    QTest::newRow("XMODIFIERS=@im=SCIM") << "" << "@im=SCIM" << QStringList() << "x11" << bare << "";
    QTest::newRow("fcitx5 on the bus, no plugin") << "" << "" << QStringList{QStringLiteral("fcitx5")} << "x11" << bare << fcitxMissing;
    // Compare the row before: here the compositor carries the text, so the missing plugin does not
    // matter.
    QTest::newRow("fcitx5 on the bus, Wayland text input") << "" << "" << QStringList{QStringLiteral("fcitx5")} << "wayland+text-input" << bare << "";
    QTest::newRow("nothing named, Wayland without text input") << "" << "" << QStringList() << "wayland" << bare << "";
    // The plugin is present, yet a notice is due because nothing tells Qt to load it. The value to
    // set is fcitx, although the bus name is fcitx5.
    QTest::newRow("fcitx5 on the bus, Wayland without text input")
        << "" << "" << QStringList{QStringLiteral("fcitx5")} << "wayland" << withFcitx
        << QStringLiteral("入力メソッド fcitx5 の入力がこのウィンドウに届きません。環境変数 "
                          "QT_IM_MODULE=fcitx を設定してください");
    // Variable and plugin are both missing, so one message asks for both.
    QTest::newRow("ibus on the bus (GNOME), Wayland without text input, plugin missing")
        << "" << "" << QStringList{QStringLiteral("ibus")} << "wayland" << QStringList{QStringLiteral("compose")}
        << QStringLiteral("入力メソッド ibus の入力がこのウィンドウに届きません。環境変数 "
                          "QT_IM_MODULE=ibus を設定してください。パッケージ libqt6gui6 も入れてください");
    // XMODIFIERS is for X clients only.
    QTest::newRow("XMODIFIERS=@im=fcitx, Wayland without text input") << "" << "@im=fcitx" << QStringList() << "wayland" << withFcitx << "";
    // The counterpart of the two rows above: with variable and plugin in place, the notice goes
    // away.
    QTest::newRow("QT_IM_MODULE=ibus on Wayland, plugin there") << "ibus" << "" << QStringList{QStringLiteral("ibus")} << "wayland" << bare << "";
    QTest::newRow("ibus on the bus, plugin there") << "" << "" << QStringList{QStringLiteral("ibus")} << "x11" << bare << "";
}

void TestInputMethodCheck::notice()
{
    QFETCH(QString, qtImModule);
    QFETCH(QString, xModifiers);
    QFETCH(QStringList, busNames);
    QFETCH(QString, desktop);
    QFETCH(QStringList, pluginKeys);
    QFETCH(QString, expected);
    InputMethodSetting setting;
    setting.qtImModule = qtImModule;
    setting.xModifiers = xModifiers;
    setting.busNames = busNames;
    // Plain "wayland" leaves both flags false, and so would a misspelt desktop, so a new row must
    // use one of the three words exactly.
    setting.x11 = desktop == u"x11";
    setting.compositorTextInput = desktop == u"wayland+text-input";
    setting.pluginKeys = pluginKeys;
    // Compares the full sentence, so a change of wording in the program has to be repeated in the
    // rows.
    QCOMPARE(missingInputMethodMessage(setting), expected);
}

QTEST_APPLESS_MAIN(TestInputMethodCheck)
#include "tst_inputmethodcheck.moc"
