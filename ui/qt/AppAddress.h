#pragma once

#include <QString>
#include <QUrl>
#include <string_view>

namespace tonvale {

// Where the pages of the manual that ships with the app are: the folder of
// manual.html. An address without a scheme ("manual.html#support") is a page
// there; any other address stands as it is.
class ManualLocation {
 public:
  explicit ManualLocation(QString folder) : folder_(std::move(folder)) {}

  // The folder beside an installed or built binary: BINARY_DIR/../share/tonvale/manual.
  static ManualLocation besideBinary(const QString& binaryFolder);

  QUrl resolve(std::string_view address) const;
  const QString& folder() const { return folder_; }

 private:
  QString folder_;
};

}  // namespace tonvale
