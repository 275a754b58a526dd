/*
 * Fills a two-section table from fixed row numbers and a handful of settings, and acts on the row
 * that is tapped. Once connectOutlets has made this object the table's data source and delegate,
 * the table asks it for row counts, heights and cells, and a cell's text comes from captionForRow.
 * A tap either hands an address to the browser or loads the help page and pushes its view. Row
 * numbers mean the same thing in the row counts, the captions and the tap handling, so a new or
 * moved row has to be changed in all three.
 */
#include "ui/ZEKInfoViewController.h"

namespace tonvale {
namespace {

// The store knows the values by these strings, so renaming one leaves behind whatever was saved
// under the old name.
constexpr const char* kHomePageAddressKey = "InfoHomePageAddressKey";
constexpr const char* kHomePageCaptionKey = "InfoHomePageCaptionKey";
constexpr const char* kHelpPageAddressKey = "InfoHelpPageAddressKey";
constexpr const char* kSupportPageAddressKey = "InfoSupportPageAddressKey";
constexpr const char* kFeedbackPageAddressKey = "InfoFeedbackPageAddressKey";

// Sections count from 0 without a gap, in step with the 2 that numberOfSectionsInTableView
// returns.
constexpr int32_t kLogoSection = 0;
constexpr int32_t kSupportSection = 1;

// The settings' text, or empty when it holds none.
std::string textForKey(const SettingsStore& store, const char* key) {
  const SettingsValue value = store.objectForKey(key);
  // The type is checked before the value is taken, so a setting that holds a number, say, gives an
  // empty text and is not converted.
  return value.is_string() ? value.get<std::string>() : std::string();
}

}  // namespace

ZEKInfoViewController::ZEKInfoViewController(SettingsStore& userDefaults)
    : userDefaults_(userDefaults) {
  // Done in the constructor so that the defaults are in place before a caption or address is read
  // through this object.
  userDefaults_.registerDefaults({
      {kHomePageAddressKey, "manual.html#about"},
      {kHomePageCaptionKey, "the Tonvale manual"},
      {kHelpPageAddressKey, "manual.html"},
      {kSupportPageAddressKey, "manual.html#support"},
      {kFeedbackPageAddressKey, "manual.html#feedback"},
  });
}

ZEKInfoViewController::~ZEKInfoViewController() {
  // connectOutlets gave the table plain pointers to this object; both are taken back so the table
  // cannot call a destroyed screen.
  if (TableView* const table = outlets_.infoOptionsTableView; table != nullptr) {
    table->setDataSource(nullptr);
    table->setDelegate(nullptr);
  }
}

void ZEKInfoViewController::connectOutlets(const Outlets& outlets) {
  outlets_ = outlets;
  if (outlets_.infoOptionsTableView != nullptr) {
    outlets_.infoOptionsTableView->setDataSource(this);
    outlets_.infoOptionsTableView->setDelegate(this);
  }
}

int32_t ZEKInfoViewController::numberOfSectionsInTableView(TableView* /*tableView*/) {
  return 2;
}

int32_t ZEKInfoViewController::tableViewNumberOfRowsInSection(TableView* /*tableView*/,
                                                              int32_t section) {
  // Row 0 is the logo and row 1 the home page link; the support rows 0 to 2 follow the order in
  // captionForRow.
  if (section == kLogoSection) return 2;
  if (section == kSupportSection) return 3;
  return 0;
}

std::string ZEKInfoViewController::tableViewTitleForHeaderInSection(TableView* /*tableView*/,
                                                                    int32_t section) {
  return section == kSupportSection ? "Support" : "";
}

double ZEKInfoViewController::tableViewHeightForRowAtIndexPath(TableView* /*tableView*/,
                                                               IndexPath indexPath) {
  // The logo image starts at 4 and is 135 high, so it ends at 139, inside the row's 144.
  return indexPath.section == kLogoSection && indexPath.row == 0 ? kLogoRowHeight : kRowHeight;
}

int32_t ZEKInfoViewController::tableViewAccessoryTypeForRowWithIndexPath(TableView* /*tableView*/,
                                                                         IndexPath indexPath) {
  return indexPath.section == kSupportSection ? kTableViewCellAccessoryDisclosureIndicator
                                              : kTableViewCellAccessoryNone;
}

std::string ZEKInfoViewController::captionForRow(int32_t row, int32_t section) const {
  if (section == kLogoSection && row == 1) {
    // With the registered default this reads "Visit the Tonvale manual". Even an empty caption
    // setting leaves "Visit ", so the row still counts as present in obtainTableCellForRow.
    return "Visit " + textForKey(userDefaults_, kHomePageCaptionKey);
  }
  if (section == kSupportSection) {
    switch (row) {
      case 0:
        return "View online help";
      case 1:
        return "View app support";
      case 2:
        return "Send feedback";
      default:
        break;
    }
  }
  return {};
}

TableViewCell* ZEKInfoViewController::obtainTableCellForRow(int32_t row, int32_t section) {
  TableView* const table = outlets_.infoOptionsTableView;
  if (table == nullptr) return nullptr;
  if (section == kLogoSection && row == 0) {
    // A reused logo cell already has its image view and selection style, so it goes back as it is;
    // adding the view again would put a second one in the cell.
    if (TableViewCell* const reused =
            table->dequeueReusableCellWithIdentifier(kLogoCellIdentifier)) {
      return reused;
    }
    TableViewCell& cell = table->makeCell(kLogoCellIdentifier);
    cell.setSelectionStyle(kTableViewCellSelectionStyleNone);
    cell.addImageView(kLogoImageViewFrame, kLogoImageViewTag);
    return &cell;
  }
  // An empty caption doubles as the test for a row that does not exist: row 3 of the support
  // section gets null here and no cell is made.
  if (captionForRow(row, section).empty()) return nullptr;
  if (TableViewCell* const reused = table->dequeueReusableCellWithIdentifier(kCellIdentifier)) {
    return reused;
  }
  return &table->makeCell(kCellIdentifier);
}

TableViewCell* ZEKInfoViewController::tableViewCellForRowAtIndexPath(TableView* /*tableView*/,
                                                                     IndexPath indexPath) {
  TableViewCell* const cell = obtainTableCellForRow(indexPath.row, indexPath.section);
  if (cell == nullptr) return nullptr;
  if (indexPath.section == kLogoSection && indexPath.row == 0) {
    if (ImageView* const logo = cell->imageViewWithTag(kLogoImageViewTag)) {
      logo->setImageNamed(kLogoImageName);
    }
  } else {
    // Set on reused cells as well, because such a cell may still carry the caption of the row it
    // served before.
    cell->setText(captionForRow(indexPath.row, indexPath.section));
  }
  return cell;
}

void ZEKInfoViewController::tableViewDidSelectRowAtIndexPath(TableView* /*tableView*/,
                                                             IndexPath indexPath) {
  ExternalBrowser* const browser = outlets_.externalBrowser;
  // The logo, row 0 of this section, matches neither branch, so tapping it does nothing.
  if (indexPath.section == kLogoSection && indexPath.row == 1) {
    if (browser != nullptr) browser->openURL(homePageAddress());
  } else if (indexPath.section == kSupportSection) {
    switch (indexPath.row) {
      case 0:
        if (ZEKHelpWebViewController* const help = outlets_.helpViewController) {
          // The load is asked for before the view is pushed, and also when there is no navigation
          // controller to push it. The view is checked because pushViewController takes a
          // reference.
          help->loadURLWithString(helpPageAddress());
          if (outlets_.navigationController != nullptr && help->view() != nullptr) {
            outlets_.navigationController->pushViewController(*help->view(), true);
          }
        }
        break;
      case 1:
        if (browser != nullptr) browser->openURL(supportPageAddress());
        break;
      case 2:
        if (browser != nullptr) browser->openURL(feedbackPageAddress());
        break;
      default:
        break;
    }
  }
}

void ZEKInfoViewController::viewWillAppear(bool /*animated*/) {
  TableView* const table = outlets_.infoOptionsTableView;
  if (table == nullptr) return;
  if (const auto selected = table->indexPathForSelectedRow()) {
    table->deselectRowAtIndexPath(*selected, false);
  }
}

// The four address methods read the store at each call and keep no copy, so a changed setting
// counts from the next tap.
std::string ZEKInfoViewController::homePageAddress() const {
  return textForKey(userDefaults_, kHomePageAddressKey);
}
std::string ZEKInfoViewController::helpPageAddress() const {
  return textForKey(userDefaults_, kHelpPageAddressKey);
}
std::string ZEKInfoViewController::supportPageAddress() const {
  return textForKey(userDefaults_, kSupportPageAddressKey);
}
std::string ZEKInfoViewController::feedbackPageAddress() const {
  return textForKey(userDefaults_, kFeedbackPageAddressKey);
}

}  // namespace tonvale
