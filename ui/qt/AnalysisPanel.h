#pragma once

#include <QWidget>
#include <cstdint>
#include <functional>
#include <vector>

class QComboBox;

namespace tonvale {

class ScopeWidget;
class SpectrumWidget;

// The window of the scope and the spectrum, opened from the main window: the
// scope above, the spectrum below, and the spectrum's FFT length and
// averaging. It only shows; what it shows is handed to its two views.
// main thread
class AnalysisPanel final : public QWidget {
 public:
  explicit AnalysisPanel(QWidget* parent = nullptr);

  ScopeWidget& scope() const { return *scope_; }
  SpectrumWidget& spectrum() const { return *spectrum_; }
  QComboBox* lengthChoice() const { return lengths_; }
  QComboBox* averagingChoice() const { return averaging_; }

  // The lengths on offer and the one in use.
  void setLengths(const std::vector<int32_t>& lengths, int32_t current);
  // What a choice asks for: a length, or an averaging (0 off, 1 slow, 2 fast).
  void setOnLengthChosen(std::function<void(int32_t)> chosen) { onLength_ = std::move(chosen); }
  void setOnAveragingChosen(std::function<void(int)> chosen) { onAveraging_ = std::move(chosen); }

 private:
  ScopeWidget* scope_;
  SpectrumWidget* spectrum_;
  QComboBox* lengths_;
  QComboBox* averaging_;
  std::function<void(int32_t)> onLength_;
  std::function<void(int)> onAveraging_;
};

}  // namespace tonvale
