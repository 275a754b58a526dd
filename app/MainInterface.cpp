/*
 * Builds the window, its four forms and the controllers that drive them, and joins them by
 * pointers. Each form owns its controls; a connect method fills an Outlets struct with their
 * addresses and hands it to the controller. The three signal screens also share one keyboard
 * notices object and one animation object. Callbacks given to the menus and the browser capture
 * this and lead to switchAllOff() and showInHelp().
 */
#include "app/MainInterface.h"

#include <QAbstractButton>
#include <iterator>
#include <string>
#include <vector>

namespace tonvale {

namespace {

// Works on whichever Outlets struct has these member names. It stores addresses, so what is passed
// must outlive the controller; the controls peculiar to a screen are set by its own connect
// method.
template <typename Outlets>
void connectBase(Outlets& outlets, QtPlainView& view, QtTabBarItem& tabBarItem,
                 LevelPanControls& levelPan, KeyboardNotices& keyboard, ViewAnimation& animation) {
  outlets.view = &view;
  outlets.tabBarItem = &tabBarItem;
  outlets.keyboardNotices = &keyboard;
  outlets.viewAnimation = &animation;
  outlets.levelLabel = &levelPan.levelLabel;
  outlets.levelTextField = &levelPan.levelTextField;
  outlets.levelSlider = &levelPan.levelSlider;
  outlets.panLabel = &levelPan.panLabel;
  outlets.panTextField = &levelPan.panTextField;
  outlets.panSlider = &levelPan.panSlider;
}

}  // namespace

// Members are made in the order the header declares them, so window_, the browser and the forms
// exist before the controllers and are destroyed after them. infoForm_ is given externalBrowser_
// and relies on that order too. The controllers have no controls until the connect calls in the
// body.
MainInterface::MainInterface(SettingsStore& userDefaults, const ManualLocation& manual)
    : window_(std::make_unique<MainWindow>()),
      externalBrowser_(manual),
      periodicForm_(std::make_unique<QtPeriodicScreenForm>()),
      noiseForm_(std::make_unique<QtNoiseScreenForm>()),
      sweepForm_(std::make_unique<QtSweepScreenForm>()),
      infoForm_(std::make_unique<QtInfoScreenForm>(manual, externalBrowser_)),
      perSig_(std::make_unique<ZEKchPerSigGenViewController>(userDefaults)),
      noise_(std::make_unique<ZEKchNoiseGenViewController>(userDefaults)),
      sweep_(std::make_unique<ZEKchSweepGenViewController>(userDefaults)),
      info_(std::make_unique<ZEKInfoViewController>(userDefaults)) {
  window_->setInfoPage(infoForm_->page());
  connectPeriodic();
  connectNoise();
  connectSweep();
  connectInfo();
  layOutTabs();
  applicationWindow_ = std::make_unique<QtApplicationWindow>(*window_, *info_);
  connectWindowCommands();
}

// Both callbacks reach the screens through this. Members go in reverse order, the controllers
// before externalBrowser_ and window_, so without this a late Stop All or link could call into a
// destroyed screen.
MainInterface::~MainInterface() {
  externalBrowser_.setFallback(nullptr);
  window_->menus().setHandler(WindowMenus::Command::stopAll, nullptr);
}

void MainInterface::connectWindowCommands() {
  window_->menus().setHandler(WindowMenus::Command::stopAll, [this] { switchAllOff(); });
  // The sweep has two frequency fields, its low and high ends. stepKeys_ is the last member, so
  // these helpers go before the fields they were given.
  for (QtTextField* field : {&periodicForm_->frequencyTextField, &sweepForm_->lowFreqTextField,
                             &sweepForm_->highFreqTextField}) {
    stepKeys_.push_back(std::make_unique<FrequencyStepKeys>(*field));
  }
  externalBrowser_.setFallback([this](const QUrl& page, bool inManual) {
    if (inManual) {
      showInHelp(page);
      return;
    }
    window_->showMessage(
        QStringLiteral("No web browser was found to open %1; the address can be copied from here.")
            .arg(page.toString()));
  });
}

void MainInterface::switchAllOff() {
  perSig_->switchAllOff();
  noise_->switchAllOff();
  sweep_->switchAllOff();
}

void MainInterface::showInHelp(const QUrl& page) {
  // flip() turns to the other side whichever one shows, so it is called only while the information
  // side is hidden.
  if (!window_->isInfoViewInWindow()) window_->flip();
  help_.loadURLWithString(page.toString().toStdString());
  QtInfoScreenForm& form = *infoForm_;
  // With the help view already on top, loading the page is enough; pushing it again would stack
  // the same view twice.
  if (form.navigation.topPage() != form.helpView.widget()) {
    form.navigation.pushViewController(form.helpView, true);
  }
}

// Room on each tab for the widest badge its screen shows, and one column of
// fields across the three tabs.
void MainInterface::layOutTabs() {
  const auto badges = [](const auto& texts) {
    return std::vector<std::string>(std::begin(texts), std::end(texts));
  };
  periodicForm_->tabBarItem.reserveRoomFor(badges(ZEKchPerSigGenViewController::kTabBadges));
  noiseForm_->tabBarItem.reserveRoomFor(badges(ZEKchNoiseGenViewController::kTabBadges));
  sweepForm_->tabBarItem.reserveRoomFor({ZEKchSweepGenViewController::kTabBadge});
  alignCaptionColumns({periodicForm_->page(), noiseForm_->page(), sweepForm_->page()});
}

void MainInterface::connectPeriodic() {
  QtPeriodicScreenForm& form = *periodicForm_;
  ZEKchPerSigGenViewController::Outlets outlets;
  connectBase(outlets, form.view, form.tabBarItem, form.levelPan, keyboardNotices_, viewAnimation_);
  outlets.signalSwitchLabel = &form.signalSwitchLabel;
  outlets.signalSwitch = &form.signalSwitch;
  outlets.signalABSegControl = &form.signalABSegControl;
  outlets.waveformTypeSegControl = &form.waveformTypeSegControl;
  outlets.dutyCycleLabel = &form.dutyCycleLabel;
  outlets.dutyCycleTextField = &form.dutyCycleTextField;
  outlets.relativePhaseLabel = &form.relativePhaseLabel;
  outlets.relativePhaseTextField = &form.relativePhaseTextField;
  outlets.frequencyLabel = &form.frequencyLabel;
  outlets.frequencyTextField = &form.frequencyTextField;
  outlets.frequencySlider = &form.frequencySlider;
  // The outlets go in before awakeFromNib(), which applies the stored settings to the controls.
  // The struct is local, but the controls it points to belong to the form and last as long as it
  // does.
  perSig_->connectOutlets(outlets);
  perSig_->awakeFromNib();
}

void MainInterface::connectNoise() {
  QtNoiseScreenForm& form = *noiseForm_;
  ZEKchNoiseGenViewController::Outlets outlets;
  connectBase(outlets, form.view, form.tabBarItem, form.levelPan, keyboardNotices_, viewAnimation_);
  outlets.signalSwitchLabel = &form.signalSwitchLabel;
  outlets.signalSwitch = &form.signalSwitch;
  outlets.noiseTypeSegControl = &form.noiseTypeSegControl;
  outlets.signalFilterLabel = &form.signalFilterLabel;
  outlets.filterTypeSegControl = &form.filterTypeSegControl;
  outlets.sequenceLengthLabel = &form.sequenceLengthLabel;
  outlets.controlFactory = &controlFactory_;
  noise_->connectOutlets(outlets);
  noise_->awakeFromNib();
}

void MainInterface::connectSweep() {
  QtSweepScreenForm& form = *sweepForm_;
  ZEKchSweepGenViewController::Outlets outlets;
  connectBase(outlets, form.view, form.tabBarItem, form.levelPan, keyboardNotices_, viewAnimation_);
  outlets.signalSwitchLabel = &form.signalSwitchLabel;
  outlets.signalSwitch = &form.signalSwitch;
  outlets.repeatSwitchLabel = &form.repeatSwitchLabel;
  outlets.repeatSwitch = &form.repeatSwitch;
  outlets.sweepDurationTypeSegControl = &form.sweepDurationTypeSegControl;
  outlets.sweepTypeSegControl = &form.sweepTypeSegControl;
  outlets.sweepDirectionSegControl = &form.sweepDirectionSegControl;
  outlets.durationLabel = &form.durationLabel;
  outlets.sweepDurationTextField = &form.sweepDurationTextField;
  outlets.lowFreqLabel = &form.lowFreqLabel;
  outlets.lowFreqTextField = &form.lowFreqTextField;
  outlets.highFreqLabel = &form.highFreqLabel;
  outlets.highFreqTextField = &form.highFreqTextField;
  outlets.taperTextField = &form.taperTextField;
  outlets.gapTextField = &form.gapTextField;
  outlets.zeroPhaseSwitch = &form.zeroPhaseSwitch;
  // This bar belongs to the window, not to the sweep form; window_ is the first member, so it is
  // still there when sweep_ goes.
  outlets.noticeBar = &window_->screenNoticeBar();
  sweep_->connectOutlets(outlets);
  sweep_->awakeFromNib();
}

void MainInterface::connectInfo() {
  QtInfoScreenForm& form = *infoForm_;
  // help_ is connected and woken first because info_ is given its address below. Both Outlets are
  // filled by position, so the pointers must follow the order of the struct's members.
  help_.connectOutlets(ZEKHelpWebViewController::Outlets{
      &form.helpView, &form.helpWebView, &form.helpNavigationItem, &controlFactory_});
  help_.awakeFromNib();
  info_->connectOutlets(ZEKInfoViewController::Outlets{&form.infoOptionsTableView, &help_,
                                                       &form.navigation, &externalBrowser_});
  form.infoOptionsTableView.reloadData();
  form.navigation.setRootWillAppear([this] { info_->viewWillAppear(true); });
  // window_ is the connection's context object, so Qt drops the connection when the window is
  // destroyed, as it does when the button is.
  QObject::connect(form.doneButton(), &QAbstractButton::clicked, window_.get(),
                   [this] { window_->flip(); });
}

}  // namespace tonvale
