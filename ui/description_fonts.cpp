// SPDX-License-Identifier: GPL-3.0-or-later
#include "description_fonts.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QPalette>
#include <QResource>
#include <QStringList>
#include <QStyleFactory>
#include <QVariant>
#include <QWidget>
#include <iterator>
#include <optional>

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

// The face and size most controls are described with.
constexpr char kControlsFace[] = "Arial";
constexpr int kControlsPixelSize = 24;

// What a widget's description says of its looks; what it leaves out it shares with its parent.
struct Look {
  QFont font;
  std::optional<QColor> text;
  std::optional<QColor> background;
};

Look lookOf(const QWidget* widget, const Look& parent) {
  Look look = parent;
  const QVariant face = widget->property("fontFace");
  const QVariant pixelSize = widget->property("fontPixelSize");
  if (face.isValid() || pixelSize.isValid())
    look.font = describedFont(face.isValid() ? face.toString() : parent.font.family(),
                              pixelSize.isValid() ? pixelSize.toInt() : parent.font.pixelSize());
  const QVariant color = widget->property("fontColor");
  if (color.isValid()) look.text = color.value<QColor>();
  const QVariant background = widget->property("backgroundColor");
  if (background.isValid()) look.background = background.value<QColor>();
  return look;
}

void setTextColor(QPalette& palette, const QColor& color) {
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
      palette.setColor(group, role, color);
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

QFont describedFont(const QString& face, int pixelSize) {
  QFont font(kDescribedFaces.contains(face) ? embeddedFamily() : face);
  font.setPixelSize(pixelSize);
  // Full hinting gives whole-pixel advances, the widths the layout was measured with.
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

void prepareForControls(QWidget* window) {
  window->setFont(describedFont(QString::fromLatin1(kControlsFace), kControlsPixelSize));
}

void applyLooks(QWidget* root) {
  // Every widget's look as described, parents before children.
  QList<QWidget*> widgets = root->findChildren<QWidget*>();
  widgets.prepend(root);
  QHash<const QWidget*, Look> looks;
  looks.insert(root, lookOf(root, Look{root->font(), {}, {}}));
  for (qsizetype i = 1; i < widgets.size(); ++i)
    looks.insert(widgets[i], lookOf(widgets[i], looks.value(widgets[i]->parentWidget())));

  // Set where a widget's look differs from its parent's, children first: a font or palette set on
  // a parent reaches every child that has none of its own, and none is laid out twice.
  for (qsizetype i = widgets.size() - 1; i >= 0; --i) {
    QWidget* widget = widgets[i];
    const Look& look = looks[widget];
    const Look* parent = i == 0 ? nullptr : &looks[widget->parentWidget()];
    if (!parent || look.font != parent->font) widget->setFont(look.font);
    const bool textDiffers = look.text && (!parent || look.text != parent->text);
    const bool backgroundDiffers =
        look.background && (!parent || look.background != parent->background);
    // The window starts from the whole of palette(), so a palette the application is given later
    // (a theme that changes at run time) reaches none of its controls.
    if (parent && !textDiffers && !backgroundDiffers) continue;
    QPalette palette = parent ? widget->palette() : description::palette();
    if (textDiffers) setTextColor(palette, *look.text);
    if (backgroundDiffers) palette.setColor(QPalette::Window, *look.background);
    widget->setPalette(palette);
  }
}

}  // namespace description
