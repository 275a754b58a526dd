#pragma once

#include <QNetworkReply>
#include <QPointer>
#include <QTextBrowser>

class QNetworkAccessManager;
#include <QUrl>
#include <string>
#include <string_view>

#include "ui/controls/ExternalBrowser.h"
#include "ui/controls/WebView.h"
#include "ui/qt/AppAddress.h"
#include "ui/qt/QtView.h"

namespace tonvale {

// A web view over a QTextBrowser. A page of the manual (or any local file)
// loads from disk; a remote page is fetched with QtNetwork, its HTML shown.
// The delegate hears every load start, then finish or fail, on the main loop,
// never from inside loadRequest. A link to another place of the shown page or
// of the manual opens here; any other link goes to the desktop's browser.
// main thread
class QtWebView final : public QtViewOf<WebView> {
 public:
  QtWebView(QTextBrowser* browser, ManualLocation manual, ExternalBrowser& externalBrowser);
  ~QtWebView() override;
  QtWebView(const QtWebView&) = delete;
  QtWebView& operator=(const QtWebView&) = delete;

  void setDelegate(WebViewDelegate* delegate) override { delegate_ = delegate; }
  void loadRequest(std::string_view address) override;
  void loadHTMLString(std::string_view html, std::string_view baseAddress) override;

  QTextBrowser* browser() const { return browser_; }
  // The page shown or being loaded.
  const QUrl& address() const { return address_; }

 private:
  void load(const QUrl& address);
  void loadLocal(const QUrl& address);
  void loadRemote(const QUrl& address);
  void remoteFinished(QNetworkReply* reply);
  void linkClicked(const QUrl& link);
  void finished();
  void failed(const QString& description);

  QTextBrowser* browser_;
  ManualLocation manual_;
  ExternalBrowser& externalBrowser_;
  QNetworkAccessManager* network_;  // owned by the connections' context
  QPointer<QNetworkReply> pending_;
  WebViewDelegate* delegate_ = nullptr;
  QUrl address_;
};

}  // namespace tonvale
