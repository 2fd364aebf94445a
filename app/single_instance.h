// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QPointer>
#include <QVariantMap>
#include <QWidget>

class ModeGuardian;
class QSocketNotifier;

// One running program per X screen, or per desktop session where nothing is switched. A later
// start asks the running one to show and raise its window, and ends without touching the screen
// mode.
//
// On X11 the token is the guardian's, on the X server itself (x11_token.h); this only reads the
// guardian's verdict and serves the requests it passes on. Elsewhere it is the well-known name
// of the program on the session bus, whose org.freedesktop.Application.Activate shows the window;
// the bus lets only the session's own user in.
class SingleInstance final : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Application")

 public:
  // By the session: the guardian's token on an X screen that is switched, the session bus
  // elsewhere.
  explicit SingleInstance(ModeGuardian& guardian);
  // On this bus, whatever the session.
  explicit SingleInstance(const QDBusConnection& bus);
  ~SingleInstance() override;
  SingleInstance(const SingleInstance&) = delete;
  SingleInstance& operator=(const SingleInstance&) = delete;

  // True for the first start, which goes on to run; also when no token could be had at all.
  bool isFirst() const { return first_; }
  // For a later start: 0 once the running program has shown its window, 1 if it never answered.
  int exitStatus() const { return handedOver_ ? 0 : 1; }
  // The window a later start brings to the front.
  void setWindow(QWidget* window);

 public slots:
  Q_SCRIPTABLE void Activate(const QVariantMap& platformData);

 private:
  void followGuardian();
  void claimName(QDBusConnection bus);
  bool showWindow();

  bool first_ = true;
  bool handedOver_ = false;
  bool hadWindow_ = false;
  bool closing_ = false;
  ModeGuardian* guardian_ = nullptr;
  QSocketNotifier* requests_ = nullptr;
  QDBusConnection bus_{QString()};
  QPointer<QWidget> window_;
};
