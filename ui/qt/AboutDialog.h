#pragma once

#include <QDialog>
#include <QString>
#include <utility>
#include <vector>

namespace tonvale {

// Help > About: the app's name and icon above what it is made of, one line
// each ("Version", "0.1.0"), the texts selectable for a report. main thread
class AboutDialog final : public QDialog {
 public:
  using Rows = std::vector<std::pair<QString, QString>>;
  AboutDialog(QWidget* parent, const Rows& rows);
  // Everything the dialog says, one line per row.
  QString text() const;

 private:
  Rows rows_;
};

}  // namespace tonvale
