#pragma once

#include <memory>

#include "cli/DescriptorOutput.h"
#include "control/ControlTarget.h"
#include "control/LineReader.h"

namespace tonvale::cli {

// play --control: commands read from standard input, one a line, each
// answered on standard output as soon as it is made ("ok", the value, or
// "error: WHY"), on the main thread between play's other duties. The end of
// the input ends only the commands; an output nobody reads any more ends only
// the answers. main thread
class ControlInput {
 public:
  ControlInput(control::ControlTarget& target, int input, int output);

  // What play's loop waits on for input; -1 once the input has ended.
  int descriptor() const { return inputEnded_ ? -1 : input_; }
  // Once the descriptor is readable: reads what is there and makes and
  // answers every command it completes.
  void takeInput();
  bool inputEnded() const { return inputEnded_; }

 private:
  void answer(const std::string& line);

  control::ControlTarget& target_;
  int input_;
  DescriptorOutput output_;
  control::LineReader lines_;
  bool inputEnded_ = false;
  bool outputGone_ = false;
};

}  // namespace tonvale::cli
