/*
 * Builds the main window: the tabs and the info page as two sides of one stack, two notice bars,
 * and a status line with a stop button. Clicks and tab changes go out through callbacks that may
 * be unset. A flip is a series of calls in order: beginFlip pictures the old side,
 * setFlipTransition gives the direction, showTabBarView or showInfoView changes the side, and
 * commitFlip pictures the new side and starts the overlay. Status notices and the window's own
 * message are stored apart and joined by showNotices.
 */
#include "ui/qt/MainWindow.h"

#include <QAction>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace tonvale {

namespace {

// Segmented controls are rows of buttons drawn as one bar; the tabs' text is
// large enough to read at a glance.
const char* const kStyleSheet = R"(
QWidget[segmented="true"] QPushButton {
  border: 1px solid #1f5fbf; margin-left: -1px; padding: 4px 8px; min-width: 1.6em;
  background: #ffffff; color: #1f5fbf;
}
QWidget[segmented="true"] QPushButton:checked { background: #1f5fbf; color: #ffffff; }
QWidget[segmented="true"] QPushButton:focus { border-color: #0d3a80; }
QWidget#noticeBar { background: #fff3cd; border-top: 1px solid #e0c36a; }
QWidget#noticeBar QLabel { color: #5c4400; padding: 6px 10px; }
QWidget#noticeBar QToolButton { color: #5c4400; padding: 2px 6px; }
QFrame#screenNoticeBar { background: #fff3cd; border-top: 1px solid #e0c36a; }
QFrame#screenNoticeBar QLabel, QFrame#screenNoticeBar QToolButton { color: #5c4400; }
QTabBar::tab { padding: 7px 14px; }
QToolButton#infoButton { font-size: 16px; padding: 2px 8px; }
)";

// The status line: as many lines as its width needs and no more, so a long
// output name neither widens the window nor is cut. A plain wrapping label
// lets the status bar size itself for the label at almost no width, many
// lines high; this one answers for the width it has.
class StatusLine final : public QLabel {
 public:
  StatusLine() {
    setWordWrap(true);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  }
  // Answering no keeps layouts from working out a height by width themselves; minimumSizeHint
  // gives the height for the present width instead.
  bool hasHeightForWidth() const override { return false; }
  QSize minimumSizeHint() const override {
    // With no width yet the largest possible one is assumed, which gives the fewest lines.
    const int width = this->width() > 0 ? this->width() : QWIDGETSIZE_MAX;
    return {0, std::max(fontMetrics().height(), heightForWidth(width))};
  }
  QSize sizeHint() const override { return minimumSizeHint(); }

 protected:
  void resizeEvent(QResizeEvent* event) override {
    QLabel::resizeEvent(event);
    // A new width can change the number of lines, so the layout is asked to measure again. Once
    // the height fits, nothing more is asked, which ends the cycle.
    if (height() != minimumSizeHint().height()) updateGeometry();
  }
};

}  // namespace

MainWindow::MainWindow()
    : sides_(new QStackedWidget),
      tabs_(new QTabWidget),
      infoButton_(new QToolButton),
      statusLabel_(new StatusLine),
      noticeBar_(new QWidget),
      noticeLabel_(new QLabel),
      dismissButton_(new QToolButton),
      stopAllButton_(new QToolButton),
      screenNotices_(std::make_unique<QtNoticeBar>()),
      menus_(*this) {
  setObjectName(QStringLiteral("mainWindow"));
  setWindowTitle(QStringLiteral("Tonvale"));
  setStyleSheet(QString::fromLatin1(kStyleSheet));
  // No fixed smallest size: the layouts' own minimum is the window's, so it
  // takes the room every text needs and grows with what the tabs hold.
  resize(kDefaultSize);

  auto* central = new QWidget;
  auto* column = new QVBoxLayout(central);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  sides_->setObjectName(QStringLiteral("windowSides"));
  tabs_->setObjectName(QStringLiteral("generatorTabs"));
  tabs_->setDocumentMode(true);
  tabs_->tabBar()->setExpanding(false);
  // Every tab whole at any width: the window's minimum holds them all.
  tabs_->tabBar()->setUsesScrollButtons(false);
  tabs_->tabBar()->setElideMode(Qt::ElideNone);
  infoButton_->setObjectName(QStringLiteral("infoButton"));
  infoButton_->setText(QStringLiteral("Info"));
  infoButton_->setToolTip(QStringLiteral("Information and help"));
  infoButton_->setAutoRaise(true);
  tabs_->setCornerWidget(infoButton_, Qt::TopRightCorner);
  sides_->addWidget(tabs_);
  column->addWidget(sides_, 1);
  column->addWidget(screenNotices_->widget());
  noticeBar_->setObjectName(QStringLiteral("noticeBar"));
  noticeBar_->setAttribute(Qt::WA_StyledBackground);
  auto* noticeRow = new QHBoxLayout(noticeBar_);
  noticeRow->setContentsMargins(0, 4, 8, 4);
  noticeLabel_->setObjectName(QStringLiteral("noticeText"));
  noticeLabel_->setWordWrap(true);
  noticeLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  noticeRow->addWidget(noticeLabel_, 1);
  dismissButton_->setObjectName(QStringLiteral("dismissNotices"));
  dismissButton_->setText(QStringLiteral("Dismiss"));
  dismissButton_->setAutoRaise(true);
  dismissButton_->hide();
  QObject::connect(dismissButton_, &QToolButton::clicked, this, [this] {
    // Only the window's own message goes at once; notices given to setStatus stay until another
    // call replaces them.
    message_.clear();
    showNotices();
    if (onDismissNotices_) onDismissNotices_();
  });
  noticeRow->addWidget(dismissButton_, 0, Qt::AlignTop);
  noticeBar_->hide();
  column->addWidget(noticeBar_);
  setCentralWidget(central);
  // A child of the stack, so it covers the two sides but not the notice bars or the status line.
  // resizeEvent uses it without a null test; the resize call above sends no event while the window
  // has not been shown.
  flip_ = new FlipOverlay(sides_);

  statusLabel_->setObjectName(QStringLiteral("statusLine"));
  statusBar()->addWidget(statusLabel_, 1);
  stopAllButton_->setObjectName(QStringLiteral("stopAllButton"));
  stopAllButton_->setText(QStringLiteral("Stop all"));
  stopAllButton_->setToolTip(QStringLiteral("Switches every signal off (Esc)"));
  stopAllButton_->setAutoRaise(true);
  QObject::connect(stopAllButton_, &QToolButton::clicked, this,
                   [this] { menus_.run(WindowMenus::Command::stopAll); });
  statusBar()->addPermanentWidget(stopAllButton_);
  statusBar()->setSizeGripEnabled(true);

  menus_.setHandler(WindowMenus::Command::closeWindow, [this] { close(); });
  // Quitting goes through close as well, so closeEvent and its callback run either way.
  menus_.setHandler(WindowMenus::Command::quit, [this] { close(); });
  menus_.setHandler(WindowMenus::Command::information, [this] { flip(); });
  QObject::connect(infoButton_, &QToolButton::clicked, this, [this] { flip(); });
  // Also emitted when code changes the tab. The index is -1 once no tab is left, and that is not
  // passed on.
  QObject::connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
    if (onTabSelected_ && index >= 0) onTabSelected_(index);
  });
}

void MainWindow::setFadeChecked(bool on) {
  menus_.setChecked(WindowMenus::Command::fade, on);
}

void MainWindow::setOutputMeter(QWidget* meter) {
  // The cast relies on the column layout the constructor gave the central widget. The meter goes
  // directly below the sides, above both notice bars.
  auto* column = qobject_cast<QVBoxLayout*>(centralWidget()->layout());
  column->insertWidget(column->indexOf(sides_) + 1, meter);
}

// The stack takes ownership of the page. Until this is called, showInfoView does nothing.
void MainWindow::setInfoPage(QWidget* page) {
  infoPage_ = page;
  sides_->addWidget(page);
}

bool MainWindow::isTabBarViewInWindow() const {
  return sides_->currentWidget() == tabs_;
}

bool MainWindow::isInfoViewInWindow() const {
  return infoPage_ != nullptr && sides_->currentWidget() == infoPage_;
}

void MainWindow::flip() const {
  // Only passes the request on; no side changes here.
  if (onFlip_) onFlip_();
}

void MainWindow::beginFlip(double seconds) {
  // The overlay is a child of the stack, so while showing it would be part of the picture grabbed
  // below.
  flip_->finish();
  flipSeconds_ = seconds;
  flipOpen_ = true;
  transition_ = 0;
  // A hidden window gives a null picture, which later tells commitFlip not to animate.
  flipFrom_ = isVisible() ? sides_->grab() : QPixmap();
}

void MainWindow::setFlipTransition(int transition) {
  transition_ = transition;
}

void MainWindow::showTabBarView() {
  sides_->setCurrentWidget(tabs_);
  // Called even when this side was already showing.
  if (onSideShown_) onSideShown_(false);
}

void MainWindow::showInfoView() {
  if (infoPage_ == nullptr) return;
  sides_->setCurrentWidget(infoPage_);
  if (onSideShown_) onSideShown_(true);
}

void MainWindow::commitFlip() {
  // A commit without a begin, or a second one after the same begin, does nothing.
  if (!flipOpen_) return;
  flipOpen_ = false;
  // Recorded before the test below, so it is kept even when no turn is played.
  lastTransition_ = transition_;
  if (flipFrom_.isNull() || !isVisible() ||
      (transition_ != kTransitionFlipFromLeft && transition_ != kTransitionFlipFromRight)) {
    return;  // nothing to turn over: the new side simply shows
  }
  // The side has to be switched before this: the picture is of whatever the stack shows now.
  const QPixmap to = sides_->grab();
  flip_->run(flipFrom_, to,
             transition_ == kTransitionFlipFromRight ? FlipOverlay::Direction::fromRight
                                                     : FlipOverlay::Direction::fromLeft,
             static_cast<int>(std::lround(flipSeconds_ * 1000.0)));
}

void MainWindow::setStatus(const QString& line, const QString& notices, bool dismissable) {
  if (statusLabel_->text() != line) statusLabel_->setText(line);
  notices_ = notices;
  dismissable_ = dismissable;
  showNotices();
}

void MainWindow::showMessage(const QString& message) {
  message_ = message;
  showNotices();
}

void MainWindow::showNotices() {
  QString text = notices_;
  // Notices come first and the message on a line of its own; with only one of them there is no
  // line break.
  if (!message_.isEmpty()) text += (text.isEmpty() ? QString() : QStringLiteral("\n")) + message_;
  if (noticeLabel_->text() != text) noticeLabel_->setText(text);
  noticeBar_->setVisible(!text.isEmpty());
  // A message can be dismissed whatever the flag says; notices alone need the flag.
  dismissButton_->setVisible((dismissable_ && !notices_.isEmpty()) || !message_.isEmpty());
}

void MainWindow::closeEvent(QCloseEvent* event) {
  // Runs before the base class handles the event, and is not given the event, so it cannot refuse
  // the closing through it.
  if (onClose_) onClose_();
  QMainWindow::closeEvent(event);
}

void MainWindow::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  // The overlay and both pictures have the size from the flip's start, so a flip still running is
  // ended instead of stretched.
  if (flip_->isRunning()) flip_->finish();
}

}  // namespace tonvale
