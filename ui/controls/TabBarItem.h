#pragma once

#include <optional>
#include <string>
#include <utility>

namespace tonvale {

// A screen's tab: its title and an optional short badge text. main thread
class TabBarItem {
 public:
  virtual ~TabBarItem() = default;

  virtual std::string title() const = 0;
  virtual void setTitle(std::string title) = 0;
  // No value: no badge.
  virtual std::optional<std::string> badgeValue() const = 0;
  virtual void setBadgeValue(std::optional<std::string> badge) = 0;
};

class MemoryTabBarItem final : public TabBarItem {
 public:
  std::string title() const override { return title_; }
  void setTitle(std::string title) override { title_ = std::move(title); }
  std::optional<std::string> badgeValue() const override { return badge_; }
  void setBadgeValue(std::optional<std::string> badge) override { badge_ = std::move(badge); }

 private:
  std::string title_;
  std::optional<std::string> badge_;
};

}  // namespace tonvale
