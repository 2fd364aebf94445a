// SPDX-License-Identifier: GPL-3.0-or-later
#include "description_fonts.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QPalette>
#include <QResource>
#include <QStringList>
#include <QStyleFactory>
#include <QVariant>
#include <QWidget>
#include <iterator>

#include "embedded_fonts.h"

namespace description {

namespace {

// Registers one embedded font. One stored uncompressed in the program is handed over where it
// lies, so neither Qt nor FreeType keeps a copy of it on the heap.
int addEmbeddedFont(const QString& path) {
  const QResource resource(path);
  if (resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression)
    return QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
        reinterpret_cast<const char*>(resource.data()), qsizetype(resource.size())));
  return QFontDatabase::addApplicationFont(path);
}

const QStringList kDescribedFaces = {"Arial", "Arial Unicode MS", "MS Sans Serif"};

void applyLooksTo(QWidget* widget, const QString& family) {
  QFont font = widget->font();
  if (kDescribedFaces.contains(font.family())) font.setFamily(family);
  const QVariant pixelSize = widget->property("fontPixelSize");
  if (pixelSize.isValid()) font.setPixelSize(pixelSize.toInt());
  // Full hinting gives whole-pixel advances, the widths the layout was measured with.
  font.setHintingPreference(QFont::PreferFullHinting);
  widget->setFont(font);

  const QVariant color = widget->property("fontColor");
  if (color.isValid()) {
    QPalette palette = widget->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
      for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, role, color.value<QColor>());
    widget->setPalette(palette);
  }

  const QVariant background = widget->property("backgroundColor");
  if (background.isValid()) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, background.value<QColor>());
    widget->setPalette(palette);
  }
}

}  // namespace

QPalette palette() {
  struct Role {
    QPalette::ColorRole role;
    QRgb normal;  // active and inactive
    QRgb disabled;
  };
  static constexpr Role kRoles[] = {
      {QPalette::WindowText, 0xff000000, 0xffbebebe},
      {QPalette::Button, 0xffefefef, 0xffefefef},
      {QPalette::Light, 0xffffffff, 0xffffffff},
      {QPalette::Midlight, 0xffcacaca, 0xffcacaca},
      {QPalette::Dark, 0xff9f9f9f, 0xffbebebe},
      {QPalette::Mid, 0xffb8b8b8, 0xffb8b8b8},
      {QPalette::Text, 0xff000000, 0xffbebebe},
      {QPalette::BrightText, 0xffffffff, 0xffffffff},
      {QPalette::ButtonText, 0xff000000, 0xffbebebe},
      {QPalette::Base, 0xffffffff, 0xffefefef},
      {QPalette::Window, 0xffefefef, 0xffefefef},
      {QPalette::Shadow, 0xff767676, 0xffb1b1b1},
      {QPalette::Highlight, 0xff308cc6, 0xff919191},
      {QPalette::HighlightedText, 0xffffffff, 0xffffffff},
      {QPalette::Link, 0xff0000ff, 0xff0000ff},
      {QPalette::LinkVisited, 0xffff00ff, 0xffff00ff},
      {QPalette::AlternateBase, 0xfff7f7f7, 0xfff7f7f7},
      {QPalette::NoRole, 0xff000000, 0xff000000},
      {QPalette::ToolTipBase, 0xffffffdc, 0xffffffdc},
      {QPalette::ToolTipText, 0xff000000, 0xff000000},
      {QPalette::PlaceholderText, 0x80000000, 0x80000000},
  };
  static_assert(std::size(kRoles) == QPalette::NColorRoles, "every role has its colour");
  QPalette palette;
  for (const Role& entry : kRoles) {
    palette.setColor(QPalette::Active, entry.role, QColor::fromRgba(entry.normal));
    palette.setColor(QPalette::Inactive, entry.role, QColor::fromRgba(entry.normal));
    palette.setColor(QPalette::Disabled, entry.role, QColor::fromRgba(entry.disabled));
  }
  return palette;
}

void applyApplicationLooks(QApplication& application) {
  application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
  QApplication::setPalette(palette());
}

QString embeddedFamily() {
  static const QString kFamily = [] {
    QString name;
    const QDir folder(QString::fromLatin1(embedded_fonts::kResourceFolder));
    for (const char* file : embedded_fonts::kFiles) {
      const int id = addEmbeddedFont(folder.filePath(QString::fromLatin1(file)));
      const QStringList families = QFontDatabase::applicationFontFamilies(id);
      if (name.isEmpty() && !families.isEmpty()) name = families.first();
    }
    return name.isEmpty() ? QString::fromLatin1(embedded_fonts::kFamily) : name;
  }();
  return kFamily;
}

void applyLooks(QWidget* root) {
  const QString family = embeddedFamily();
  root->setPalette(palette());
  applyLooksTo(root, family);
  for (QWidget* child : root->findChildren<QWidget*>()) applyLooksTo(child, family);
}

}  // namespace description
