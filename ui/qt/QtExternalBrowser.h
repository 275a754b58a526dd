#pragma once

#include <string_view>

#include "ui/controls/ExternalBrowser.h"
#include "ui/qt/AppAddress.h"

namespace tonvale {

// Hands a page to the desktop's browser (through QDesktopServices, which the
// desktop's own handler serves); a page of the bundled manual goes as its file.
// main thread
class QtExternalBrowser final : public ExternalBrowser {
 public:
  explicit QtExternalBrowser(ManualLocation manual) : manual_(std::move(manual)) {}
  bool openURL(std::string_view address) override;

 private:
  ManualLocation manual_;
};

}  // namespace tonvale
