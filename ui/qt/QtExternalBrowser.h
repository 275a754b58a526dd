#pragma once

#include <QUrl>
#include <functional>
#include <memory>
#include <string_view>

#include "ui/controls/ExternalBrowser.h"
#include "ui/qt/AppAddress.h"

namespace tonvale {

// Hands a page to the desktop's browser; a page of the bundled manual goes as
// its file. When no browser takes it, at once or once the desktop's opener has
// given up, the fallback hears of it, so a link never goes nowhere: the app
// shows a page of the manual itself and says where an outside page is.
// main thread
class QtExternalBrowser final : public ExternalBrowser {
 public:
  // Starts a browser on `address`; calls `noBrowser`, at once or later on the
  // main loop, when none took it.
  using Opener = std::function<void(const QUrl& address, const std::function<void()>& noBrowser)>;
  // What becomes of an address no browser took; `inManual` for a page of the
  // bundled manual.
  using Fallback = std::function<void(const QUrl& address, bool inManual)>;

  // The desktop's opener: xdg-open where there is one (whose exit status says
  // whether a browser took the page), else Qt's own search for a browser.
  static Opener desktopOpener();

  explicit QtExternalBrowser(ManualLocation manual, Opener opener = desktopOpener());

  // True: the address went to the opener (what a browser does with it, or
  // the fallback, follows).
  bool openURL(std::string_view address) override;
  void setOpener(Opener opener) { opener_ = std::move(opener); }
  void setFallback(Fallback fallback) { *fallback_ = std::move(fallback); }
  // Whether `address` is a page of the bundled manual.
  bool isManualPage(const QUrl& address) const;

 private:
  ManualLocation manual_;
  Opener opener_;
  // Shared with the openers' late answers, which find it gone once this is.
  std::shared_ptr<Fallback> fallback_ = std::make_shared<Fallback>();
};

}  // namespace tonvale
