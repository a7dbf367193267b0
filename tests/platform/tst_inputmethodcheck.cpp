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
    QTest::addColumn<bool>("x11");
    QTest::addColumn<QStringList>("pluginKeys");
    QTest::addColumn<QString>("expected");

    const QStringList bare{QStringLiteral("compose"), QStringLiteral("ibus")};
    const QStringList withFcitx = bare + QStringList{QStringLiteral("fcitx"), QStringLiteral("fcitx5")};
    const QString fcitxMissing = QStringLiteral(
        "入力メソッド fcitx5 を使うための Qt のプラグインがありません。パッケージ "
        "fcitx5-frontend-qt6 を入れてください");
    const QString ibusMissing = QStringLiteral(
        "入力メソッド ibus を使うための Qt のプラグインがありません。パッケージ libqt6gui6 を入れてください");

    QTest::newRow("nothing named") << "" << "" << QStringList() << true << bare << "";
    QTest::newRow("QT_IM_MODULE=fcitx, plugin there") << "fcitx" << "" << QStringList() << true << withFcitx << "";
    QTest::newRow("QT_IM_MODULE=fcitx, no plugin") << "fcitx" << "" << QStringList() << true << bare << fcitxMissing;
    QTest::newRow("QT_IM_MODULE=fcitx5, no plugin") << "fcitx5" << "" << QStringList() << true << bare << fcitxMissing;
    QTest::newRow("QT_IM_MODULE=fcitx on Wayland, no plugin") << "fcitx" << "" << QStringList() << false << bare << fcitxMissing;
    QTest::newRow("QT_IM_MODULE=ibus, no plugin") << "ibus" << "" << QStringList() << true << QStringList{QStringLiteral("compose")} << ibusMissing;
    QTest::newRow("QT_IM_MODULE=none") << "none" << "@im=fcitx" << QStringList() << true << bare << "";
    QTest::newRow("a module Debian has no plugin for")
        << "uim" << "" << QStringList() << true << bare
        << QStringLiteral("入力メソッド uim を使うための Qt のプラグインがありません");
    // QT_IM_MODULE decides; the X hints are not what Qt loads.
    QTest::newRow("QT_IM_MODULE=ibus over XMODIFIERS=@im=fcitx") << "ibus" << "@im=fcitx" << QStringList() << true << bare << "";
    QTest::newRow("XMODIFIERS=@im=fcitx, no plugin") << "" << "@im=fcitx" << QStringList() << true << bare << fcitxMissing;
    QTest::newRow("XMODIFIERS=@im=fcitx, plugin there") << "" << "@im=fcitx" << QStringList() << true << withFcitx << "";
    QTest::newRow("XMODIFIERS=@im=SCIM") << "" << "@im=SCIM" << QStringList() << true << bare << "";
    QTest::newRow("fcitx5 on the bus, no plugin") << "" << "" << QStringList{QStringLiteral("fcitx5")} << true << bare << fcitxMissing;
    QTest::newRow("fcitx5 on the bus under Wayland") << "" << "" << QStringList{QStringLiteral("fcitx5")} << false << bare << "";
    QTest::newRow("ibus on the bus, plugin there") << "" << "" << QStringList{QStringLiteral("ibus")} << true << bare << "";
}

void TestInputMethodCheck::notice()
{
    QFETCH(QString, qtImModule);
    QFETCH(QString, xModifiers);
    QFETCH(QStringList, busNames);
    QFETCH(bool, x11);
    QFETCH(QStringList, pluginKeys);
    QFETCH(QString, expected);
    InputMethodSetting setting;
    setting.qtImModule = qtImModule;
    setting.xModifiers = xModifiers;
    setting.busNames = busNames;
    setting.x11 = x11;
    setting.pluginKeys = pluginKeys;
    QCOMPARE(missingInputMethodMessage(setting), expected);
}

QTEST_APPLESS_MAIN(TestInputMethodCheck)
#include "tst_inputmethodcheck.moc"
