#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "ui/controls/ActivityIndicator.h"
#include "ui/controls/ControlFactory.h"
#include "ui/controls/NavigationItem.h"
#include "ui/controls/View.h"
#include "ui/controls/WebView.h"

namespace tonvale {

// The help page, shown inside the app on top of the information screen: a web
// view with a progress wheel in the navigation bar while a page loads, and a
// page of its own that says what went wrong when a load fails. main thread
class ZEKHelpWebViewController final : public WebViewDelegate {
 public:
  struct Outlets {
    View* view = nullptr;  // what the navigation shows
    WebView* helpWebView = nullptr;
    NavigationItem* navigationItem = nullptr;
    ControlFactory* controlFactory = nullptr;  // makes the progress wheel
  };

  static constexpr Rect kProgressIndicatorFrame{0.0, 0.0, 25.0, 25.0};

  ZEKHelpWebViewController() = default;
  ZEKHelpWebViewController(const ZEKHelpWebViewController&) = delete;
  ZEKHelpWebViewController& operator=(const ZEKHelpWebViewController&) = delete;
  ~ZEKHelpWebViewController() override;

  // As the layout does: keeps the controls; the web view reports to this screen.
  void connectOutlets(const Outlets& outlets);
  // Makes the progress wheel and puts it at the navigation bar's right.
  void awakeFromNib();

  // Starts the wheel and asks the web view for the page.
  void loadURLWithString(std::string_view address);
  void stopProgressIndicator();

  // WebViewDelegate
  void webViewDidStartLoad(WebView* webView) override;
  void webViewDidFinishLoad(WebView* webView) override;
  void webViewDidFailLoadWithError(WebView* webView, const std::string& errorDescription) override;

  // The help page may be read in any orientation.
  bool shouldAutorotateToInterfaceOrientation(int32_t /*orientation*/) const { return true; }

  // The page shown for a failed load: "An error occurred:" in large red type
  // above the description, which is shown as text, never as markup.
  static std::string errorPage(std::string_view errorDescription);

  View* view() const { return outlets_.view; }
  ActivityIndicator* progressIndicator() const { return progressIndicator_.get(); }

 private:
  Outlets outlets_;
  std::unique_ptr<ActivityIndicator> progressIndicator_;
};

}  // namespace tonvale
