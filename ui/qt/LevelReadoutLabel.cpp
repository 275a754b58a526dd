/*
 * Finds the level slider on a page, puts a container in its place in the layout, and stacks the
 * slider and a new label inside. Both searches come before any change, so a page that fails either
 * one is left as it was.
 */
#include "ui/qt/LevelReadoutLabel.h"

#include <QLabel>
#include <QLayout>
#include <QSlider>
#include <QVBoxLayout>
#include <QWidget>

namespace tonvale {
namespace {

// The layout that places `widget`, searched from `layout` down.
QLayout* layoutHolding(QLayout* layout, QWidget* widget) {
  if (layout == nullptr) return nullptr;
  if (layout->indexOf(widget) >= 0) return layout;
  for (int i = 0; i < layout->count(); ++i) {
    // layout() is null for an item that is a widget or a spacer, and the test at the top turns
    // that into "not here".
    if (QLayout* found = layoutHolding(layout->itemAt(i)->layout(), widget)) return found;
  }
  return nullptr;
}

}  // namespace

QLabel* addLevelReadoutLabel(QWidget* page) {
  auto* slider = page->findChild<QSlider*>(QStringLiteral("levelSlider"));
  if (slider == nullptr) return nullptr;
  QLayout* holder = layoutHolding(page->layout(), slider);
  if (holder == nullptr) return nullptr;
  // The slider and the readout share the slider's cell.
  auto* cell = new QWidget;
  cell->setObjectName(QStringLiteral("levelCell"));
  auto* stack = new QVBoxLayout(cell);
  stack->setContentsMargins(0, 0, 0, 0);
  stack->setSpacing(0);
  // The slider has to leave its old layout before the stack takes it. replaceWidget returns the
  // old layout item, which is the caller's to delete; the slider itself lives on.
  delete holder->replaceWidget(slider, cell);
  stack->addWidget(slider);
  auto* readout = new QLabel;
  readout->setObjectName(QStringLiteral("levelReadout"));
  QFont small = readout->font();
  small.setPointSizeF(small.pointSizeF() * 0.85);
  readout->setFont(small);
  readout->setForegroundRole(QPalette::PlaceholderText);
  readout->setTextInteractionFlags(Qt::TextSelectableByMouse);
  stack->addWidget(readout);
  return readout;
}

}  // namespace tonvale
