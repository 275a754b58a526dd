/*
 * Connects the shared level and pan controls to a generator screen and shifts the view while the
 * on-screen keyboard would cover their fields. Each connection made by connectAction or
 * adoptTextField also records how to undo it, and the destructor runs those records. A field that
 * begins editing sets a flag, which keyboardWillShow then reads to decide whether the view goes
 * up; keyboardDidHide brings it back. The keyboard is heard only between viewWillAppear and
 * viewWillDisappear.
 */
#include "ui/ZEKchGenViewController.h"

#include <utility>

#include "platform/Log.h"

namespace tonvale {

ZEKchGenViewController::ZEKchGenViewController(SettingsStore& userDefaults)
    : userDefaults_(userDefaults), title_("ZEKchGenViewController") {}

ZEKchGenViewController::~ZEKchGenViewController() {
  // The recorded calls hold plain pointers to the controls, which is why the controls must still
  // exist at this point.
  for (const auto& disconnect : disconnections_) disconnect();
  // True only if the screen goes while still showing, since viewWillDisappear has otherwise
  // removed the observer already.
  if (observingKeyboard_ && outlets_.keyboardNotices != nullptr) {
    outlets_.keyboardNotices->removeObserver(*this);
  }
}

void ZEKchGenViewController::connectOutlets(const Outlets& outlets) {
  outlets_ = outlets;
  levelLabel_ = outlets.levelLabel;
  levelTextField_ = outlets.levelTextField;
  levelSlider_ = outlets.levelSlider;
  panLabel_ = outlets.panLabel;
  panTextField_ = outlets.panTextField;
  panSlider_ = outlets.panSlider;
  connectAction(levelTextField_);
  connectAction(levelSlider_);
  connectAction(panTextField_);
  connectAction(panSlider_);
  // A title set before the layout was connected had no tab to go to, so the stored one is passed
  // on here.
  if (outlets_.tabBarItem != nullptr) outlets_.tabBarItem->setTitle(title_);
}

void ZEKchGenViewController::awakeFromNib() {
  adoptTextField(levelTextField_);
  adoptTextField(panTextField_);
}

void ZEKchGenViewController::segmentAction(SegmentedControl* sender) {
  logLine("segmentAction: selected segment = %d",
          sender != nullptr ? static_cast<int>(sender->selectedSegmentIndex()) : -1);
}

void ZEKchGenViewController::pageAction(PageControl* sender) {
  logLine("pageAction: current page = %d",
          sender != nullptr ? static_cast<int>(sender->currentPage()) : -1);
}

void ZEKchGenViewController::sliderAction(Slider* /*sender*/) {
  logLine("sliderAction");
}

void ZEKchGenViewController::switchAction(Switch* /*sender*/) {
  logLine("switchAction");
}

bool ZEKchGenViewController::textFieldShouldBeginEditing(TextField* textField) {
  if (textField == nullptr) return true;
  // The flag has to be set before the keyboard is announced, since keyboardWillShow looks at
  // nothing else to tell these two fields from the others.
  if (textField == levelTextField_) levelTextEditing_ = true;
  if (textField == panTextField_) panTextEditing_ = true;
  return true;
}

bool ZEKchGenViewController::textFieldShouldReturn(TextField* textField) {
  if (textField != nullptr) textField->resignFirstResponder();
  return true;
}

void ZEKchGenViewController::textFieldDidEndEditing(TextField* textField) {
  if (textField == nullptr) return;
  if (textField == levelTextField_) levelTextEditing_ = false;
  if (textField == panTextField_) panTextEditing_ = false;
}

void ZEKchGenViewController::viewWillAppear(bool /*animated*/) {
  if (outlets_.keyboardNotices == nullptr) return;
  outlets_.keyboardNotices->addObserver(*this);
  observingKeyboard_ = true;
}

void ZEKchGenViewController::viewWillDisappear(bool /*animated*/) {
  if (outlets_.keyboardNotices == nullptr) return;
  outlets_.keyboardNotices->removeObserver(*this);
  observingKeyboard_ = false;
}

void ZEKchGenViewController::keyboardWillShow() {
  if (levelTextEditing_ || panTextEditing_) {
    // The check keeps a repeated notice, as when editing goes from the level to the pan field,
    // from shifting the view twice, to 296 points.
    if (!isViewMovedUp()) setViewMovedUp(true);
  } else if (isViewMovedUp()) {
    // Another field is edited: the keyboard does not cover it in place.
    setViewMovedUp(false);
  }
}

void ZEKchGenViewController::keyboardDidHide() {
  if (isViewMovedUp()) setViewMovedUp(false);
}

bool ZEKchGenViewController::isViewMovedUp() const {
  // Any negative y counts as up. This holds for a view that rests at a y from 0 to below 148; one
  // resting lower would still have a positive y after the shift and be taken for down.
  return outlets_.view != nullptr && outlets_.view->frame().y < 0.0;
}

void ZEKchGenViewController::setViewMovedUp(bool movedUp) {
  View* const view = outlets_.view;
  if (view == nullptr) return;
  ViewAnimation* const animation = outlets_.viewAnimation;
  // Without an animation object the new frame simply takes effect at once.
  if (animation != nullptr) {
    animation->beginAnimations("");
    animation->setAnimationDuration(kKeyboardAnimationSeconds);
  }
  Rect frame = view->frame();
  // The shift is relative and not checked against the present position, so callers ask
  // isViewMovedUp first. A view at y 0 with height 480 goes to y -148 with height 628, its bottom
  // edge still at 480; moving down reverses both numbers.
  const double shift = movedUp ? kKeyboardShift : -kKeyboardShift;
  frame.y -= shift;
  frame.height += shift;
  view->setFrame(frame);
  if (animation != nullptr) animation->commitAnimations();
}

void ZEKchGenViewController::setTitle(std::string title) {
  title_ = std::move(title);
  if (outlets_.tabBarItem != nullptr) outlets_.tabBarItem->setTitle(title_);
}

void ZEKchGenViewController::connectAction(TextField* field) {
  if (field == nullptr) return;
  // textFieldAction is virtual and looked up when the control reports, so a subclass's override is
  // reached although the connection is made in the base. The same goes for the slider, segment and
  // switch actions below.
  field->setAction([this](TextField* sender) { textFieldAction(sender); });
  disconnections_.emplace_back([field] { field->setAction(nullptr); });
}

void ZEKchGenViewController::connectAction(Slider* slider) {
  if (slider == nullptr) return;
  slider->setAction([this](Slider* sender) { sliderAction(sender); });
  disconnections_.emplace_back([slider] { slider->setAction(nullptr); });
}

void ZEKchGenViewController::connectAction(SegmentedControl* control) {
  if (control == nullptr) return;
  control->setAction([this](SegmentedControl* sender) { segmentAction(sender); });
  disconnections_.emplace_back([control] { control->setAction(nullptr); });
}

void ZEKchGenViewController::connectAction(Switch* control) {
  if (control == nullptr) return;
  control->setAction([this](Switch* sender) { switchAction(sender); });
  disconnections_.emplace_back([control] { control->setAction(nullptr); });
}

void ZEKchGenViewController::adoptTextField(TextField* field) {
  if (field == nullptr) return;
  field->setDelegate(this);
  field->setFont(systemFontOfSize(kTextFieldFontSize));
  disconnections_.emplace_back([field, this] {
    // Only a delegate that is still this screen is cleared; an object that has taken over the
    // field since then keeps it.
    if (field->delegate() == this) field->setDelegate(nullptr);
  });
}

void ZEKchGenViewController::setTabBadge(std::optional<std::string> badge) {
  if (outlets_.tabBarItem != nullptr) outlets_.tabBarItem->setBadgeValue(std::move(badge));
}

}  // namespace tonvale
