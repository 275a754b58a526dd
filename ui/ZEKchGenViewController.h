#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/ZEBGenerator.h"
#include "platform/settings/SettingsStore.h"
#include "ui/controls/KeyboardNotices.h"
#include "ui/controls/Label.h"
#include "ui/controls/PageControl.h"
#include "ui/controls/SegmentedControl.h"
#include "ui/controls/Slider.h"
#include "ui/controls/Switch.h"
#include "ui/controls/TabBarItem.h"
#include "ui/controls/TextField.h"
#include "ui/controls/View.h"
#include "ui/controls/ViewAnimation.h"

namespace tonvale {

// The base of the generator screens: the level and pan controls every screen
// has, the keyboard handling that keeps the on-screen keyboard off the level and
// pan fields, and the hooks through which the app and the output mix reach a
// screen (generator, setSampleRate).
//
// A screen is made, then its layout connects its controls (connectOutlets),
// then awakeFromNib applies the stored settings. The controls belong to the
// layout and outlive the screen. Everything here runs on the main thread but
// generator(), which the render thread asks too.
class ZEKchGenViewController : public TextFieldDelegate, public KeyboardObserver {
 public:
  // The controls a layout connects; an absent one is left alone.
  struct Outlets {
    View* view = nullptr;  // the screen's whole view, which moves up for the keyboard
    TabBarItem* tabBarItem = nullptr;
    KeyboardNotices* keyboardNotices = nullptr;  // those of the screen's window
    ViewAnimation* viewAnimation = nullptr;
    Label* levelLabel = nullptr;
    TextField* levelTextField = nullptr;
    Slider* levelSlider = nullptr;
    Label* panLabel = nullptr;
    TextField* panTextField = nullptr;
    Slider* panSlider = nullptr;
  };

  // How far the view moves up while the level or pan field is edited, in points:
  // what brings those fields clear of the keyboard in the layouts.
  static constexpr double kKeyboardShift = 148.0;
  static constexpr double kKeyboardAnimationSeconds = 0.3;
  static constexpr double kTextFieldFontSize = 14.0;
  static constexpr int32_t kOrientationPortrait = 1;

  // Settings are read from and written to `userDefaults`, which outlives the
  // screen.
  explicit ZEKchGenViewController(SettingsStore& userDefaults);
  ZEKchGenViewController(const ZEKchGenViewController&) = delete;
  ZEKchGenViewController& operator=(const ZEKchGenViewController&) = delete;
  // Stops hearing the keyboard, and leaves its controls with no action and no
  // delegate, so a control that reports late (a field losing focus while the
  // window closes) reaches nothing.
  ~ZEKchGenViewController() override;

  // As the layout does: keeps the controls and connects the level and pan
  // fields and sliders to textFieldAction and sliderAction.
  void connectOutlets(const Outlets& outlets);
  // After connectOutlets: the level and pan fields get the screen as delegate
  // and the system font of 14 points. Subclasses run it first in theirs.
  virtual void awakeFromNib();

  // Registers the screen's settings defaults; the final screens run it first in
  // their constructors, before anything reads the store.
  virtual void setUserDefaults() {}
  // Shows the generator's state in the controls.
  virtual void refreshUI() {}
  // any thread: the output mix asks before every buffer. The object never
  // changes after construction. The base has none.
  virtual ZEBGenerator* generator() const noexcept { return nullptr; }
  // The device's sample rate, at start and whenever it changes.
  virtual void setSampleRate(double /*hertz*/) {}

  // Control actions, sent with the control; the base's only log.
  virtual void textFieldAction(TextField* /*sender*/) {}
  virtual void sliderProgBarAction(View* /*sender*/) {}
  virtual void segmentAction(SegmentedControl* sender);
  virtual void pageAction(PageControl* sender);
  virtual void sliderAction(Slider* sender);
  virtual void switchAction(Switch* sender);

  // TextFieldDelegate
  bool textFieldShouldBeginEditing(TextField* textField) override;
  bool textFieldShouldReturn(TextField* textField) override;
  void textFieldDidEndEditing(TextField* textField) override;

  // The screen is about to show or go: it hears the keyboard only meanwhile.
  virtual void viewWillAppear(bool animated);
  virtual void viewWillDisappear(bool animated);
  // KeyboardObserver
  void keyboardWillShow() override;
  void keyboardDidHide() override;
  // Moves the view up by kKeyboardShift, its bottom edge staying where it is,
  // or back down, in one animation.
  void setViewMovedUp(bool movedUp);
  // Whether the view is up: read from its frame, not kept.
  bool isViewMovedUp() const;
  // The layouts are made for portrait.
  bool shouldAutorotateToInterfaceOrientation(int32_t orientation) const {
    return orientation == kOrientationPortrait;
  }

  const std::string& title() const { return title_; }
  // Also names the tab.
  void setTitle(std::string title);
  TabBarItem* tabBarItem() const { return outlets_.tabBarItem; }
  View* view() const { return outlets_.view; }
  bool levelTextEditing() const { return levelTextEditing_; }
  bool panTextEditing() const { return panTextEditing_; }

 protected:
  SettingsStore& userDefaults() const { return userDefaults_; }
  // Connects a control's action to this screen's action for that kind.
  void connectAction(TextField* field);
  void connectAction(Slider* slider);
  void connectAction(SegmentedControl* control);
  void connectAction(Switch* control);
  // The field gets this screen as delegate and the screens' font.
  void adoptTextField(TextField* field);
  // The tab's badge; no value removes it.
  void setTabBadge(std::optional<std::string> badge);

  Label* levelLabel_ = nullptr;
  TextField* levelTextField_ = nullptr;
  Slider* levelSlider_ = nullptr;
  Label* panLabel_ = nullptr;
  TextField* panTextField_ = nullptr;
  Slider* panSlider_ = nullptr;

 private:
  SettingsStore& userDefaults_;
  Outlets outlets_;
  std::string title_;
  bool levelTextEditing_ = false;
  bool panTextEditing_ = false;
  bool observingKeyboard_ = false;
  // What the destructor undoes: each connected action and adopted field.
  std::vector<std::function<void()>> disconnections_;
};

}  // namespace tonvale
