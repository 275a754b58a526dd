/*
 * Builds a bar with a text and two buttons and shows one notice at a time, a new one replacing the
 * last. The offer waits in offer_ until it is taken, dismissed or replaced. The label and buttons
 * are children of the frame, so their raw pointers hold only while frame_ isn't null.
 */
#include "ui/qt/QtNoticeBar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QObject>
#include <QPushButton>
#include <QToolButton>
#include <utility>

namespace tonvale {

QtNoticeBar::QtNoticeBar()
    : connections_(std::make_unique<QObject>()),
      frame_(new QFrame),
      text_(new QLabel),
      offerButton_(new QPushButton),
      closeButton_(new QToolButton) {
  frame_->setObjectName(QStringLiteral("screenNoticeBar"));
  text_->setObjectName(QStringLiteral("screenNoticeText"));
  text_->setWordWrap(true);
  text_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  offerButton_->setObjectName(QStringLiteral("screenNoticeOffer"));
  closeButton_->setObjectName(QStringLiteral("screenNoticeClose"));
  closeButton_->setText(QStringLiteral("Dismiss"));
  closeButton_->setAutoRaise(true);
  auto* row = new QHBoxLayout(frame_);
  row->setContentsMargins(10, 6, 6, 6);
  row->addWidget(text_, 1);
  row->addWidget(offerButton_);
  row->addWidget(closeButton_);
  // Hidden explicitly, because Qt would otherwise show the bar together with the window that takes
  // it.
  frame_->hide();
  QObject::connect(offerButton_, &QPushButton::clicked, connections_.get(),
                   [this] { takeOffer(); });
  QObject::connect(closeButton_, &QToolButton::clicked, connections_.get(),
                   [this] { hideNotice(); });
}

QtNoticeBar::~QtNoticeBar() {
  // A bar the window never took is still ours.
  if (frame_ != nullptr && frame_->parent() == nullptr) delete frame_;
}

QWidget* QtNoticeBar::widget() const {
  return frame_;
}

void QtNoticeBar::showNotice(std::string text, std::string offerTitle, Offer offer) {
  offer_ = std::move(offer);
  shown_ = true;
  if (frame_ == nullptr) return;
  text_->setText(QString::fromStdString(text));
  offerButton_->setText(QString::fromStdString(offerTitle));
  frame_->show();
}

void QtNoticeBar::hideNotice() {
  offer_ = nullptr;
  shown_ = false;
  if (frame_ != nullptr) frame_->hide();
}

// The bar closes first: the offer may show a notice of its own.
void QtNoticeBar::takeOffer() {
  // Moved to a local because hideNotice() clears offer_, and a notice shown by the offer would
  // overwrite the function while it runs.
  const Offer offer = std::move(offer_);
  hideNotice();
  if (offer) offer();
}

}  // namespace tonvale
