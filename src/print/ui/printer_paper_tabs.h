#pragma once

// Two tabs of "Printer Setup" about the paper itself:
//
// - "Borderless": offered where the queue has borderless paper sizes; the
//   layout then uses the whole sheet and pictures that reach its edges are
//   printed a little beyond them (the overspray). Where the queue has none,
//   the tab says so instead.
// - "Calibration": how the printer places pages on the chosen paper, and
//   the buttons that print the calibration sheet, take its measurements or
//   forget them. Each button closes the setup (so the printer and paper
//   chosen in it count) and says what to do next.

#include <QWidget>

#include "print/queue_papers.h"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;

namespace lumora::print::ui {

class PrinterBorderlessTab : public QWidget {
  Q_OBJECT

 public:
  explicit PrinterBorderlessTab(QWidget* parent = nullptr);

  // What `printer` offers. `printer` empty: no queue (a file) is chosen.
  // `borderless` checks the box where the queue offers borderless sizes.
  void showPrinter(const QString& printer, const QueuePapers& papers, bool borderless, double oversprayMm);

  // Checked, and offered.
  [[nodiscard]] bool borderless() const;
  [[nodiscard]] double oversprayMm() const;
  [[nodiscard]] bool offered() const;

 private:
  QCheckBox* m_borderless = nullptr;
  QDoubleSpinBox* m_overspray = nullptr;
  QLabel* m_oversprayLabel = nullptr;
  QLabel* m_note = nullptr;
};

class PrinterCalibrationTab : public QWidget {
  Q_OBJECT

 public:
  enum class Action { None, PrintSheet, EnterMeasurements, Forget };

  explicit PrinterCalibrationTab(QWidget* parent = nullptr);

  // The calibration kept for the printer and paper shown, in words.
  void showState(const QString& text, bool calibrated);
  [[nodiscard]] Action action() const { return m_action; }

 signals:
  // A button was used: the setup should close with what it shows.
  void actionChosen();

 private:
  void choose(Action action);

  QLabel* m_state = nullptr;
  QPushButton* m_forget = nullptr;
  Action m_action = Action::None;
};

}  // namespace lumora::print::ui
