#pragma once

#include <cstdint>
#include <string>

#include "ui/controls/ActionSender.h"
#include "ui/controls/TextNumber.h"
#include "ui/controls/View.h"

namespace tonvale {

// The desktop's ordinary user-interface font at a size in points.
struct Font {
  double pointSize = 0.0;
};
inline Font systemFontOfSize(double pointSize) {
  return Font{pointSize};
}

class TextField;

// Told as a text field's editing begins and ends. main thread
class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;

  // Whether the field may start editing.
  virtual bool textFieldShouldBeginEditing(TextField* textField) = 0;
  // The user pressed Return; the delegate decides whether the field gives up
  // the keyboard (resignFirstResponder).
  virtual bool textFieldShouldReturn(TextField* textField) = 0;
  virtual void textFieldDidEndEditing(TextField* textField) = 0;
};

// A one-line text entry. It sends its action when its editing ends, after its
// delegate has heard textFieldDidEndEditing, so the screen applies the text
// once the user is done with it. main thread
class TextField : public View, public ActionSender<TextField> {
 public:
  virtual std::string text() const = 0;
  virtual void setText(std::string text) = 0;
  virtual Font font() const = 0;
  virtual void setFont(Font font) = 0;
  virtual TextFieldDelegate* delegate() const = 0;
  virtual void setDelegate(TextFieldDelegate* delegate) = 0;
  // Ends editing and gives up the keyboard; false when the field was not editing.
  virtual bool resignFirstResponder() = 0;

  // The text's leading number, 0 when there is none (see TextNumber.h).
  double doubleValue() const { return textDoubleValue(text()); }
  float floatValue() const { return textFloatValue(text()); }
  int32_t intValue() const { return textIntValue(text()); }
};

class MemoryTextField final : public MemoryView<TextField> {
 public:
  std::string text() const override { return text_; }
  void setText(std::string text) override;
  Font font() const override { return font_; }
  void setFont(Font font) override { font_ = font; }
  TextFieldDelegate* delegate() const override { return delegate_; }
  void setDelegate(TextFieldDelegate* delegate) override { delegate_ = delegate; }
  bool resignFirstResponder() override;

  bool isEditing() const { return editing_; }
  // The user taps into the field; true when it edits (its delegate agreed).
  bool userBeginsEditing();
  // The user replaces the field's text while editing it.
  void userTypes(std::string text);
  // The user presses Return: the delegate, if any, decides; a field without one
  // simply ends editing.
  void userPressesReturn();
  // Tap, type, Return: one whole entry.
  void userEnters(std::string text);

 private:
  std::string text_;
  Font font_;
  TextFieldDelegate* delegate_ = nullptr;
  bool editing_ = false;
};

}  // namespace tonvale
