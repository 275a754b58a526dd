#pragma once

#include <string>
#include <string_view>

#include "ui/controls/View.h"

namespace tonvale {

class WebView;

// Hears a web view's loads start, finish or fail. main thread
class WebViewDelegate {
 public:
  virtual ~WebViewDelegate() = default;

  virtual void webViewDidStartLoad(WebView* webView) = 0;
  virtual void webViewDidFinishLoad(WebView* webView) = 0;
  // `errorDescription`: the toolkit's own words for what went wrong, in the
  // user's language.
  virtual void webViewDidFailLoadWithError(WebView* webView,
                                           const std::string& errorDescription) = 0;
};

// Shows a page, from its address or from HTML text. main thread
class WebView : public View {
 public:
  virtual void setDelegate(WebViewDelegate* delegate) = 0;
  virtual void loadRequest(std::string_view address) = 0;
  // An empty base address: the page has none, so it can load nothing relative.
  virtual void loadHTMLString(std::string_view html, std::string_view baseAddress) = 0;
};

// Records what it was asked to show; a test plays the loads' progress.
class MemoryWebView final : public MemoryView<WebView> {
 public:
  void setDelegate(WebViewDelegate* delegate) override { delegate_ = delegate; }
  void loadRequest(std::string_view address) override {
    requestedAddress_ = address;
    html_.clear();
  }
  void loadHTMLString(std::string_view html, std::string_view baseAddress) override {
    html_ = html;
    baseAddress_ = baseAddress;
  }

  WebViewDelegate* delegate() const { return delegate_; }
  const std::string& requestedAddress() const { return requestedAddress_; }
  const std::string& html() const { return html_; }
  const std::string& baseAddress() const { return baseAddress_; }

  void loadStarts() {
    if (delegate_ != nullptr) delegate_->webViewDidStartLoad(this);
  }
  void loadFinishes() {
    if (delegate_ != nullptr) delegate_->webViewDidFinishLoad(this);
  }
  void loadFails(const std::string& errorDescription) {
    if (delegate_ != nullptr) delegate_->webViewDidFailLoadWithError(this, errorDescription);
  }

 private:
  WebViewDelegate* delegate_ = nullptr;
  std::string requestedAddress_;
  std::string html_;
  std::string baseAddress_;
};

}  // namespace tonvale
