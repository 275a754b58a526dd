#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tonvale {

// Hands a page to the desktop's web browser, outside the app. main thread
class ExternalBrowser {
 public:
  virtual ~ExternalBrowser() = default;

  // False when no browser took the address.
  virtual bool openURL(std::string_view address) = 0;
};

class MemoryExternalBrowser final : public ExternalBrowser {
 public:
  bool openURL(std::string_view address) override {
    opened_.emplace_back(address);
    return true;
  }
  const std::vector<std::string>& opened() const { return opened_; }

 private:
  std::vector<std::string> opened_;
};

}  // namespace tonvale
