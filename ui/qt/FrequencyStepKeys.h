#pragma once

#include <QObject>

namespace tonvale {

class QtTextField;

// The step keys of a frequency field: with it focused, Page Up and Page Down
// step by an octave, Ctrl+Up and Ctrl+Down by a third of an octave (see
// FrequencySteps.h). A step starts from what the field shows or has been typed
// into it, and enters the new frequency as typing and confirming it would: the
// screen applies it within the field's limits and shows it, and the field
// keeps the focus for the next step. main thread
class FrequencyStepKeys final : public QObject {
 public:
  // Watches the field's widget, which outlives it.
  explicit FrequencyStepKeys(QtTextField& field);
  ~FrequencyStepKeys() override;
  FrequencyStepKeys(const FrequencyStepKeys&) = delete;
  FrequencyStepKeys& operator=(const FrequencyStepKeys&) = delete;

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QtTextField& field_;
};

}  // namespace tonvale
