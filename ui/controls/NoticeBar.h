#pragma once

#include <functional>
#include <string>
#include <utility>

namespace tonvale {

// A bar across the window that tells the user about a setting a screen keeps
// as chosen but that will not sound as the user may expect, with one change
// offered at a click and a way to close it. The screen never makes the change
// itself: the offer runs only when the user takes it. main thread
class NoticeBar {
 public:
  using Offer = std::function<void()>;

  virtual ~NoticeBar() = default;

  // Shows `text` with a button titled `offerTitle`. Taking the offer closes the
  // bar, then runs `offer`; a notice shown again replaces the one before.
  virtual void showNotice(std::string text, std::string offerTitle, Offer offer) = 0;
  // Closes the bar, if it shows, and drops its offer.
  virtual void hideNotice() = 0;
  virtual bool isNoticeShown() const = 0;
};

class MemoryNoticeBar final : public NoticeBar {
 public:
  void showNotice(std::string text, std::string offerTitle, Offer offer) override {
    text_ = std::move(text);
    offerTitle_ = std::move(offerTitle);
    offer_ = std::move(offer);
    shown_ = true;
  }
  void hideNotice() override {
    shown_ = false;
    offer_ = nullptr;
  }
  bool isNoticeShown() const override { return shown_; }
  const std::string& text() const { return text_; }
  const std::string& offerTitle() const { return offerTitle_; }

  // The user clicks the offer's button, or closes the bar.
  void userTakesOffer() {
    if (!shown_) return;
    const Offer offer = std::move(offer_);
    hideNotice();
    if (offer) offer();
  }
  void userCloses() { hideNotice(); }

 private:
  std::string text_;
  std::string offerTitle_;
  Offer offer_;
  bool shown_ = false;
};

}  // namespace tonvale
