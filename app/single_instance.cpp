// SPDX-License-Identifier: GPL-3.0-or-later
#include "single_instance.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QThread>

#include <cstdio>
#include <cstdlib>

#include "mode_guardian.h"
#include "xrandr_screen_mode.h"

namespace {

// The desktop entry's id, as desktop programs name themselves on the bus.
const QString kName = QStringLiteral("org.humiditylab.HumidityLab");
const QString kPath = QStringLiteral("/org/humiditylab/HumidityLab");
const QString kInterface = QStringLiteral("org.freedesktop.Application");

// How long a later start keeps trying while the running program is busy or just ending: a
// measurement pauses its event loop for half a second at a time.
constexpr int kPatienceMs = 5000;

void say(const char* what) {
  std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()), what);
}

}  // namespace

SingleInstance::SingleInstance(ModeGuardian& guardian) {
  connect(qApp, &QGuiApplication::lastWindowClosed, this, [this] { closing_ = true; });
  if (sessionUsesXRandr(QGuiApplication::platformName().toStdString(),
                        std::getenv("WAYLAND_DISPLAY"), std::getenv("XDG_SESSION_TYPE"))) {
    guardian_ = &guardian;
    followGuardian();
  } else {
    claimName(QDBusConnection::sessionBus());
  }
}

SingleInstance::SingleInstance(const QDBusConnection& bus) {
  connect(qApp, &QGuiApplication::lastWindowClosed, this, [this] { closing_ = true; });
  claimName(bus);
}

SingleInstance::~SingleInstance() {
  if (!bus_.isConnected()) return;
  bus_.unregisterObject(kPath);
  bus_.interface()->unregisterService(kName);
}

void SingleInstance::followGuardian() {
  switch (guardian_->verdict()) {
    case ModeGuardian::Verdict::Owner:
      break;
    case ModeGuardian::Verdict::Shown:
      first_ = false;
      handedOver_ = true;
      return;
    case ModeGuardian::Verdict::Silent:
      first_ = false;
      say("already running on this display, but it does not answer");
      return;
    case ModeGuardian::Verdict::NoToken:
      say("cannot make sure that no other copy switches this X screen, so the screen mode stays as "
          "it is");
      return;
  }
  requests_ = new QSocketNotifier(guardian_->descriptor(), QSocketNotifier::Read, this);
  connect(requests_, &QSocketNotifier::activated, this, [this] {
    switch (guardian_->takeRequest()) {
      case ModeGuardian::Request::Nothing:
        break;
      case ModeGuardian::Request::Show:
        if (showWindow()) guardian_->acknowledgeShown();
        break;
      case ModeGuardian::Request::HelperGone:
        // An ended socket stays readable: watching it further would spin.
        requests_->setEnabled(false);
        break;
    }
  });
}

void SingleInstance::claimName(QDBusConnection bus) {
  if (!bus.isConnected() ||
      !bus.registerObject(kPath, this, QDBusConnection::ExportScriptableSlots)) {
    say("no session bus, so a second start may open a second window");
    return;
  }
  const QDeadlineTimer deadline(kPatienceMs);
  for (;;) {
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply =
        bus.interface()->registerService(kName, QDBusConnectionInterface::DontQueueService,
                                         QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid()) {
      say("cannot take the program's name on the session bus, so a second start may open a "
          "second window");
      break;
    }
    if (reply.value() == QDBusConnectionInterface::ServiceRegistered) {
      bus_ = bus;
      return;
    }
    QDBusMessage call =
        QDBusMessage::createMethodCall(kName, kPath, kInterface, QStringLiteral("Activate"));
    call << QVariantMap();
    const QDBusMessage answer =
        bus.call(call, QDBus::Block, int(qMax<qint64>(deadline.remainingTime(), 1)));
    if (answer.type() == QDBusMessage::ReplyMessage) {
      first_ = false;
      handedOver_ = true;
      break;
    }
    // The running program is ending, or its name went while we asked.
    if (deadline.hasExpired()) {
      first_ = false;
      say("already running in this session, but it does not answer");
      break;
    }
    QThread::msleep(50);
  }
  bus.unregisterObject(kPath);
}

void SingleInstance::setWindow(QWidget* window) {
  window_ = window;
  hadWindow_ = hadWindow_ || window;
}

void SingleInstance::Activate(const QVariantMap&) {
  if (!showWindow())
    sendErrorReply(QStringLiteral("org.humiditylab.HumidityLab.Error.Closing"),
                   QStringLiteral("the window is closing"));
}

bool SingleInstance::showWindow() {
  // Not made yet: it shows itself when it is.
  if (!window_) return !hadWindow_ && !closing_;
  if (closing_) return false;
  window_->setWindowState(window_->windowState() & ~Qt::WindowMinimized);
  window_->show();
  window_->raise();
  window_->activateWindow();
  return true;
}
