/*
 * Watches the key presses of one text field, picks a step function for a step key, and enters the
 * stepped value as text. Other events go on to the field. The filter is installed on construction
 * and taken off on destruction.
 */
#include "ui/qt/FrequencyStepKeys.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>
#include <array>
#include <charconv>
#include <string>

#include "ui/qt/FrequencySteps.h"
#include "ui/qt/QtControls.h"

namespace tonvale {

namespace {

// The shortest text that reads back as the frequency.
std::string numberText(double hertz) {
  std::array<char, 64> text{};
  const auto result =
      std::to_chars(text.data(), text.data() + text.size(), hertz, std::chars_format::fixed);
  return {text.data(), result.ptr};
}

}  // namespace

FrequencyStepKeys::FrequencyStepKeys(QtTextField& field) : field_(field) {
  field.widget()->installEventFilter(this);
}

FrequencyStepKeys::~FrequencyStepKeys() {
  if (field_.widget() != nullptr) field_.widget()->removeEventFilter(this);
}

bool FrequencyStepKeys::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  const auto* key = static_cast<QKeyEvent*>(event);
  // Keys of the numeric pad carry this flag; without it they match the tests below like the
  // ordinary ones.
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
  double (*step)(double, bool) = nullptr;
  bool up = false;
  if (modifiers == Qt::NoModifier &&
      (key->key() == Qt::Key_PageUp || key->key() == Qt::Key_PageDown)) {
    step = octaveStep;
    up = key->key() == Qt::Key_PageUp;
  } else if (modifiers == Qt::ControlModifier &&
             (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
    step = thirdOctaveStep;
    up = key->key() == Qt::Key_Up;
  }
  // Page Up with Shift held, for example, matches neither branch and stays the field's own.
  if (step == nullptr) return QObject::eventFilter(watched, event);
  // With 1000 in the field, Page Up enters "2000".
  field_.enterText(numberText(step(field_.doubleValue(), up)));
  return true;
}

}  // namespace tonvale
