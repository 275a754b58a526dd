#pragma once

#include <QMainWindow>
#include <QPixmap>
#include <functional>
#include <memory>

#include "ui/qt/FlipOverlay.h"
#include "ui/qt/QtNoticeBar.h"

class QLabel;
class QStackedWidget;
class QTabWidget;
class QToolButton;

namespace tonvale {

// The one window: the tabs of the generator screens on one side, the
// information screen on the other, one of them in the window at a time; the
// flip between them; the output menu; a status line for the output and a
// notice bar for what the user must know (a lost output, clipping, a settings
// file set aside), with a bar of its own above it for the screens' notices.
// main thread
class MainWindow final : public QMainWindow {
 public:
  // The flip's transitions, as the controller names them.
  static constexpr int kTransitionFlipFromLeft = 1;
  static constexpr int kTransitionFlipFromRight = 2;
  static constexpr QSize kDefaultSize{480, 660};
  static constexpr QSize kSmallestSize{400, 560};

  MainWindow();

  QTabWidget* tabs() const { return tabs_; }
  QToolButton* infoButton() const { return infoButton_; }
  // The information side's page; the window owns it from now on.
  void setInfoPage(QWidget* page);

  bool isTabBarViewInWindow() const;
  bool isInfoViewInWindow() const;
  // The views swapped between beginFlip and commitFlip turn over in one flip.
  void beginFlip(double seconds);
  void setFlipTransition(int transition);
  void showTabBarView();
  void showInfoView();
  void commitFlip();
  int lastFlipTransition() const { return lastTransition_; }
  FlipOverlay* flipOverlay() const { return flip_; }

  void setOnFlip(std::function<void()> onFlip) { onFlip_ = std::move(onFlip); }
  void setOnChooseOutput(std::function<void()> onChoose) { onChooseOutput_ = std::move(onChoose); }
  // The Output menu's fade switch: checked, every change fades over 10 ms.
  // Setting it calls nothing back; the user's toggle calls onToggled.
  void setFadeChecked(bool on);
  void setOnFadeToggled(std::function<void(bool on)> onToggled) {
    onFadeToggled_ = std::move(onToggled);
  }
  QAction* fadeAction() const { return fadeAction_; }
  void setOnTabSelected(std::function<void(int)> onSelected) {
    onTabSelected_ = std::move(onSelected);
  }
  void setOnSideShown(std::function<void(bool infoShown)> onShown) {
    onSideShown_ = std::move(onShown);
  }
  // What the notice bar's Dismiss button does.
  void setOnDismissNotices(std::function<void()> onDismiss) {
    onDismissNotices_ = std::move(onDismiss);
  }
  // What the flip control and the menu's information entry do.
  void flip() const;
  // The output meter, always in the window below both sides; what the Output
  // menu's entry for the scope and spectrum (Ctrl+Shift+A) does.
  void setOutputMeter(QWidget* meter);
  void setOnShowAnalysis(std::function<void()> onShow) { onShowAnalysis_ = std::move(onShow); }

  // The output line, and the notices (empty hides the bar); `dismissable`
  // shows the bar's Dismiss button.
  void setStatus(const QString& line, const QString& notices, bool dismissable = false);
  QLabel* statusLabel() const { return statusLabel_; }
  QLabel* noticeLabel() const { return noticeLabel_; }
  QToolButton* dismissButton() const { return dismissButton_; }
  // What a screen tells of its settings, with the change it offers.
  QtNoticeBar& screenNoticeBar() { return *screenNotices_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QStackedWidget* sides_;
  QTabWidget* tabs_;
  QWidget* infoPage_ = nullptr;
  QToolButton* infoButton_;
  QLabel* statusLabel_;
  QWidget* noticeBar_;
  QLabel* noticeLabel_;
  QToolButton* dismissButton_;
  std::unique_ptr<QtNoticeBar> screenNotices_;
  FlipOverlay* flip_ = nullptr;
  QPixmap flipFrom_;
  double flipSeconds_ = 0.0;
  bool flipOpen_ = false;
  int transition_ = 0;
  int lastTransition_ = 0;
  std::function<void()> onFlip_;
  std::function<void()> onChooseOutput_;
  QAction* fadeAction_ = nullptr;
  std::function<void(bool)> onFadeToggled_;
  std::function<void(int)> onTabSelected_;
  std::function<void(bool)> onSideShown_;
  std::function<void()> onDismissNotices_;
  std::function<void()> onShowAnalysis_;
};

}  // namespace tonvale
