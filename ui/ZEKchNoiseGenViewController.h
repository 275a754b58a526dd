#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/RealtimeSafety.h"
#include "engine/noise/ZEBNoiseSignal.h"
#include "ui/ZEKchGenViewController.h"
#include "ui/controls/ControlFactory.h"
#include "ui/controls/PickerView.h"

namespace tonvale {

// The Noise tab: the random, MLS and pseudo-random signals of one noise
// generator, one shown at a time (segment 0 random, 1 MLS, 2 pseudo-random),
// with switch, filter (0 white, 1 pink), level and pan, and for MLS and
// pseudo-random the sequence length in a picker. Only one signal plays at a
// time: switching one on switches the others off. Every setting but on/off is
// stored; the tab's badge says which signal is on.
class ZEKchNoiseGenViewController final : public ZEKchGenViewController, public PickerViewDelegate {
 public:
  struct Outlets : ZEKchGenViewController::Outlets {
    Label* signalSwitchLabel = nullptr;
    Switch* signalSwitch = nullptr;
    SegmentedControl* noiseTypeSegControl = nullptr;
    Label* signalFilterLabel = nullptr;
    SegmentedControl* filterTypeSegControl = nullptr;  // index = filter type
    Label* sequenceLengthLabel = nullptr;
    // Makes the sequence-length picker the first time the screen appears.
    ControlFactory* controlFactory = nullptr;
  };

  // Room between the picker and the captions around it, in points.
  static constexpr double kPickerGapBelowLengthLabel = 26.0;
  static constexpr double kPickerRoomAboveLevelLabel = 38.0;
  // The tab's badges: the random, the MLS or the pseudo-random noise on.
  static constexpr std::array<const char*, 3> kTabBadges{"On (R)", "On (M)", "On (Ps)"};

  explicit ZEKchNoiseGenViewController(SettingsStore& userDefaults);

  void connectOutlets(const Outlets& outlets);
  void awakeFromNib() override;
  void setUserDefaults() override;
  void viewWillAppear(bool animated) override;
  void refreshUI() override;
  void refreshToolbarItemBadge();
  ZEBGenerator* generator() const noexcept TONVALE_NONBLOCKING override {
    return zebNoiseSignal_.get();
  }
  ZEBNoiseSignal& zebNoiseSignal() const { return *zebNoiseSignal_; }
  void setSampleRate(double hertz) override;

  void switchAction(Switch* sender) override;
  void segmentAction(SegmentedControl* sender) override;
  void textFieldAction(TextField* sender) override;
  void sliderAction(Slider* sender) override;
  // Switches the noise that is on off, as its switch does.
  void switchAllOff();

  // Just below the length caption, ending 12 points above the level caption.
  Rect pickerFrameWithSize(Size size) const;
  // The pseudo-random picker row of the generator's length; 0 when no row has it.
  int32_t getNoiseSequenceIndexPsRnd() const;
  // Null until the screen first appears.
  PickerView* sequenceLengthPicker() const { return sequenceLengthPicker_.get(); }

  // PickerViewDelegate
  int32_t numberOfComponentsInPickerView(PickerView* pickerView) override;
  int32_t pickerViewNumberOfRowsInComponent(PickerView* pickerView, int32_t component) override;
  std::string pickerViewTitleForRow(PickerView* pickerView, int32_t row,
                                    int32_t component) override;
  void pickerViewDidSelectRow(PickerView* pickerView, int32_t row, int32_t component) override;

 private:
  // The order of the table of each noise's fields in the .cpp.
  enum class Noise { random, mls, psRand };
  Noise selectedNoise() const;
  void applyStoredSettings();
  // Sets and stores the level (a fraction of full scale).
  void applyLevel(Noise noise, double amplitude);
  void applyPan(Noise noise, double percent);
  // What the switch does for `noise`.
  void setNoiseOn(Noise noise, bool on);

  const std::unique_ptr<ZEBNoiseSignal> zebNoiseSignal_;
  Label* signalSwitchLabel_ = nullptr;
  Switch* signalSwitch_ = nullptr;
  SegmentedControl* noiseTypeSegControl_ = nullptr;
  Label* signalFilterLabel_ = nullptr;
  SegmentedControl* filterTypeSegControl_ = nullptr;
  Label* sequenceLengthLabel_ = nullptr;
  ControlFactory* controlFactory_ = nullptr;
  std::unique_ptr<PickerView> sequenceLengthPicker_;
  std::vector<std::string> sequenceLengthArrayMLS_;
  std::vector<std::string> sequenceLengthArrayPsRnd_;
};

}  // namespace tonvale
