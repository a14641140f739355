// Labelled slider with numeric edit field.
#include "ui/zv_slider.h"

#include <algorithm>
#include <cmath>

#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QSlider>
#include <QVBoxLayout>

#include "ui/zv_wheel_focus.h"

int ZvSlider::positionOf(double value) {
  const double scaled = value * 100.0;
  // Truncation toward zero, forgiving representation error of a few ulps.
  return static_cast<int>(std::trunc(scaled + std::copysign(1e-7, scaled)));
}

ZvSlider::ZvSlider(QWidget* parent, const QString& label, const QString& key, double minimum, double maximum,
                   double defaultValue, const QString& format, bool tracking)
    : QWidget(parent),
      m_slider(new QSlider(Qt::Horizontal, this)),
      m_label(new QLabel(this)),
      m_edit(new QLineEdit(this)),
      m_key(key),
      m_min(minimum),
      m_max(maximum),
      m_value(defaultValue),
      m_default(defaultValue),
      m_format(format),
      m_tracking(tracking),
      m_integerDisplay(format.size() > 3 && format.at(3) == QLatin1Char('0')) {
  if (objectName().isEmpty())
    setObjectName(QStringLiteral("ZvSlider"));

  m_slider->setRange(positionOf(minimum), positionOf(maximum));
  m_slider->setTracking(tracking);
  zvui::wheelOnlyWithFocus(m_slider);
  m_slider->setValue(positionOf(std::clamp(m_value, m_min, m_max)));

  QFont small = font();
  small.setPointSize(8);
  m_label->setText(label);
  m_label->setFont(small);
  m_label->setBuddy(m_slider);

  m_edit->setMaxLength(5);
  m_edit->setMaximumWidth(36);
  m_edit->setFont(small);
  m_edit->setAlignment(Qt::AlignRight);
  m_edit->setFrame(false);
  m_edit->setFocusPolicy(Qt::StrongFocus);
  // The edit's text always uses '.', whatever the user's locale.
  if (m_integerDisplay) {
    auto* validator = new QIntValidator(positionOf(minimum) / 100, positionOf(maximum) / 100, m_edit);
    validator->setLocale(QLocale::c());
    m_edit->setValidator(validator);
  } else {
    auto* validator = new QDoubleValidator(minimum, maximum, 2, m_edit);
    validator->setLocale(QLocale::c());
    m_edit->setValidator(validator);
  }
  m_edit->setText(valueText(m_value));

  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(m_label);
  row->addStretch();
  row->addWidget(m_edit);
  auto* column = new QVBoxLayout(this);
  column->setSpacing(1);
  column->setContentsMargins(0, 0, 0, 0);
  column->addLayout(row);
  column->addWidget(m_slider);

  connect(m_slider, &QSlider::sliderMoved, this, &ZvSlider::setValue);
  connect(m_slider, &QSlider::sliderReleased, this, &ZvSlider::doSliderReleased);
  connect(m_slider, &QSlider::actionTriggered, this, &ZvSlider::doActionTriggered);
  connect(m_edit, &QLineEdit::textEdited, this, &ZvSlider::doValueChanged);
  connect(m_edit, &QLineEdit::editingFinished, this, &ZvSlider::doSliderReleased);
}

QString ZvSlider::valueText(double v) const {
  if (m_integerDisplay)
    return QString::number(static_cast<long long>(std::trunc(v)));
  // A value that shows as zero shows without a sign (a record converted back from
  // relative values holds -1e-17 where it means 0).
  return QString::number(std::fabs(v) < 0.005 ? 0.0 : v, 'f', 2);
}

void ZvSlider::setValue(int position) {
  m_value = position / 100.0;
  m_edit->setText(valueText(m_value));
}

void ZvSlider::doSliderReleased() { emit sliderChanged(this); }

void ZvSlider::doActionTriggered(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd:
    case QAbstractSlider::SliderSingleStepSub:
    case QAbstractSlider::SliderPageStepAdd:
    case QAbstractSlider::SliderPageStepSub:
      // The slider announces the action with its new position before its value
      // follows; the position is what the user chose.
      setValue(m_slider->sliderPosition());
      emit sliderChanged(this);
      break;
    case QAbstractSlider::SliderToMinimum:
      setValue(positionOf(m_min));
      emit sliderChanged(this);
      break;
    case QAbstractSlider::SliderToMaximum:
      setValue(positionOf(m_max));
      emit sliderChanged(this);
      break;
    case QAbstractSlider::SliderMove:
      // A wheel step moves the slider without a drag; it is a finished change like a
      // key step. Moves during a drag, and the slider catching up with the dragged
      // position at release, are announced by the release itself.
      if (!m_slider->isSliderDown() && m_slider->sliderPosition() != positionOf(m_value)) {
        setValue(m_slider->sliderPosition());
        emit sliderChanged(this);
      }
      break;
    default:
      break;
  }
}

void ZvSlider::doValueChanged(const QString& valStr) {
  double v = QLocale::c().toDouble(valStr.trimmed());
  if (v > m_max) {
    v = m_max;
    m_edit->setText(QString::number(m_max, 'g', 6));
  } else if (v < m_min) {
    v = m_min;
    m_edit->setText(QString::number(m_min, 'g', 6));
  }
  m_value = v;
  const QSignalBlocker block(m_slider);
  m_slider->setValue(positionOf(v));
}

void ZvSlider::setDoubleValue(double x) {
  m_value = std::clamp(x, m_min, m_max);
  {
    const QSignalBlocker block(m_slider);
    m_slider->setValue(positionOf(m_value));
  }
  m_edit->setText(valueText(m_value));
}

void ZvSlider::mouseDoubleClickEvent(QMouseEvent* event) {
  setDoubleValue(m_default);
  emit sliderChanged(this);
  event->accept();
}

void ZvSlider::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_BracketLeft || event->key() == Qt::Key_BracketRight) {
    const int delta = event->key() == Qt::Key_BracketRight ? 10 : -10;
    m_slider->setValue(m_slider->value() + delta);
    setValue(m_slider->value());
    emit sliderChanged(this);
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void ZvSlider::changeEvent(QEvent* event) { QWidget::changeEvent(event); }
