#pragma once

#include <string>
#include <string_view>

#include "ui/controls/View.h"

namespace tonvale {

// Shows a picture from the app's resources. main thread
class ImageView : public View {
 public:
  // The resource of that name; a name the resources lack shows nothing.
  virtual void setImageNamed(std::string_view resourceName) = 0;
  // The name shown, empty when none.
  virtual std::string imageName() const = 0;
};

class MemoryImageView final : public MemoryView<ImageView> {
 public:
  void setImageNamed(std::string_view resourceName) override { imageName_ = resourceName; }
  std::string imageName() const override { return imageName_; }

 private:
  std::string imageName_;
};

}  // namespace tonvale
