#pragma once

#include <cstdint>

#include "ui/controls/ActionSender.h"
#include "ui/controls/View.h"

namespace tonvale {

// A row of page dots, counted from 0; it sends its action when the user turns
// to another page. main thread
class PageControl : public View, public ActionSender<PageControl> {
 public:
  virtual int32_t currentPage() const = 0;
  virtual void setCurrentPage(int32_t page) = 0;
};

class MemoryPageControl final : public MemoryView<PageControl> {
 public:
  int32_t currentPage() const override { return page_; }
  void setCurrentPage(int32_t page) override { page_ = page; }

  void userTurnsTo(int32_t page) {
    page_ = page;
    sendAction();
  }

 private:
  int32_t page_ = 0;
};

}  // namespace tonvale
