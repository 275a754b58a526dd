#pragma once

#include <QPointer>
#include <memory>
#include <string>

#include "ui/controls/NoticeBar.h"

class QFrame;
class QLabel;
class QObject;
class QPushButton;
class QToolButton;
class QWidget;

namespace tonvale {

// The window's bar for the screens' notices: the text, a button for the offer
// and one that closes the bar, all hidden while there is nothing to say. The
// window takes the widget into its layout; until then this bar owns it.
// main thread
class QtNoticeBar final : public NoticeBar {
 public:
  QtNoticeBar();
  ~QtNoticeBar() override;
  QtNoticeBar(const QtNoticeBar&) = delete;
  QtNoticeBar& operator=(const QtNoticeBar&) = delete;

  QWidget* widget() const;
  void showNotice(std::string text, std::string offerTitle, Offer offer) override;
  void hideNotice() override;
  bool isNoticeShown() const override { return shown_; }

  QLabel* textLabel() const { return text_; }
  QPushButton* offerButton() const { return offerButton_; }
  QToolButton* closeButton() const { return closeButton_; }

 private:
  void takeOffer();

  // The context of the buttons' connections: they end with this bar.
  std::unique_ptr<QObject> connections_;
  QPointer<QFrame> frame_;
  QLabel* text_;
  QPushButton* offerButton_;
  QToolButton* closeButton_;
  Offer offer_;
  bool shown_ = false;
};

}  // namespace tonvale
