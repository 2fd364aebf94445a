// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QKeySequence>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

#include "experiment.h"
#include "lab_view.h"

class QAbstractButton;
class QLineEdit;
class QWidget;

// What a pupil who cannot see the screen or use a mouse needs of the window: Russian names and
// descriptions from what a sighted pupil sees, the pages not shown hidden from assistive
// technology and each page named when shown, the humidity table picture as a table, the
// psychrometer telling its readings, the experiment's steps and the check's verdicts announced,
// keys for the three buttons that never take the focus and one that says the readings again.
class LabAccessibility : public QObject {
  Q_OBJECT

 public:
  // Call once the window's controls exist; becomes a child of the window.
  explicit LabAccessibility(const LabView& window);

  // Keys that press "измерить", "проверить" and "завершить". Function keys type nothing and are
  // the same in every keyboard layout, and the window gives them no other meaning.
  static QKeySequence measureKey() { return QKeySequence(Qt::Key_F5); }
  static QKeySequence checkKey() { return QKeySequence(Qt::Key_F6); }
  static QKeySequence finishKey() { return QKeySequence(Qt::Key_F7); }
  // The key that says the thermometers' readings again, for a pupil who cannot look at them.
  static QKeySequence readingsKey() { return QKeySequence(Qt::Key_F8); }
  // What the keys do, as the window's description tells it.
  static QString keysText();

  // "Сухой термометр: 21 °C. Влажный термометр: 17 °C."
  static QString readingsText(int dryDegrees, int wetDegrees);
  static QString movingText();
  // "Все ответы верны", "3 из 4 ответов верны", ...
  static QString verdictText(const exercise::Verdicts& right);
  // The verdict with the wrong answers named: "3 из 4 ответов верны. Неверно: ...".
  static QString checkedText(const exercise::Verdicts& right);
  static QString finishedText();
  static QString unavailableText(const QString& button);

  // Hooks of the window: a page has been shown (the page buttons and start-up); the task page
  // has mirrored the experiment; the check has marked the fields; finishing has cleared them.
  void pageShown();
  void experimentShown();
  void answersChecked(const exercise::Verdicts& right);
  void answersCleared();

  // The last announcement made to assistive technology.
  QString announcement() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct ButtonKey {
    QAbstractButton* button;
    QKeySequence key;
  };

  void describeControls();
  void addKey(QAbstractButton* button, const QKeySequence& key);
  void announce(const QString& text);
  QString shownReadings() const;
  void retellCaret(QLineEdit* field);

  LabView window_;
  QObject* announcer_;
  std::vector<ButtonKey> keys_;
  std::optional<Page> toldPage_;  // the page whose states were told last
  exercise::State state_ = exercise::State::Ready;
};
