// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QMargins>
#include <QWidget>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "experiment.h"
#include "lab_view.h"
#include "screen_mode.h"
#include "window_scale.h"

namespace Ui {
class TmainForm;
}
class TAnswerEdit;
class TImage;
class LabAccessibility;
class QGroupBox;

// The screen size at start-up, put back when the window goes.
extern std::uint16_t ScrWidth;
extern std::uint16_t ScrHeight;

// The program's one window: four pages in the same place, the page buttons on the right, and the
// humidity exercise on the task page. Handlers are named after their control and event.
class TmainForm : public QWidget {
  Q_OBJECT

 public:
  TmainForm(ScreenMode& screenMode, exercise::Scheduler& scheduler, exercise::RandomSource& random,
            QWidget* parent = nullptr);
  ~TmainForm() override;

  Ui::TmainForm& controls() { return *ui; }
  exercise::Experiment& experiment() { return experiment_; }
  // Where the window's outer top-left corner is placed when first shown.
  QPoint plannedPosition() const { return plannedPosition_; }
  // How the description meets this screen; every control, picture and key handler asks it.
  const WindowScale& scale() const { return scale_; }
  Page shownPage() const { return shownPage_; }
  // The frame the window manager puts round the window, in device pixels, once known: the window
  // fits itself to the desktop with it and stands where that puts it. Until told, it reckons
  // with the described frame; once shown, it learns the frame Qt reports.
  void useFrame(QMargins frame);

  // Outer size the window is centred by, its inside, and the width of a shown page.
  static constexpr int kOuterWidth = 1200;
  static constexpr int kOuterHeight = 850;
  static constexpr int kClientWidth = 1184;
  static constexpr int kClientHeight = 812;
  static constexpr int kPageWidth = 1000;
  static constexpr std::uint16_t kLabWidth = 1600;
  static constexpr std::uint16_t kLabHeight = 900;

  // The mode the window switches to at start: the lab's size in the screen's own pixels.
  static ScreenSize labMode();

  void FormCreate();
  void FormDestroy();
  void FormKeyPress(char16_t key);

  void Btn_titClick(QObject* Sender);
  void Btn_teorClick(QObject* Sender);
  void Btn_exp1Click(QObject* Sender);
  void Btn_voprClick(QObject* Sender);
  void Btn_closeClick(QObject* Sender);

  void Btn_izmClick(QObject* Sender);
  void Btn_provClick(QObject* Sender);
  void Btn_zaverClick(QObject* Sender);
  // Returns false when the key is dropped; may change it (a full stop becomes a comma).
  bool Edit_t1KeyPress(char32_t& Key);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;
  void changeEvent(QEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void fitToDesktop();
  void checkFrame();
  void showPage(Page page);
  QGroupBox* pageBox(Page page) const;
  void showExperiment();
  void placeColumn(TImage* column, int top);
  void setFieldsEnabled(bool enabled);
  bool handleNavigationKey(QWidget* focused, QKeyEvent* key);
  bool handleDryFieldKey(QKeyEvent* key);
  void showDryFieldMenu(QPoint at);
  void focusFirstControlIfNone();

  std::unique_ptr<Ui::TmainForm> ui;
  LabAccessibility* accessibility_ = nullptr;  // owned as a child
  ScreenMode& screenMode_;
  exercise::RandomSource& random_;
  exercise::Experiment experiment_;
  std::array<TAnswerEdit*, exercise::kAnswerFields> fields_{};
  std::vector<QWidget*> arrowOrder_;  // the window's own children, in tab order
  QPoint plannedPosition_;
  QSize desktop_;    // in device pixels, after the mode switch
  QRect available_;  // what panels leave free of it
  QMargins frame_;   // round the window, in device pixels
  bool frameKnown_ = false;
  WindowScale scale_;
  // Where each column was last put, and at which scale.
  struct PlacedColumn {
    int top = -1;
    WindowScale scale;
  };
  std::array<PlacedColumn, 2> placedColumns_{};
  std::optional<exercise::State> controlsShownFor_;  // the state the controls last showed
  Page shownPage_ = Page::Title;
  bool closeRequested_ = false;
  bool placed_ = false;
};

extern TmainForm* mainForm;
