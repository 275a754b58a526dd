/*
 * Adapters put Qt widgets behind the app's control interfaces. A user's gesture comes in as a Qt
 * signal or focus event, updates the adapter's state where it keeps one, and goes out through
 * sendAction(). Values set by code go the other way, to the widget, with its signals blocked or
 * through calls whose signals aren't listened to, so they don't return as actions. enterText() is
 * the exception: it sets the text and sends the action itself.
 */
#include "ui/qt/QtControls.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEvent>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPixmap>
#include <QSignalBlocker>
#include <QSlider>
#include <QVariant>
#include <cmath>

namespace tonvale {

QtLabel::QtLabel(QLabel* label) : QtViewOf<Label>(label), label_(label) {}

std::string QtLabel::text() const {
  return label_->text().toStdString();
}

void QtLabel::setText(std::string text) {
  label_->setText(QString::fromStdString(text));
}

// Tells the field when its edit takes and loses the keyboard focus.
class QtTextField::FocusWatcher final : public QObject {
 public:
  explicit FocusWatcher(QtTextField& field) : field_(field) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) field_.focusGained();
    if (event->type() == QEvent::FocusOut) field_.focusLost();
    // The base class returns false, so the event goes on to the edit, which needs it to show or
    // hide its cursor.
    return QObject::eventFilter(watched, event);
  }

 private:
  QtTextField& field_;
};

QtTextField::QtTextField(QLineEdit* edit) : QtViewOf<TextField>(edit), edit_(edit) {
  watcher_ = std::make_unique<FocusWatcher>(*this);
  edit->installEventFilter(watcher_.get());
  QObject::connect(edit, &QLineEdit::returnPressed, connections(), [this] { returnPressed(); });
}

// Deleting the watcher takes it off the edit, which may outlive this adapter.
QtTextField::~QtTextField() = default;

std::string QtTextField::text() const {
  return edit_->text().toStdString();
}

void QtTextField::setText(std::string text) {
  edit_->setText(QString::fromStdString(text));
}

void QtTextField::enterText(std::string text) {
  setText(std::move(text));
  sendAction();
}

void QtTextField::setFont(Font font) {
  font_ = font;
  QFont shown = edit_->font();
  // QFont takes only pixel sizes above zero, so 0.4, which rounds to 0, becomes 1.
  shown.setPixelSize(std::max(1, static_cast<int>(std::lround(font.pointSize))));
  edit_->setFont(shown);
}

bool QtTextField::resignFirstResponder() {
  if (!editing_) return false;
  // Editing ends before the focus goes: clearFocus() leads to focusLost(), which then finds
  // editing_ false, so one edit sends one action.
  endEditing();
  edit_->clearFocus();
  return true;
}

void QtTextField::focusGained() {
  if (editing_) return;
  // If the delegate refuses, editing_ stays false, and the focus loss that clearFocus() causes
  // sends no action.
  editing_ = delegate_ == nullptr || delegate_->textFieldShouldBeginEditing(this);
  if (!editing_) edit_->clearFocus();
}

void QtTextField::focusLost() {
  if (editing_) endEditing();
}

void QtTextField::returnPressed() {
  if (!editing_) return;
  if (delegate_ != nullptr) {
    delegate_->textFieldShouldReturn(this);
  } else {
    resignFirstResponder();
  }
}

void QtTextField::endEditing() {
  // Cleared first, so a delegate or action handler that calls resignFirstResponder() gets false
  // and can't end the same editing twice.
  editing_ = false;
  if (delegate_ != nullptr) delegate_->textFieldDidEndEditing(this);
  sendAction();
}

namespace {

float floatProperty(const QObject* object, const char* name, float fallback) {
  const QVariant value = object->property(name);
  bool ok = false;
  const double number = value.toDouble(&ok);
  return ok && std::isfinite(number) ? static_cast<float>(number) : fallback;
}

}  // namespace

QtSlider::QtSlider(QSlider* slider) : QtViewOf<Slider>(slider), slider_(slider) {
  minimum_ = floatProperty(slider, "minimumValue", 0.0f);
  maximum_ = floatProperty(slider, "maximumValue", 1.0f);
  // An empty range would make positionFor() divide by zero, so 5 to 5 becomes 5 to 6.
  if (!(maximum_ > minimum_)) maximum_ = minimum_ + 1.0f;
  const QVariant positions = slider->property("positions");
  if (positions.isValid() && positions.toInt() > 0) positions_ = positions.toInt();
  slider->setRange(0, positions_);
  // With 1000 positions the steps are 5 and 50. With 100, the division by 200 gives 0, and max()
  // keeps the single step at 1.
  slider->setSingleStep(std::max(1, positions_ / 200));
  slider->setPageStep(std::max(1, positions_ / 20));
  value_ = minimum_;
  {
    const QSignalBlocker quiet(slider);
    slider->setValue(positionFor(value_));
  }
  QObject::connect(slider, &QSlider::valueChanged, connections(), [this](int position) {
    value_ = valueAt(position);
    sendAction();
  });
}

void QtSlider::setValue(float value) {
  if (!(value >= minimum_)) {
    value_ = minimum_;  // below the range, or NaN
  } else {
    value_ = value > maximum_ ? maximum_ : value;
  }
  // Unblocked, the valueChanged handler would send an action and replace value_ with the rounded
  // position. In 0 to 1 over 1000 positions, 0.1234 rests at 123, yet value() still returns
  // 0.1234.
  const QSignalBlocker quiet(slider_);
  slider_->setValue(positionFor(value_));
}

int QtSlider::positionFor(float value) const {
  // In -100 to 100 over 1000 positions, 50 lies 150 / 200 = 0.75 of the way, at 750. The value
  // must already be within the range, as setValue() ensures.
  const double fraction = (static_cast<double>(value) - minimum_) / (maximum_ - minimum_);
  return static_cast<int>(std::lround(fraction * positions_));
}

float QtSlider::valueAt(int position) const {
  // The ends return the stored limits themselves, so rounding can't make the last position miss
  // maximum_.
  if (position <= 0) return minimum_;
  if (position >= positions_) return maximum_;
  return static_cast<float>(minimum_ +
                            (static_cast<double>(maximum_) - minimum_) * position / positions_);
}

QtSegmentedControl::QtSegmentedControl(QWidget* container)
    : QtViewOf<SegmentedControl>(container), group_(new QButtonGroup(container)) {
  QLayout* layout = container->layout();
  for (int k = 0; layout != nullptr && k < layout->count(); ++k) {
    auto* button = qobject_cast<QAbstractButton*>(layout->itemAt(k)->widget());
    // Spacers and labels are passed over. The id is the number of buttons added so far, so button,
    // spacer, button get ids 0 and 1.
    if (button == nullptr) continue;
    button->setCheckable(true);
    group_->addButton(button, static_cast<int>(group_->buttons().size()));
  }
  group_->setExclusive(true);
  QObject::connect(group_, &QButtonGroup::idClicked, connections(), [this](int id) {
    // Clicking the checked button still emits idClicked, so the repeat stops here.
    if (id == index_) return;
    index_ = id;
    sendAction();
  });
}

int32_t QtSegmentedControl::numberOfSegments() const {
  return static_cast<int32_t>(group_->buttons().size());
}

QAbstractButton* QtSegmentedControl::segmentButton(int32_t index) const {
  return group_->button(index);
}

void QtSegmentedControl::setSelectedSegmentIndex(int32_t index) {
  index_ = index;
  QAbstractButton* button = group_->button(index);
  if (button != nullptr) {
    button->setChecked(true);
    return;
  }
  // No such segment: none shows selected.
  group_->setExclusive(false);
  // An exclusive group doesn't let its checked button be unchecked, hence the switch around this
  // loop.
  for (QAbstractButton* each : group_->buttons()) each->setChecked(false);
  group_->setExclusive(true);
}

QtSwitch::QtSwitch(QAbstractButton* button) : QtViewOf<Switch>(button), button_(button) {
  button->setCheckable(true);
  // clicked comes after the state has changed, so a handler reads the new isOn().
  QObject::connect(button, &QAbstractButton::clicked, connections(), [this] { sendAction(); });
}

bool QtSwitch::isOn() const {
  return button_->isChecked();
}

void QtSwitch::setOn(bool on) {
  const QSignalBlocker quiet(button_);
  button_->setChecked(on);
}

QtImageView::QtImageView(QLabel* label) : QtViewOf<ImageView>(label), label_(label) {
  label->setAlignment(Qt::AlignCenter);
}

void QtImageView::setImageNamed(std::string_view resourceName) {
  // Kept even when the picture can't be read.
  imageName_ = resourceName;
  QImageReader reader(
      QStringLiteral(":/images/") +
      QString::fromUtf8(resourceName.data(), static_cast<qsizetype>(resourceName.size())));
  const QImage image = reader.read();
  if (image.isNull()) {
    label_->clear();
    return;
  }
  // Drawn for twice the view's size, so it stays sharp on a dense screen.
  const qreal ratio = label_->devicePixelRatioF();
  // A label without a size gets half the image's pixels: 200 x 100 gives 100 x 50, which at a
  // ratio of 2 is drawn with 200 x 100 pixels.
  const QSize room = label_->size().isEmpty() ? image.size() / 2 : label_->size();
  QPixmap pixmap =
      QPixmap::fromImage(image.scaled(room * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
  pixmap.setDevicePixelRatio(ratio);
  label_->setPixmap(pixmap);
}

}  // namespace tonvale
