/*
 * Connects one noise generator, the stored settings and the tab's controls. At start the settings
 * go into the generator, and refreshUI then fills the controls from it. A user action goes the
 * other way: the handler takes the noise from selectedNoise, sets the generator, reads the value
 * back and stores what was read. The shown noise and the playing noise are separate, so handlers
 * for filter, level, pan and length act on the shown one even while another plays. On/off runs
 * through setNoiseOn, which keeps a single noise on and updates the badge.
 */
#include "ui/ZEKchNoiseGenViewController.h"

#include <cstdlib>
#include <utility>

#include "engine/noise/MLSTables.h"
#include "engine/noise/PsRandLengths.h"
#include "ui/TextFormats.h"
#include "ui/TypedValues.h"
#include "ui/ValueClamps.h"

namespace tonvale {
namespace {

// Holds the index of the shown noise's segment, 0 to 2. It says nothing about which noise plays,
// as on/off is not stored.
constexpr const char* kNoiseTypeKey = "NoiseTypeKey";

struct NoiseKeys {
  const char* filter;
  const char* amplitude;
  const char* pan;
};
// These strings name values in users' settings: a changed key would no longer find what was stored
// under the old one.
constexpr NoiseKeys kRandomKeys{"NoiseFilterKey", "NoiseAmplitudeKey", "NoisePanKey"};
constexpr NoiseKeys kMLSKeys{"NoiseFilterMLSKey", "NoiseAmplitudeMLSKey", "NoisePanMLSKey"};
constexpr NoiseKeys kPsRandKeys{"NoiseFilterPsRndKey", "NoiseAmplitudePsRndKey",
                                "NoisePanPsRndKey"};

// What each noise's filter, level and pan are in the generator and the
// settings, in the order of Noise: random, MLS, pseudo-random.
struct NoiseFields {
  NoiseKeys keys;
  // Member function pointers in getter and setter pairs let one handler serve all three noises. A
  // setter is followed by its getter, so the value stored is the one the generator holds.
  int32_t (ZEBNoiseSignal::*filter)() const noexcept;
  void (ZEBNoiseSignal::*setFilter)(int32_t) noexcept;
  double (ZEBNoiseSignal::*level)() const noexcept;
  void (ZEBNoiseSignal::*setLevel)(double) noexcept;
  double (ZEBNoiseSignal::*pan)() const noexcept;
  void (ZEBNoiseSignal::*setPan)(double) noexcept;
};
// Indexed by static_cast<int>(Noise), so the rows must follow the enum's order: random 0, mls 1,
// psRand 2. A swapped row would make a control change and store another noise's value without any
// compile error.
const NoiseFields kNoiseFields[] = {
    {kRandomKeys, &ZEBNoiseSignal::filterType, &ZEBNoiseSignal::setFilterType,
     &ZEBNoiseSignal::signalAmplitude, &ZEBNoiseSignal::setSignalAmplitude,
     &ZEBNoiseSignal::panValue, &ZEBNoiseSignal::setPanValue},
    {kMLSKeys, &ZEBNoiseSignal::filterTypeMLS, &ZEBNoiseSignal::setFilterTypeMLS,
     &ZEBNoiseSignal::signalAmplitudeMLS, &ZEBNoiseSignal::setSignalAmplitudeMLS,
     &ZEBNoiseSignal::panValueMLS, &ZEBNoiseSignal::setPanValueMLS},
    {kPsRandKeys, &ZEBNoiseSignal::filterTypePsRand, &ZEBNoiseSignal::setFilterTypePsRand,
     &ZEBNoiseSignal::signalAmplitudePsRand, &ZEBNoiseSignal::setSignalAmplitudePsRand,
     &ZEBNoiseSignal::panValuePsRand, &ZEBNoiseSignal::setPanValuePsRand},
};

// The two length settings differ in kind: the MLS one holds an order index, which is also the
// picker row, while the pseudo-random one holds the length itself.
constexpr const char* kSequenceLengthMLSKey = "NoiseSequenceLengthMLSKey";
constexpr const char* kSequenceLengthPsRandKey = "NoiseSequenceLengthPsRndKey";

constexpr int32_t kDefaultMLSOrderIndexSetting = 11;  // order 16, 65535 values

// Bounds for the stored segment indices. A new segment needs its count raised here, and a new
// noise also needs an enum value, a row in kNoiseFields and cases in the switches.
constexpr int32_t kNoiseCount = 3;   // random, MLS, pseudo-random
constexpr int32_t kFilterCount = 2;  // white, pink

// The offered length nearest to `length`, the shorter one of two as near: a
// stored length the picker does not offer could be one the transform takes
// but the storage cannot hold.
int32_t nearestOfferedLength(int32_t length) {
  // Needs at least one offered length, since the search starts from the first.
  int32_t nearest = kPsRandLengths.front();
  for (int32_t offered : kPsRandLengths) {
    // The subtraction is done in 64 bits because a stored length may be any int32_t: 1 minus
    // -2147483648 would overflow 32 bits. The strict comparison keeps the earlier entry of two
    // equally near, so with 100 and 200 offered, 150 gives 100; this is the shorter one as long as
    // the list ascends.
    if (std::llabs(int64_t{offered} - length) < std::llabs(int64_t{nearest} - length)) {
      nearest = offered;
    }
  }
  return nearest;
}

}  // namespace

ZEKchNoiseGenViewController::ZEKchNoiseGenViewController(SettingsStore& userDefaults)
    : ZEKchGenViewController(userDefaults), zebNoiseSignal_(makeGenerator<ZEBNoiseSignal>()) {
  // Final class: this reaches our own registration, before any setting is read.
  setUserDefaults();
  setTitle("Noise");
  // A provisional rate of 48 kHz, a period of about 20.8 microseconds, held until setSampleRate
  // gives another.
  zebNoiseSignal_->setSamplePeriod(1.0 / 48000.0);
  zebNoiseSignal_->resetGenerator();
  // The picker's rows: for MLS the sequence lengths 2^N - 1 of the orders N
  // (row r is order index r), for pseudo-random the offered lengths.
  for (int32_t order = kMLSMinimumOrder; order <= kMLSMaximumOrder; ++order) {
    // Order 16, for example, gives 65536 - 1, the row "65535". The text is for display only;
    // selecting a row passes its index to the generator.
    sequenceLengthArrayMLS_.push_back(std::to_string((int32_t{1} << order) - 1));
  }
  // Rows keep the order of kPsRandLengths, because pickerViewDidSelectRow uses the row as an index
  // into that list.
  for (int32_t length : kPsRandLengths) sequenceLengthArrayPsRnd_.push_back(std::to_string(length));
}

void ZEKchNoiseGenViewController::setUserDefaults() {
  SettingsDictionary defaults = {
      {kNoiseTypeKey, 0},
      {kSequenceLengthMLSKey, kDefaultMLSOrderIndexSetting},
      {kSequenceLengthPsRandKey, kDefaultPsRandLength},
  };
  // The three noises start out alike: white, a level of 0.1 (shown as 10 %) and pan in the centre.
  for (const NoiseKeys& keys : {kRandomKeys, kMLSKeys, kPsRandKeys}) {
    defaults[keys.filter] = 0;
    defaults[keys.amplitude] = 0.1;
    defaults[keys.pan] = 0.0;
  }
  userDefaults().registerDefaults(defaults);
}

// The picker is not among the outlets: only its factory is kept, and viewWillAppear makes the
// picker from it.
void ZEKchNoiseGenViewController::connectOutlets(const Outlets& outlets) {
  ZEKchGenViewController::connectOutlets(outlets);
  signalSwitchLabel_ = outlets.signalSwitchLabel;
  signalSwitch_ = outlets.signalSwitch;
  noiseTypeSegControl_ = outlets.noiseTypeSegControl;
  signalFilterLabel_ = outlets.signalFilterLabel;
  filterTypeSegControl_ = outlets.filterTypeSegControl;
  sequenceLengthLabel_ = outlets.sequenceLengthLabel;
  controlFactory_ = outlets.controlFactory;
  connectAction(signalSwitch_);
  connectAction(noiseTypeSegControl_);
  connectAction(filterTypeSegControl_);
}

void ZEKchNoiseGenViewController::awakeFromNib() {
  ZEKchGenViewController::awakeFromNib();
  // The generator must hold the settings, and the segment must be selected, before refreshUI runs,
  // as it reads both.
  applyStoredSettings();
  if (noiseTypeSegControl_ != nullptr) {
    noiseTypeSegControl_->setSelectedSegmentIndex(
        clampToSegments(userDefaults().integerForKey(kNoiseTypeKey), kNoiseCount));
  }
  refreshUI();
}

// In the order the generator has always been given them, each brought into the
// range its control allows, so a damaged or hand-edited settings file can set
// neither a level beyond full scale, nor a sequence the picker does not offer,
// nor a filter no segment shows.
void ZEKchNoiseGenViewController::applyStoredSettings() {
  ZEBNoiseSignal& g = *zebNoiseSignal_;
  const SettingsStore& store = userDefaults();
  const auto storedLevel = [&store](const char* key) {
    return clampToRange(store.floatForKey(key), 0.0, 1.0);
  };
  const auto storedPan = [&store](const char* key) {
    return clampToRange(store.floatForKey(key), -1.0, 1.0);
  };
  const auto storedFilter = [&store](const char* key) {
    return clampToSegments(store.integerForKey(key), kFilterCount);
  };
  g.setFilterType(storedFilter(kRandomKeys.filter));
  g.setSignalAmplitude(storedLevel(kRandomKeys.amplitude));
  g.setPanValue(storedPan(kRandomKeys.pan));

  g.setFilterTypeMLS(storedFilter(kMLSKeys.filter));
  // Passes an order index and not a length: 11 stands for 65535 values.
  g.setSequenceLengthMLS(
      clampToSegments(store.integerForKey(kSequenceLengthMLSKey), kMLSOrderCount));
  g.setSignalAmplitudeMLS(storedLevel(kMLSKeys.amplitude));
  g.setPanValueMLS(storedPan(kMLSKeys.pan));
  // Comes after the length, so that the current sequence is set for the length just given. The
  // pseudo-random block below keeps the same order.
  g.setCurrentSequenceMLS();

  g.setFilterTypePsRand(storedFilter(kPsRandKeys.filter));
  g.setSequenceLengthPsRand(nearestOfferedLength(store.integerForKey(kSequenceLengthPsRandKey)));
  g.setSignalAmplitudePsRand(storedLevel(kPsRandKeys.amplitude));
  g.setPanValuePsRand(storedPan(kPsRandKeys.pan));
  g.setCurrentSequencePsRand();
}

// An absent control, or an index other than 1 or 2, counts as random. The result is therefore a
// valid index into kNoiseFields in every case.
ZEKchNoiseGenViewController::Noise ZEKchNoiseGenViewController::selectedNoise() const {
  const int32_t index =
      noiseTypeSegControl_ != nullptr ? noiseTypeSegControl_->selectedSegmentIndex() : 0;
  if (index == 1) return Noise::mls;
  if (index == 2) return Noise::psRand;
  return Noise::random;
}

void ZEKchNoiseGenViewController::viewWillAppear(bool animated) {
  ZEKchGenViewController::viewWillAppear(animated);
  // Made once and kept by this controller. Its frame is worked out here from where the captions
  // stand at that moment, and later appearances leave it alone.
  if (sequenceLengthPicker_ == nullptr && controlFactory_ != nullptr) {
    sequenceLengthPicker_ = controlFactory_->makePickerView();
    const Size size = sequenceLengthPicker_->sizeThatFits(Size{});
    sequenceLengthPicker_->setFrame(pickerFrameWithSize(size));
    sequenceLengthPicker_->setShowsSelectionIndicator(true);
    sequenceLengthPicker_->setAutoresizingMask(kAutoresizingFlexibleWidth);
    sequenceLengthPicker_->setDelegate(this);
  }
  // Checked at each appearance, apart from the making: the picker is added once there is a view,
  // and not a second time.
  if (sequenceLengthPicker_ != nullptr && view() != nullptr &&
      !view()->hasSubview(*sequenceLengthPicker_)) {
    view()->addSubview(*sequenceLengthPicker_);
  }
  refreshUI();
}

// Only the width of `size` is used; the height comes from the captions. With the length caption at
// 200 and the level caption at 420, the top is 226 and the height 420 - 200 - 38 = 182, so the
// picker ends at 408. A missing caption counts as standing at 0.
Rect ZEKchNoiseGenViewController::pickerFrameWithSize(Size size) const {
  const double lengthTop = sequenceLengthLabel_ != nullptr ? sequenceLengthLabel_->frame().y : 0.0;
  const double levelTop = levelLabel_ != nullptr ? levelLabel_->frame().y : 0.0;
  return Rect{0.0, lengthTop + kPickerGapBelowLengthLabel, size.width,
              levelTop - lengthTop - kPickerRoomAboveLevelLabel};
}

int32_t ZEKchNoiseGenViewController::getNoiseSequenceIndexPsRnd() const {
  // The rows are kept as text, so the length is turned into text the same way and the two are
  // compared whole.
  const std::string length = std::to_string(zebNoiseSignal_->sequenceLengthPsRand());
  for (size_t row = 0; row < sequenceLengthArrayPsRnd_.size(); ++row) {
    if (sequenceLengthArrayPsRnd_[row] == length) return static_cast<int32_t>(row);
  }
  return 0;
}

// Copies the shown noise's state from the generator to the controls and stores nothing. It can be
// called at any time, also before the picker exists, since each control is tested for null.
void ZEKchNoiseGenViewController::refreshUI() {
  const ZEBNoiseSignal& g = *zebNoiseSignal_;
  const Noise noise = selectedNoise();
  bool on = false;
  int32_t filter = 0;
  double level = 0.0;
  double pan = 0.0;
  switch (noise) {
    case Noise::mls:
      on = g.runningStateMLS() != 0;
      filter = g.filterTypeMLS();
      level = g.signalAmplitudeMLS();
      pan = g.panValueMLS();
      break;
    case Noise::psRand:
      on = g.runningStatePsRand() != 0;
      filter = g.filterTypePsRand();
      level = g.signalAmplitudePsRand();
      pan = g.panValuePsRand();
      break;
    case Noise::random:
      on = g.runningState() != 0;
      filter = g.filterType();
      level = g.signalAmplitude();
      pan = g.panValue();
      break;
  }
  if (signalSwitch_ != nullptr) signalSwitch_->setOn(on);
  if (filterTypeSegControl_ != nullptr) filterTypeSegControl_->setSelectedSegmentIndex(filter);
  const bool hasLength = noise != Noise::random;
  if (sequenceLengthLabel_ != nullptr) sequenceLengthLabel_->setHidden(!hasLength);
  if (sequenceLengthPicker_ != nullptr) {
    // Reloaded before a row is selected: the MLS and pseudo-random lists differ, and the delegate
    // methods answer for the noise now shown.
    if (hasLength) sequenceLengthPicker_->reloadAllComponents();
    sequenceLengthPicker_->setHidden(!hasLength);
    if (hasLength) {
      // For MLS the generator's value is an order index and so already the row; for pseudo-random
      // it is a length whose row must be looked up.
      const int32_t row =
          noise == Noise::mls ? g.sequenceLengthMLS() : getNoiseSequenceIndexPsRnd();
      sequenceLengthPicker_->selectRow(row, 0, false);
    }
  }
  // The generator holds fractions and the controls show percent: a level of 0.25 shows as 25, a
  // pan of -0.5 as -50.
  const double levelPercent = level * 100.0;
  const double panPercent = pan * 100.0;
  if (levelSlider_ != nullptr) levelSlider_->setValue(static_cast<float>(levelPercent));
  if (panSlider_ != nullptr) panSlider_->setValue(static_cast<float>(panPercent));
  // A field that already shows the value keeps its text as typed; an empty one
  // (a layout's first state) reads 0 but shows nothing, so it is written too.
  const auto showPercent = [](TextField* field, double percent) {
    if (field != nullptr && (field->text().empty() || field->floatValue() != percent)) {
      field->setText(percentText(percent));
    }
  };
  showPercent(levelTextField_, levelPercent);
  showPercent(panTextField_, panPercent);
}

// Reads the running states and not the selected segment, so the badge stays right while another
// noise is shown. As setNoiseOn leaves one noise on at most, the order of the tests does not
// matter.
void ZEKchNoiseGenViewController::refreshToolbarItemBadge() {
  const ZEBNoiseSignal& g = *zebNoiseSignal_;
  if (g.runningState() != 0) {
    setTabBadge(kTabBadges[0]);
  } else if (g.runningStateMLS() != 0) {
    setTabBadge(kTabBadges[1]);
  } else if (g.runningStatePsRand() != 0) {
    setTabBadge(kTabBadges[2]);
  } else {
    setTabBadge(std::nullopt);
  }
}

void ZEKchNoiseGenViewController::setSampleRate(double hertz) {
  // Nothing of the noise depends on the rate.
  zebNoiseSignal_->setSamplePeriod(1.0 / hertz);
  refreshUI();
}

void ZEKchNoiseGenViewController::switchAction(Switch* sender) {
  if (sender == nullptr || sender != signalSwitch_) return;
  // The switch belongs to the noise shown, so turning it on silences whichever other noise was
  // playing.
  setNoiseOn(selectedNoise(), sender->isOn());
}

void ZEKchNoiseGenViewController::switchAllOff() {
  const ZEBNoiseSignal& g = *zebNoiseSignal_;
  // Goes through setNoiseOn, so that the sequence and the badge follow as after a tap. Noises
  // already off are skipped.
  if (g.runningState() != 0) setNoiseOn(Noise::random, false);
  if (g.runningStateMLS() != 0) setNoiseOn(Noise::mls, false);
  if (g.runningStatePsRand() != 0) setNoiseOn(Noise::psRand, false);
  // Set directly, whichever noise is shown, because all three are off by now.
  if (signalSwitch_ != nullptr) signalSwitch_->setOn(false);
}

// Switching on clears the other two states; switching off leaves them as they are. The state is
// not stored, so a new start begins silent.
void ZEKchNoiseGenViewController::setNoiseOn(Noise noise, bool on) {
  ZEBNoiseSignal& g = *zebNoiseSignal_;
  const int8_t state = on ? 1 : 0;
  switch (noise) {
    case Noise::mls:
      g.setRunningStateMLS(state);
      g.setCurrentSequenceMLS();  // the MLS restarts from its first value
      if (on) {
        g.setRunningState(0);
        g.setRunningStatePsRand(0);
      }
      break;
    case Noise::psRand:
      g.setRunningStatePsRand(state);
      g.setCurrentSequencePsRand();
      if (on) {
        g.setRunningStateMLS(0);
        g.setRunningState(0);
      }
      break;
    case Noise::random:
      g.setRunningState(state);
      if (on) {
        g.setRunningStateMLS(0);
        g.setRunningStatePsRand(0);
      }
      break;
  }
  // Must follow the state changes, as the badge is worked out from them.
  refreshToolbarItemBadge();
}

void ZEKchNoiseGenViewController::segmentAction(SegmentedControl* sender) {
  if (sender == nullptr) return;
  if (sender == noiseTypeSegControl_) {
    // Whatever plays keeps playing while another type is shown.
    userDefaults().setInteger(sender->selectedSegmentIndex(), kNoiseTypeKey);
    refreshUI();
  } else if (sender == filterTypeSegControl_) {
    // The noise type control keeps its selection here, so selectedNoise names the noise whose
    // filter was changed.
    ZEBNoiseSignal& g = *zebNoiseSignal_;
    const NoiseFields& fields = kNoiseFields[static_cast<int>(selectedNoise())];
    (g.*fields.setFilter)(sender->selectedSegmentIndex());
    userDefaults().setInteger((g.*fields.filter)(), fields.keys.filter);
  }
}

// Shared by the slider and the text field. A slider at 30 arrives as 0.3, and it is this fraction,
// as the generator returns it, that is stored.
void ZEKchNoiseGenViewController::applyLevel(Noise noise, double amplitude) {
  ZEBNoiseSignal& g = *zebNoiseSignal_;
  const NoiseFields& fields = kNoiseFields[static_cast<int>(noise)];
  (g.*fields.setLevel)(amplitude);
  userDefaults().setFloat(static_cast<float>((g.*fields.level)()), fields.keys.amplitude);
}

// Takes percent, unlike applyLevel, and divides by 100 itself: -50 is set and stored as -0.5.
void ZEKchNoiseGenViewController::applyPan(Noise noise, double percent) {
  ZEBNoiseSignal& g = *zebNoiseSignal_;
  const NoiseFields& fields = kNoiseFields[static_cast<int>(noise)];
  (g.*fields.setPan)(percent / 100.0);
  userDefaults().setFloat(static_cast<float>((g.*fields.pan)()), fields.keys.pan);
}

void ZEKchNoiseGenViewController::textFieldAction(TextField* sender) {
  if (sender == nullptr) return;
  if (sender == levelTextField_) {
    const TypedLevel typed = typedLevel(sender->text());
    // An entry that carries a linear value sets the level with it directly; otherwise the percent
    // is used, 25 giving 0.25. The slider and the field show the percent in both cases.
    applyLevel(selectedNoise(), typed.linear.value_or(typed.percent / 100.0));
    if (levelSlider_ != nullptr) levelSlider_->setValue(static_cast<float>(typed.percent));
    sender->setText(percentText(typed.percent));
  } else if (sender == panTextField_) {
    // An entry of 150 becomes 100, and the field is rewritten below to show the value in use.
    const double percent = clampToRange(sender->doubleValue(), -100.0, 100.0);
    applyPan(selectedNoise(), percent);
    if (panSlider_ != nullptr) panSlider_->setValue(static_cast<float>(percent));
    sender->setText(percentText(percent));
  }
}

void ZEKchNoiseGenViewController::sliderAction(Slider* sender) {
  if (sender == nullptr) return;
  const double value = sender->value();
  if (sender == levelSlider_) {
    applyLevel(selectedNoise(), value / 100.0);
    if (levelTextField_ != nullptr) levelTextField_->setText(percentText(value));
  } else if (sender == panSlider_) {
    applyPan(selectedNoise(), value);
    if (panTextField_ != nullptr) panTextField_->setText(percentText(value));
  }
}

int32_t ZEKchNoiseGenViewController::numberOfComponentsInPickerView(PickerView* /*pickerView*/) {
  return 1;
}

int32_t ZEKchNoiseGenViewController::pickerViewNumberOfRowsInComponent(PickerView* /*pickerView*/,
                                                                       int32_t /*component*/) {
  // With random shown this falls to the pseudo-random rows, which goes unseen because refreshUI
  // hides the picker then. The titles below make the same choice, so count and titles agree.
  const auto& rows =
      selectedNoise() == Noise::mls ? sequenceLengthArrayMLS_ : sequenceLengthArrayPsRnd_;
  return static_cast<int32_t>(rows.size());
}

std::string ZEKchNoiseGenViewController::pickerViewTitleForRow(PickerView* /*pickerView*/,
                                                               int32_t row, int32_t /*component*/) {
  const auto& rows =
      selectedNoise() == Noise::mls ? sequenceLengthArrayMLS_ : sequenceLengthArrayPsRnd_;
  // A row outside the list gets an empty title.
  if (row < 0 || static_cast<size_t>(row) >= rows.size()) return {};
  return rows[static_cast<size_t>(row)];
}

// The signal is off while its sequence is replaced, so the render thread never
// reads one half changed, and plays on from the new sequence's start.
void ZEKchNoiseGenViewController::pickerViewDidSelectRow(PickerView* /*pickerView*/, int32_t row,
                                                         int32_t /*component*/) {
  ZEBNoiseSignal& g = *zebNoiseSignal_;
  const Noise noise = selectedNoise();
  if (noise == Noise::mls) {
    // std::cmp_greater_equal compares the signed row with the unsigned size by value, without a
    // conversion that could change the sign.
    if (row < 0 || std::cmp_greater_equal(row, sequenceLengthArrayMLS_.size())) return;
    // The running state is remembered and put back directly, not through setNoiseOn, as the switch
    // and the badge end up unchanged. A noise that was off stays off.
    const int8_t wasOn = g.runningStateMLS();
    g.setRunningStateMLS(0);
    g.setSequenceLengthMLS(row);
    userDefaults().setFloat(static_cast<float>(g.sequenceLengthMLS()), kSequenceLengthMLSKey);
    g.setCurrentSequenceMLS();
    g.setRunningStateMLS(wasOn);
  } else if (noise == Noise::psRand) {
    if (row < 0 || std::cmp_greater_equal(row, sequenceLengthArrayPsRnd_.size())) return;
    const int8_t wasOn = g.runningStatePsRand();
    g.setRunningStatePsRand(0);
    // The row picks the length from the same list that the constructor made the titles from. The
    // length is set before the current sequence, and the old state returns last.
    g.setSequenceLengthPsRand(kPsRandLengths[static_cast<size_t>(row)]);
    userDefaults().setFloat(static_cast<float>(g.sequenceLengthPsRand()), kSequenceLengthPsRandKey);
    g.setCurrentSequencePsRand();
    g.setRunningStatePsRand(wasOn);
  }
}

}  // namespace tonvale
