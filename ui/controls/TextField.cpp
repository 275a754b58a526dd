/*
 * Plays a text field in memory, where the editing flag gates typing and Return, and
 * resignFirstResponder is the one way editing ends. setText works whether or not the field is
 * editing.
 */
#include "ui/controls/TextField.h"

#include <utility>

namespace tonvale {

void MemoryTextField::setText(std::string text) {
  text_ = std::move(text);
}

bool MemoryTextField::resignFirstResponder() {
  if (!editing_) return false;
  // Cleared before the callbacks, so a nested call from one of them returns false and does not
  // announce the end twice.
  editing_ = false;
  if (delegate_ != nullptr) delegate_->textFieldDidEndEditing(this);
  sendAction();
  return true;
}

bool MemoryTextField::userBeginsEditing() {
  if (editing_) return true;
  editing_ = delegate_ == nullptr || delegate_->textFieldShouldBeginEditing(this);
  return editing_;
}

void MemoryTextField::userTypes(std::string text) {
  if (editing_) text_ = std::move(text);
}

void MemoryTextField::userPressesReturn() {
  if (!editing_) return;
  if (delegate_ != nullptr) {
    // The answer is not used: editing goes on unless the delegate itself calls
    // resignFirstResponder.
    delegate_->textFieldShouldReturn(this);
  } else {
    resignFirstResponder();
  }
}

void MemoryTextField::userEnters(std::string text) {
  if (!userBeginsEditing()) return;
  userTypes(std::move(text));
  userPressesReturn();
}

}  // namespace tonvale
