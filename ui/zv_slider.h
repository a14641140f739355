// A labelled horizontal slider with a numeric edit field. The double range maps onto
// integer slider positions of 0.01; a change is announced (sliderChanged) only when the
// user has finished it: drag release, end of editing, a slider action, a key or a
// double click. Values set from outside are never announced.
#pragma once

#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;
class QSlider;

class ZvSlider : public QWidget {
  Q_OBJECT

public:
  ZvSlider(QWidget* parent, const QString& label, const QString& key, double minimum, double maximum,
           double defaultValue, const QString& format, bool tracking);

  QString name() const { return m_key; }
  double value() const { return m_value; }
  double minimum() const { return m_min; }
  double maximum() const { return m_max; }
  double defaultValue() const { return m_default; }
  bool integerDisplay() const { return m_integerDisplay; }
  // Clamps, moves the slider and rewrites the edit; emits nothing.
  void setDoubleValue(double x);

  QSlider* slider() const { return m_slider; }
  QLabel* label() const { return m_label; }
  QLineEdit* edit() const { return m_edit; }

  // Slider position of a value: its integer part times 100, with a tiny allowance so
  // that values such as 0.57 land on 57 despite their binary representation.
  static int positionOf(double value);

signals:
  void sliderChanged(ZvSlider* slider);

public slots:
  void setValue(int position);
  void doSliderReleased();
  void doActionTriggered(int action);
  void doValueChanged(const QString& valStr);

protected:
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  QString valueText(double v) const;

  QSlider* m_slider;
  QLabel* m_label;
  QLineEdit* m_edit;
  QString m_key;
  double m_min;
  double m_max;
  double m_value;
  double m_default;
  QString m_format;
  bool m_tracking;
  bool m_integerDisplay;
};
