// SPDX-License-Identifier: GPL-3.0-or-later
#include "application.h"

#include <QIcon>
#include <QImageReader>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>

#include "app_info.h"
#include "paint_icon.h"

namespace startup {

namespace {

QtMessageHandler forwardTo = nullptr;

void failInsteadOfAbort(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type != QtFatalMsg) {
    if (forwardTo) forwardTo(type, context, message);
    return;
  }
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
}

PlatformStartGuard::~PlatformStartGuard() { release(); }

void PlatformStartGuard::release() {
  if (!active_) return;
  active_ = false;
  qInstallMessageHandler(previous_);
  forwardTo = nullptr;
}

}  // namespace startup

HumidityLabApplication::HumidityLabApplication(int& argc, char** argv) : QApplication(argc, argv) {
  release();
  setApplicationName(QStringLiteral(HUMIDITY_LAB_NAME));
  setApplicationVersion(QStringLiteral(HUMIDITY_LAB_VERSION));
  setOrganizationDomain(QStringLiteral(HUMIDITY_LAB_DOMAIN));
  // Matches the installed desktop entry, so that docks and Wayland compositors find its icon.
  setDesktopFileName(QStringLiteral(HUMIDITY_LAB_APP_ID));
  // The PNGs the build drew for installation: decoding them is cheaper than painting each size.
  QIcon icon;
  for (const int side : assets::kIconSizes) {
    QImageReader reader(QStringLiteral(":/icons/%1x%1/apps/" HUMIDITY_LAB_APP_ID ".png").arg(side),
                        "png");
    // Qt's own PNG reader only: guessing would load every image plugin.
    reader.setAutoDetectImageFormat(false);
    icon.addPixmap(QPixmap::fromImage(reader.read()));
  }
  setWindowIcon(icon);
}
