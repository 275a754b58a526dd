#pragma once

#include <QPointer>
#include <cstdint>
#include <memory>
#include <string>

#include "ui/controls/ImageView.h"
#include "ui/controls/Label.h"
#include "ui/controls/SegmentedControl.h"
#include "ui/controls/Slider.h"
#include "ui/controls/Switch.h"
#include "ui/controls/TextField.h"
#include "ui/qt/QtView.h"

class QAbstractButton;
class QButtonGroup;
class QLabel;
class QLineEdit;
class QObject;
class QSlider;

namespace tonvale {

// The controls of ui/controls over the widgets of a screen's layout. Each
// adapter works one widget the layout made and owns; it sends its action only
// for what the user does, never for what the screen sets. main thread

class QtLabel final : public QtViewOf<Label> {
 public:
  explicit QtLabel(QLabel* label);
  std::string text() const override;
  void setText(std::string text) override;

 private:
  QLabel* label_;
};

// A line edit. Editing begins when it takes the keyboard focus; Return asks
// the delegate (which gives up the focus), and losing the focus ends editing,
// so the screen applies the value on Return and when the user moves on.
class QtTextField final : public QtViewOf<TextField> {
 public:
  explicit QtTextField(QLineEdit* edit);
  ~QtTextField() override;

  std::string text() const override;
  void setText(std::string text) override;
  Font font() const override { return font_; }
  // A phone's point is a desktop pixel at normal density, as for frames.
  void setFont(Font font) override;
  TextFieldDelegate* delegate() const override { return delegate_; }
  void setDelegate(TextFieldDelegate* delegate) override { delegate_ = delegate; }
  bool resignFirstResponder() override;
  // Shows `text` and sends the action, as if the user had typed it and
  // confirmed it, but keeps the focus and the editing as they are.
  void enterText(std::string text);

  bool isEditing() const { return editing_; }

 private:
  class FocusWatcher;
  void focusGained();
  void focusLost();
  void returnPressed();
  void endEditing();

  QLineEdit* edit_;
  Font font_;
  TextFieldDelegate* delegate_ = nullptr;
  bool editing_ = false;
  std::unique_ptr<FocusWatcher> watcher_;
};

// A slider whose float range the layout gives as the widget's dynamic
// properties "minimumValue" and "maximumValue" (defaults 0 and 1), spread over
// "positions" integer steps (default 1000), so a log10 frequency range from 0
// to 4.38 and a pan from -100 to 100 both move finely and reach both ends
// exactly.
class QtSlider final : public QtViewOf<Slider> {
 public:
  explicit QtSlider(QSlider* slider);

  float value() const override { return value_; }
  void setValue(float value) override;
  float minimum() const { return minimum_; }
  float maximum() const { return maximum_; }

 private:
  int positionFor(float value) const;
  float valueAt(int position) const;

  QSlider* slider_;
  float minimum_ = 0.0f;
  float maximum_ = 1.0f;
  int positions_ = 1000;
  float value_ = 0.0f;
};

// A row of checkable buttons in a container of the layout, segment k being the
// k-th button of the container's layout. Selecting the segment already
// selected sends nothing.
class QtSegmentedControl final : public QtViewOf<SegmentedControl> {
 public:
  explicit QtSegmentedControl(QWidget* container);

  int32_t selectedSegmentIndex() const override { return index_; }
  void setSelectedSegmentIndex(int32_t index) override;
  int32_t numberOfSegments() const;
  QAbstractButton* segmentButton(int32_t index) const;

 private:
  QButtonGroup* group_;
  int32_t index_ = -1;
};

class QtSwitch final : public QtViewOf<Switch> {
 public:
  explicit QtSwitch(QAbstractButton* button);
  bool isOn() const override;
  void setOn(bool on) override;

 private:
  QAbstractButton* button_;
};

// Shows a picture of the app's resources (":/images/NAME"), scaled into the
// label's size; a name the resources lack shows nothing.
class QtImageView final : public QtViewOf<ImageView> {
 public:
  explicit QtImageView(QLabel* label);
  void setImageNamed(std::string_view resourceName) override;
  std::string imageName() const override { return imageName_; }

 private:
  QLabel* label_;
  std::string imageName_;
};

}  // namespace tonvale
