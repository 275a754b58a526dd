/*
 * Builds the dialog once, in the constructor, from pairs of name and value, and keeps a copy of
 * the pairs so that they can be given back as plain text.
 */
#include "ui/qt/AboutDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QVBoxLayout>

namespace tonvale {

namespace {
constexpr int kIconSize = 64;
}  // namespace

AboutDialog::AboutDialog(QWidget* parent, const Rows& rows) : QDialog(parent), rows_(rows) {
  setObjectName(QStringLiteral("aboutDialog"));
  setWindowTitle(QStringLiteral("About Tonvale"));
  // The widgets and nested layouts made below all end up under this layout, so the dialog owns
  // them and no delete is needed.
  auto* column = new QVBoxLayout(this);
  auto* heading = new QHBoxLayout;
  auto* icon = new QLabel;
  icon->setPixmap(
      QIcon(QStringLiteral(":/images/tonvale-256.png")).pixmap(QSize(kIconSize, kIconSize)));
  heading->addWidget(icon);
  auto* title =
      new QLabel(QStringLiteral("<b style='font-size: 18pt'>Tonvale</b><br>"
                                "A real-time audio test-signal generator"));
  heading->addWidget(title, 1);
  column->addLayout(heading);
  auto* form = new QFormLayout;
  for (const auto& [name, value] : rows) {
    auto* shown = new QLabel(value);
    shown->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    shown->setWordWrap(true);
    form->addRow(name + QStringLiteral(":"), shown);
  }
  column->addLayout(form);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close);
  // Close has the reject role, so the box reports it through rejected, not accepted.
  QObject::connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  column->addWidget(buttons);
}

// Each row ends in a line break, the last one too; without rows the text is empty.
QString AboutDialog::text() const {
  QString text;
  for (const auto& [name, value] : rows_) text += name + QStringLiteral(": ") + value + '\n';
  return text;
}

}  // namespace tonvale
