// SPDX-License-Identifier: GPL-3.0-or-later
#include "application.h"

#include <QEvent>
#include <QIcon>
#include <QPixmap>
#include <QResource>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "app_info.h"
#include "command_line.h"
#include "window_icon_pixels.h"

namespace startup {

namespace {

QtMessageHandler forwardTo = nullptr;
// Qt's lines and the X library's while the window system starts: written out once it has
// started, or once a failure turns out not to be the display's.
HeldStderr* heldWhileStarting = nullptr;

std::string takeHeld() { return heldWhileStarting ? heldWhileStarting->take() : std::string(); }

void failInsteadOfAbort(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    if (forwardTo) forwardTo(type, context, message);
    return;
  }
  const std::string heldText = takeHeld();
  // A display missing or refusing the program: its one line says which and why, and Qt's lines
  // and the X library's, about the same failure, go unsaid. Only asked now, so that a start
  // whose display opens pays nothing for the question.
  if (const std::optional<int> status = checkDisplay()) {
    std::fflush(stderr);
    std::_Exit(*status);
  }
  std::fwrite(heldText.data(), 1, heldText.size(), stderr);
  const QByteArray firstLine = message.section(QLatin1Char('\n'), 0, 0).toLocal8Bit();
  std::fprintf(stderr,
               "%s: cannot start the window system (%s); the program needs a graphical session "
               "(X11 or Wayland)\n",
               HUMIDITY_LAB_NAME, firstLine.constData());
  std::fflush(stderr);
  // Half-built Qt state is all there is to tear down: leave at once.
  std::_Exit(1);
}

}  // namespace

PlatformStartGuard::PlatformStartGuard() : previous_(qInstallMessageHandler(failInsteadOfAbort)) {
  forwardTo = previous_;
  heldWhileStarting = &held_;
}

PlatformStartGuard::~PlatformStartGuard() { release(); }

void PlatformStartGuard::release() {
  if (!active_) return;
  active_ = false;
  qInstallMessageHandler(previous_);
  forwardTo = nullptr;
  const std::string heldText = takeHeld();
  heldWhileStarting = nullptr;
  std::fwrite(heldText.data(), 1, heldText.size(), stderr);
}

}  // namespace startup

HumidityLabApplication::HumidityLabApplication(int& argc, char** argv) : QApplication(argc, argv) {
  release();
  setApplicationName(QStringLiteral(HUMIDITY_LAB_NAME));
  setApplicationVersion(QStringLiteral(HUMIDITY_LAB_VERSION));
  setOrganizationDomain(QStringLiteral(HUMIDITY_LAB_DOMAIN));
  // Matches the installed desktop entry, so that docks and Wayland compositors find its icon.
  setDesktopFileName(QStringLiteral(HUMIDITY_LAB_APP_ID));
}

void HumidityLabApplication::giveIconOnceShown(QWidget& window) {
  // Qt converts an icon and sends all its sizes to the window system as a window is created, and
  // again as its widget is: given after that, it goes once. Given after the first frame, its third
  // of a megabyte does not hold that frame back.
  auto* firstPaint = new FirstPaint(this);
  window.installEventFilter(firstPaint);
}

bool HumidityLabApplication::FirstPaint::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Paint) {
    watched->removeEventFilter(this);
    // Queued: the frame being painted is flushed to the window system first.
    QMetaObject::invokeMethod(
        parent(),
        [application = static_cast<HumidityLabApplication*>(parent())] {
          application->setWindowIcon(labIcon());
        },
        Qt::QueuedConnection);
    deleteLater();
  }
  return false;
}

QIcon HumidityLabApplication::labIcon() {
  // Kept for the program's life: the images are made over these bytes.
  static const QByteArray pixels = [] {
    QByteArray stored = QResource(QStringLiteral(":/icons/window-icon.argb32")).uncompressedData();
    // Pixels are read 32 bits at a time (stored uncompressed, they would lie where they fall).
    if (reinterpret_cast<quintptr>(stored.constData()) % 4 != 0)
      stored = QByteArray(stored.constData(), stored.size());
    return stored;
  }();
  QIcon icon;
  // In the format the window system takes them, so no pixel is converted on the way.
  for (const QImage& image : assets::windowIconImages(pixels))
    icon.addPixmap(QPixmap::fromImage(image, Qt::NoFormatConversion));
  return icon;
}
