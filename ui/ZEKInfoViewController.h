#pragma once

#include <cstdint>
#include <string>

#include "platform/settings/SettingsStore.h"
#include "ui/ZEKHelpWebViewController.h"
#include "ui/controls/ExternalBrowser.h"
#include "ui/controls/NavigationController.h"
#include "ui/controls/TableView.h"

namespace tonvale {

// The information screen the app flips to: a short table with the maker's
// logo, a link to the maker's pages, and a "Support" section with the online
// help (opened inside the app, in the help screen) and the support and
// feedback pages (handed to the desktop's browser).
//
// The four page addresses are settings, so they can move without a new build:
//   "InfoHomePageAddressKey", "InfoHelpPageAddressKey",
//   "InfoSupportPageAddressKey", "InfoFeedbackPageAddressKey",
// and "InfoHomePageCaptionKey" is what the caption row names after "Visit".
// An address without a scheme ("manual.html#support") is a page of the manual
// that ships with the app; the desktop front end resolves it to its bundled
// copy, so the help opens offline. Until the project has a web site, every
// default is such a page: the manual, and its about, support and feedback
// sections. main thread
class ZEKInfoViewController final : public TableViewDataSource, public TableViewDelegate {
 public:
  struct Outlets {
    TableView* infoOptionsTableView = nullptr;
    ZEKHelpWebViewController* helpViewController = nullptr;
    NavigationController* navigationController = nullptr;
    ExternalBrowser* externalBrowser = nullptr;
  };

  static constexpr const char* kLogoImageName = "Corvane Logo Blue.tiff";
  static constexpr int32_t kLogoImageViewTag = 1;
  static constexpr Rect kLogoImageViewFrame{24.0, 4.0, 240.0, 135.0};
  static constexpr double kLogoRowHeight = 144.0;
  static constexpr double kRowHeight = 36.0;
  // The logo's cell has an image view the caption cells lack, so each kind is
  // reused under its own identifier.
  static constexpr const char* kLogoCellIdentifier = "InfoLogoCellIdentifier";
  static constexpr const char* kCellIdentifier = "InfoCellIdentifier";

  // Registers the page addresses' defaults in `userDefaults`, which outlives
  // the screen.
  explicit ZEKInfoViewController(SettingsStore& userDefaults);
  ZEKInfoViewController(const ZEKInfoViewController&) = delete;
  ZEKInfoViewController& operator=(const ZEKInfoViewController&) = delete;
  ~ZEKInfoViewController() override;

  // As the layout does: keeps the controls; the table asks this screen.
  void connectOutlets(const Outlets& outlets);

  // TableViewDataSource
  int32_t numberOfSectionsInTableView(TableView* tableView) override;
  int32_t tableViewNumberOfRowsInSection(TableView* tableView, int32_t section) override;
  std::string tableViewTitleForHeaderInSection(TableView* tableView, int32_t section) override;
  TableViewCell* tableViewCellForRowAtIndexPath(TableView* tableView, IndexPath indexPath) override;
  // TableViewDelegate
  double tableViewHeightForRowAtIndexPath(TableView* tableView, IndexPath indexPath) override;
  int32_t tableViewAccessoryTypeForRowWithIndexPath(TableView* tableView,
                                                    IndexPath indexPath) override;
  void tableViewDidSelectRowAtIndexPath(TableView* tableView, IndexPath indexPath) override;

  // A cell for the row, reused or new; null for a place the table lacks.
  TableViewCell* obtainTableCellForRow(int32_t row, int32_t section);
  // The row's caption; empty for the logo and for places the table lacks.
  std::string captionForRow(int32_t row, int32_t section) const;
  // No row stays selected when the user comes back to the screen.
  void viewWillAppear(bool animated);
  bool shouldAutorotateToInterfaceOrientation(int32_t orientation) const {
    return orientation == 1;  // portrait
  }

  std::string homePageAddress() const;
  std::string helpPageAddress() const;
  std::string supportPageAddress() const;
  std::string feedbackPageAddress() const;

 private:
  SettingsStore& userDefaults_;
  Outlets outlets_;
};

}  // namespace tonvale
