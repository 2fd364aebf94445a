// SPDX-License-Identifier: GPL-3.0-or-later
#include "atspi_states.h"

#include <QAccessible>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace atspi_states {

// What AT-SPI calls an object reference: the owner's bus name and the object's path.
struct ObjectReference {
  QString service;
  QDBusObjectPath path;
};

QDBusArgument& operator<<(QDBusArgument& argument, const ObjectReference& reference) {
  argument.beginStructure();
  argument << reference.service << reference.path;
  argument.endStructure();
  return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ObjectReference& reference) {
  argument.beginStructure();
  argument >> reference.service >> reference.path;
  argument.endStructure();
  return argument;
}

}  // namespace atspi_states

Q_DECLARE_METATYPE(atspi_states::ObjectReference)

namespace {

// Qt's bridge: the name of its connection to the accessibility bus, and its objects' paths.
constexpr char kBridgeConnection[] = "a11y";
constexpr char kObjectPathPrefix[] = "/org/a11y/atspi/accessible/";
constexpr char kApplicationPath[] = "/org/a11y/atspi/accessible/root";
constexpr char kObjectEvents[] = "org.a11y.atspi.Event.Object";

void sendVisibleChanged(QAccessibleInterface* object, bool visible) {
  const QDBusConnection bus(QString::fromLatin1(kBridgeConnection));
  if (!bus.isConnected()) return;
  static const QMetaType registered = qDBusRegisterMetaType<atspi_states::ObjectReference>();
  Q_UNUSED(registered);
  const QString path =
      QString::fromLatin1(kObjectPathPrefix) + QString::number(QAccessible::uniqueId(object));
  QDBusMessage signal = QDBusMessage::createSignal(path, QString::fromLatin1(kObjectEvents),
                                                   QStringLiteral("StateChanged"));
  // The shape of every AT-SPI event: kind, two numbers, a value, and the application.
  signal << QStringLiteral("visible") << int(visible) << 0
         << QVariant::fromValue(QDBusVariant(QVariant(0)))
         << QVariant::fromValue(atspi_states::ObjectReference{
                bus.baseService(), QDBusObjectPath(QString::fromLatin1(kApplicationPath))});
  bus.send(signal);
}

}  // namespace

void tellShownState(QAccessibleInterface* object, bool shown) {
  if (!object) return;
  QAccessibleEvent showing(object, shown ? QAccessible::ObjectShow : QAccessible::ObjectHide);
  QAccessible::updateAccessibility(&showing);
  sendVisibleChanged(object, shown);
}
