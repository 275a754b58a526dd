/*
 * Finds the manual's folder from the binary's and turns an address into a URL, a local file's when
 * the address has no scheme.
 */
#include "ui/qt/AppAddress.h"

#include <QDir>

namespace tonvale {

ManualLocation ManualLocation::besideBinary(const QString& binaryFolder) {
  return ManualLocation(
      QDir(binaryFolder).absoluteFilePath(QStringLiteral("../share/tonvale/manual")));
}

QUrl ManualLocation::resolve(std::string_view address) const {
  const QString text =
      QString::fromUtf8(address.data(), static_cast<qsizetype>(address.size())).trimmed();
  QUrl given(text);
  if (!given.scheme().isEmpty()) return given;
  QUrl page = QUrl::fromLocalFile(QDir(folder_).absoluteFilePath(given.path()));
  // Set separately, because fromLocalFile would take a "#" as part of the file name.
  page.setFragment(given.fragment());
  return page;
}

}  // namespace tonvale
