#pragma once

#include <QMainWindow>
#include <QPixmap>
#include <functional>
#include <memory>

#include "ui/qt/FlipOverlay.h"
#include "ui/qt/QtNoticeBar.h"
#include "ui/qt/WindowMenus.h"

class QLabel;
class QStackedWidget;
class QTabWidget;
class QToolButton;

namespace tonvale {

// The one window: the tabs of the generator screens on one side, the
// information screen on the other, one of them in the window at a time; the
// flip between them; the menus; a status line for the output with the button
// that stops every signal, and a notice bar for what the user must know (a
// lost output, clipping, a settings file set aside, a message of the app's),
// with a bar of its own above it for the screens' notices. The window is never
// smaller than its contents need, so no text is ever cut. main thread
class MainWindow final : public QMainWindow {
 public:
  // The flip's transitions, as the controller names them.
  static constexpr int kTransitionFlipFromLeft = 1;
  static constexpr int kTransitionFlipFromRight = 2;
  static constexpr QSize kDefaultSize{480, 660};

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
  // The menus' commands; closing the window and the information entry are
  // the window's own.
  WindowMenus& menus() { return menus_; }
  // Told before the window closes (Ctrl+W, Quit, the title bar's button).
  void setOnClose(std::function<void()> onClose) { onClose_ = std::move(onClose); }
  // The Output menu's fade switch: checked, every change fades over 10 ms.
  // Setting it calls nothing back; the user's toggle calls onToggled.
  void setFadeChecked(bool on);
  void setOnFadeToggled(std::function<void(bool on)> onToggled) {
    menus_.setOnToggled(WindowMenus::Command::fade, std::move(onToggled));
  }
  QAction* fadeAction() const { return menus_.action(WindowMenus::Command::fade); }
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
  // The output meter, always in the window below both sides.
  void setOutputMeter(QWidget* meter);

  // The output line, and the notices (empty hides the bar); `dismissable`
  // shows the bar's Dismiss button.
  void setStatus(const QString& line, const QString& notices, bool dismissable = false);
  // A message of the app's below the notices, until Dismiss or the next one;
  // empty takes it away.
  void showMessage(const QString& message);
  const QString& message() const { return message_; }
  QLabel* statusLabel() const { return statusLabel_; }
  QLabel* noticeLabel() const { return noticeLabel_; }
  QToolButton* dismissButton() const { return dismissButton_; }
  QToolButton* stopAllButton() const { return stopAllButton_; }
  // What a screen tells of its settings, with the change it offers.
  QtNoticeBar& screenNoticeBar() { return *screenNotices_; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void showNotices();

  QStackedWidget* sides_;
  QTabWidget* tabs_;
  QWidget* infoPage_ = nullptr;
  QToolButton* infoButton_;
  QLabel* statusLabel_;
  QWidget* noticeBar_;
  QLabel* noticeLabel_;
  QToolButton* dismissButton_;
  QToolButton* stopAllButton_;
  QString notices_;
  bool dismissable_ = false;
  QString message_;
  std::unique_ptr<QtNoticeBar> screenNotices_;
  WindowMenus menus_;
  FlipOverlay* flip_ = nullptr;
  QPixmap flipFrom_;
  double flipSeconds_ = 0.0;
  bool flipOpen_ = false;
  int transition_ = 0;
  int lastTransition_ = 0;
  std::function<void()> onFlip_;
  std::function<void()> onClose_;
  std::function<void(int)> onTabSelected_;
  std::function<void(bool)> onSideShown_;
  std::function<void()> onDismissNotices_;
};

}  // namespace tonvale
