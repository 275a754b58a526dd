/*
 * Runs a web view and a progress wheel together through a page load. connectOutlets makes this
 * object the web view's delegate, and awakeFromNib, which needs the control factory from those
 * outlets, makes the wheel. From then on a load starts the wheel, and the delegate calls for its
 * end or failure stop and hide it. A failure also puts a small error page, built from the escaped
 * description, in the web view.
 */
#include "ui/ZEKHelpWebViewController.h"

namespace tonvale {
namespace {

// The description comes from the network or the toolkit and may hold '<' or
// '&' (an address with a query, say); escaped, it shows as it stands.
std::string escapedForHtml(std::string_view text) {
  // One pass over the source text, so the '&' of an entity just written is not escaped again:
  // "a<b&c" becomes "a&lt;b&amp;c".
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      case '\'':
        escaped += "&#39;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

}  // namespace

ZEKHelpWebViewController::~ZEKHelpWebViewController() {
  if (outlets_.helpWebView != nullptr) outlets_.helpWebView->setDelegate(nullptr);
  // The navigation item was given a plain pointer to the wheel, which is destroyed with this
  // object. It is cleared only while it still points to this wheel, so a view that has since taken
  // its place stays.
  if (outlets_.navigationItem != nullptr &&
      outlets_.navigationItem->rightBarButtonItemCustomView() == progressIndicator_.get()) {
    outlets_.navigationItem->setRightBarButtonItemCustomView(nullptr);
  }
}

void ZEKHelpWebViewController::connectOutlets(const Outlets& outlets) {
  outlets_ = outlets;
  if (outlets_.helpWebView != nullptr) outlets_.helpWebView->setDelegate(this);
}

void ZEKHelpWebViewController::awakeFromNib() {
  // A second call changes nothing, since the wheel is made once and kept; without a factory there
  // is no wheel, and the methods below skip it.
  if (progressIndicator_ != nullptr || outlets_.controlFactory == nullptr) return;
  progressIndicator_ = outlets_.controlFactory->makeActivityIndicator();
  progressIndicator_->setFrame(kProgressIndicatorFrame);
  progressIndicator_->setActivityIndicatorViewStyle(kActivityIndicatorViewStyleWhiteLarge);
  progressIndicator_->setAutoresizingMask(
      kAutoresizingFlexibleLeftMargin | kAutoresizingFlexibleRightMargin |
      kAutoresizingFlexibleTopMargin | kAutoresizingFlexibleBottomMargin);
  if (outlets_.navigationItem != nullptr) {
    outlets_.navigationItem->setRightBarButtonItemCustomView(progressIndicator_.get());
  }
}

void ZEKHelpWebViewController::loadURLWithString(std::string_view address) {
  // This starts the wheel but does not unhide it: after an earlier load has hidden it,
  // webViewDidStartLoad is what brings it back into sight.
  if (progressIndicator_ != nullptr) progressIndicator_->startAnimating();
  if (outlets_.helpWebView != nullptr) outlets_.helpWebView->loadRequest(address);
}

void ZEKHelpWebViewController::stopProgressIndicator() {
  if (progressIndicator_ == nullptr) return;
  progressIndicator_->stopAnimating();
  progressIndicator_->setHidden(true);
}

void ZEKHelpWebViewController::webViewDidStartLoad(WebView* /*webView*/) {
  if (progressIndicator_ == nullptr) return;
  progressIndicator_->startAnimating();
  progressIndicator_->setHidden(false);
}

void ZEKHelpWebViewController::webViewDidFinishLoad(WebView* /*webView*/) {
  stopProgressIndicator();
}

void ZEKHelpWebViewController::webViewDidFailLoadWithError(WebView* webView,
                                                           const std::string& errorDescription) {
  stopProgressIndicator();
  if (webView != nullptr) webView->loadHTMLString(errorPage(errorDescription), "");
}

std::string ZEKHelpWebViewController::errorPage(std::string_view errorDescription) {
  return "<html><center><font size=+5 color='red'>An error occurred:<br>" +
         escapedForHtml(errorDescription) + "</font></center></html>";
}

}  // namespace tonvale
