#include "ui/qt/QtExternalBrowser.h"

#include <QDesktopServices>

namespace tonvale {

bool QtExternalBrowser::openURL(std::string_view address) {
  return QDesktopServices::openUrl(manual_.resolve(address));
}

}  // namespace tonvale
