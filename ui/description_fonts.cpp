// SPDX-License-Identifier: GPL-3.0-or-later
#include "description_fonts.h"

#include <QDir>
#include <QFontDatabase>
#include <QPalette>
#include <QResource>
#include <QStringList>
#include <QVariant>
#include <QWidget>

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
  applyLooksTo(root, family);
  for (QWidget* child : root->findChildren<QWidget*>()) applyLooksTo(child, family);
}

}  // namespace description
