/*
 * Shows HTML in a text browser and tells a delegate how the loading of an address goes.
 * loadRequest and links to other local pages meet in load, which records the address and queues a
 * step; that step reads a local page or fetches a remote one and ends in finished or failed.
 * address_ holds the latest address asked for and pending_ the reply still awaited, and steps or
 * replies that no longer match them are dropped.
 */
#include "ui/qt/QtWebView.h"

#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTimer>

namespace tonvale {

namespace {
// A remote page that sends nothing for this long has failed.
constexpr int kTransferTimeoutMilliseconds = 15000;

bool isLocal(const QUrl& address) {
  return address.isLocalFile() || address.scheme() == QStringLiteral("qrc");
}

QString localPath(const QUrl& address) {
  // Qt's file classes name a resource with a leading colon: qrc:/help/a.html becomes
  // :/help/a.html.
  return address.scheme() == QStringLiteral("qrc") ? QStringLiteral(":") + address.path()
                                                   : address.toLocalFile();
}

bool sameDocument(const QUrl& a, const QUrl& b) {
  return a.adjusted(QUrl::RemoveFragment) == b.adjusted(QUrl::RemoveFragment);
}
}  // namespace

QtWebView::QtWebView(QTextBrowser* browser, ManualLocation manual, ExternalBrowser& externalBrowser)
    : QtViewOf<WebView>(browser),
      browser_(browser),
      manual_(std::move(manual)),
      externalBrowser_(externalBrowser),
      network_(new QNetworkAccessManager(connections())) {
  network_->setTransferTimeout(kTransferTimeoutMilliseconds);
  // With both off the browser follows no link itself, and linkClicked decides each one.
  browser->setOpenLinks(false);
  browser->setOpenExternalLinks(false);
  QObject::connect(browser, &QTextBrowser::anchorClicked, connections(),
                   [this](const QUrl& link) { linkClicked(link); });
}

QtWebView::~QtWebView() {
  if (pending_ != nullptr) {
    // abort emits finished at once, so the connection is cut first; otherwise remoteFinished would
    // call the delegate during destruction.
    QObject::disconnect(pending_, nullptr, nullptr, nullptr);
    pending_->abort();
  }
}

void QtWebView::loadRequest(std::string_view address) {
  load(manual_.resolve(address));
}

void QtWebView::loadHTMLString(std::string_view html, std::string_view baseAddress) {
  if (pending_ != nullptr) {
    QObject::disconnect(pending_, nullptr, nullptr, nullptr);
    pending_->abort();
    pending_->deleteLater();
  }
  // The new address also makes a queued load of a different address give up.
  address_ = baseAddress.empty() ? QUrl() : manual_.resolve(baseAddress);
  browser_->setHtml(QString::fromUtf8(html.data(), static_cast<qsizetype>(html.size())));
  browser_->document()->setBaseUrl(address_);
}

void QtWebView::load(const QUrl& address) {
  if (pending_ != nullptr) {
    QObject::disconnect(pending_, nullptr, nullptr, nullptr);
    pending_->abort();
    // A disconnected reply never reaches remoteFinished, which would have scheduled its deletion,
    // so that is done here.
    pending_->deleteLater();
  }
  address_ = address;
  // The load runs from the main loop, so the screen has finished its own
  // steps before it hears of the load.
  QTimer::singleShot(0, connections(), [this, address] {
    // After calls for a.html and b.html in one turn, the first step finds b.html in address_ and
    // returns before the delegate hears of a.html.
    if (address_ != address) return;  // another load came first
    if (delegate_ != nullptr) delegate_->webViewDidStartLoad(this);
    if (isLocal(address)) {
      loadLocal(address);
    } else if (address.scheme() == QStringLiteral("http") ||
               address.scheme() == QStringLiteral("https")) {
      loadRemote(address);
    } else {
      failed(QStringLiteral("The address %1 cannot be shown here.").arg(address.toString()));
    }
  });
}

void QtWebView::loadLocal(const QUrl& address) {
  const QFileInfo file(localPath(address));
  // setSource returns no result, so a missing page has to be caught before it.
  if (!file.isFile() || !file.isReadable()) {
    failed(QStringLiteral("The page %1 could not be found.").arg(file.filePath()));
    return;
  }
  browser_->setSource(address);
  finished();
}

void QtWebView::loadRemote(const QUrl& address) {
  QNetworkRequest request(address);
  // Redirects from http to https are followed, but not from https to http.
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::NoLessSafeRedirectPolicy);
  QNetworkReply* reply = network_->get(request);
  pending_ = reply;
  QObject::connect(reply, &QNetworkReply::finished, connections(),
                   [this, reply] { remoteFinished(reply); });
}

void QtWebView::remoteFinished(QNetworkReply* reply) {
  // Deletion waits for the event loop, so the reply can still be read below.
  reply->deleteLater();
  if (reply != pending_) return;
  // Cleared before the delegate is called, so a load started from its callback does not abort this
  // finished reply.
  pending_ = nullptr;
  if (reply->error() != QNetworkReply::NoError) {
    failed(reply->errorString());
    return;
  }
  browser_->setHtml(QString::fromUtf8(reply->readAll()));
  browser_->document()->setBaseUrl(reply->url());
  finished();
}

void QtWebView::linkClicked(const QUrl& link) {
  const QUrl target = address_.resolved(link);
  if (sameDocument(target, address_) && isLocal(target)) {
    browser_->setSource(target);
    address_ = target;
    return;
  }
  if (sameDocument(target, address_)) {
    // A remote page's text came through setHtml, so there is only the anchor to scroll to, not a
    // source to set again.
    browser_->scrollToAnchor(target.fragment());
    return;
  }
  // path() leaves out the fragment, so b.html#part still counts as a page. Local files with
  // another ending go to the external browser.
  if (isLocal(target) && target.path().endsWith(QStringLiteral(".html"))) {
    load(target);
    return;
  }
  externalBrowser_.openURL(target.toString().toStdString());
}

void QtWebView::finished() {
  if (delegate_ != nullptr) delegate_->webViewDidFinishLoad(this);
}

void QtWebView::failed(const QString& description) {
  if (delegate_ != nullptr) delegate_->webViewDidFailLoadWithError(this, description.toStdString());
}

}  // namespace tonvale
