#pragma once

// The two calibration windows of the viewer:
// - "Monitor Gamma Correction": the user matches a grey area to a fine
//   black-and-white pattern, choosing the monitor gamma with a slider or by
//   typing it. The gamma chosen is in force for the running program whether
//   the window is left with "Save" or "Cancel"; only "Save" asks to keep it
//   for future sessions.
// - "Set Screen Aspect Ratio": the user types the measured width and height
//   of the screen's viewable area; "Save" keeps their ratio.
//
// Both are modal (exec() or ask()) and leave storing to the caller, which
// puts a saved value into the settings (PrintDocument::changeSettings) and
// redisplays the picture.

#include <QDialog>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;

namespace lumora::viewer::ui {

// One of the two gamma samples, painted pixel by pixel at the screen's own
// resolution: the 50 % pattern, or the flat grey matching it at a gamma.
class GammaSample : public QWidget {
  Q_OBJECT

 public:
  enum class Kind { Pattern, Grey };
  explicit GammaSample(Kind kind, QWidget* parent = nullptr);

  // The grey level (0..255) that a Grey sample fills itself with.
  void setGrey(int level);
  [[nodiscard]] int grey() const { return m_grey; }

  [[nodiscard]] QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Kind m_kind;
  int m_grey = 128;
};

class GammaWindow : public QDialog {
  Q_OBJECT

 public:
  explicit GammaWindow(QWidget* parent = nullptr);

  // The gamma in force when the window opens: the box shows it with two
  // decimals, the slider sits at round(gamma / 2.5 x 100), the grey sample
  // follows it. Values below 0.01 (0 among them) count as 0.01.
  void setGamma(double monitorGamma);

  // The gamma in force now: the last one slid or typed (never below 0.01).
  [[nodiscard]] double gamma() const { return m_gamma; }

  // Whether the window was last left with "Save".
  [[nodiscard]] bool saved() const { return m_saved; }

  struct Answer {
    double gamma;  // in force for the running program either way
    bool saved;    // "Save": keep it for future sessions and redisplay
  };
  // Opens the window on `monitorGamma` and waits until it closes.
  Answer ask(double monitorGamma);

 signals:
  // Each time the slider or the box changes the gamma in force.
  void gammaChanged(double monitorGamma);
  // "Save" was pressed with this gamma in force.
  void gammaSaved(double monitorGamma);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void applyGamma(double monitorGamma, bool fromSlider, bool fromBox);
  void save();

  GammaSample* m_pattern;
  GammaSample* m_grey;
  QSlider* m_slider;
  QLineEdit* m_box;
  QPushButton* m_save;
  QPushButton* m_cancel;
  double m_gamma = 1.0;
  bool m_saved = false;
};

class AspectWindow : public QDialog {
  Q_OBJECT

 public:
  explicit AspectWindow(QWidget* parent = nullptr);

  // The screen aspect ratio in force; the measurement boxes start at "0.00"
  // each time the window opens.
  void setAspect(double screenAspect);

  // The ratio in force: the one given to setAspect, or the one saved since.
  [[nodiscard]] double aspect() const { return m_aspect; }

  // Opens the window with `screenAspect` in force and waits. The new ratio
  // (two decimals, for example 1.33) after "Save"; std::nullopt when the
  // entries were ignored.
  std::optional<double> ask(double screenAspect);

 signals:
  // "Save" was pressed with valid measurements giving this ratio.
  void aspectSaved(double screenAspect);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void save();

  QLineEdit* m_horizontal;
  QLineEdit* m_vertical;
  QPushButton* m_save;
  QPushButton* m_cancel;
  double m_aspect = 1.33;
};

}  // namespace lumora::viewer::ui
