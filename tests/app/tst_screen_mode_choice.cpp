// SPDX-License-Identifier: GPL-3.0-or-later
// Which mode the XRandR adapter picks, and in which sessions it is used at all.
#include <QtTest>

#include <cmath>

#include "xrandr_screen_mode.h"

using Modes = std::vector<ModeChoice>;
Q_DECLARE_METATYPE(Modes)

class TestScreenModeChoice : public QObject {
  Q_OBJECT

 private slots:
  void choosesAmongModesOfOneSize_data() {
    QTest::addColumn<Modes>("sameSize");
    QTest::addColumn<double>("currentRefreshHz");  // NaN: not known
    QTest::addColumn<int>("expected");             // 0: no mode

    const double unknown = std::nan("");
    QTest::newRow("nothing of that size") << Modes{} << 60.0 << 0;
    QTest::newRow("current rate beats preferred and faster")
        << Modes{{1, 85.0, false}, {2, 75.0, true}, {3, 60.0, false}} << 60.0 << 3;
    QTest::newRow("59.94 Hz is not 60 Hz")
        << Modes{{1, 60.0, true}, {2, 59.94, false}} << 59.94 << 2;
    QTest::newRow("preferred when the current rate is not offered")
        << Modes{{1, 75.0, false}, {2, 60.0, true}} << 50.0 << 2;
    QTest::newRow("fastest when nothing else decides")
        << Modes{{1, 60.0, false}, {2, 75.0, false}, {3, 70.0, false}} << 50.0 << 2;
    QTest::newRow("current rate unknown: preferred")
        << Modes{{1, 75.0, false}, {2, 60.0, true}} << unknown << 2;
    QTest::newRow("current rate unknown: fastest")
        << Modes{{1, 60.0, false}, {2, 75.0, false}} << unknown << 2;
  }
  void choosesAmongModesOfOneSize() {
    QFETCH(Modes, sameSize);
    QFETCH(double, currentRefreshHz);
    QFETCH(int, expected);
    const std::optional<double> current =
        std::isnan(currentRefreshHz) ? std::nullopt : std::optional(currentRefreshHz);
    QCOMPARE(chooseMode(sameSize, current).value_or(0), static_cast<unsigned long>(expected));
  }

  void usesXRandrOnlyOnPlainX11_data() {
    QTest::addColumn<QByteArray>("platform");
    QTest::addColumn<QByteArray>("waylandDisplay");  // null: unset
    QTest::addColumn<QByteArray>("sessionType");     // null: unset
    QTest::addColumn<bool>("expected");

    const QByteArray unset;
    QTest::newRow("X11 session") << QByteArray("xcb") << unset << QByteArray("x11") << true;
    QTest::newRow("no session type") << QByteArray("xcb") << unset << unset << true;
    QTest::newRow("empty WAYLAND_DISPLAY")
        << QByteArray("xcb") << QByteArray("") << QByteArray("x11") << true;
    QTest::newRow("Xwayland, display set")
        << QByteArray("xcb") << QByteArray("wayland-0") << unset << false;
    QTest::newRow("Xwayland, session type")
        << QByteArray("xcb") << unset << QByteArray("wayland") << false;
    QTest::newRow("Wayland platform")
        << QByteArray("wayland") << QByteArray("wayland-0") << QByteArray("wayland") << false;
    QTest::newRow("offscreen") << QByteArray("offscreen") << unset << QByteArray("x11") << false;
  }
  void usesXRandrOnlyOnPlainX11() {
    QFETCH(QByteArray, platform);
    QFETCH(QByteArray, waylandDisplay);
    QFETCH(QByteArray, sessionType);
    QFETCH(bool, expected);
    auto orNull = [](const QByteArray& value) {
      return value.isNull() ? nullptr : value.constData();
    };
    QCOMPARE(sessionUsesXRandr(platform.toStdString(), orNull(waylandDisplay), orNull(sessionType)),
             expected);
  }
};

QTEST_GUILESS_MAIN(TestScreenModeChoice)
#include "tst_screen_mode_choice.moc"
