/*
 * Drives the information table and the help page it pushes through in-memory controls that record
 * what the two controllers do. The fixture connects both screens and loads the table, so a test
 * starts from a shown screen, acts as the user through the fakes and reads the outcome from the
 * same fakes. A selected row leads either to an address handed to the external browser or to a
 * load in the web view together with a push on the navigation controller. Captions and addresses
 * come from the settings store, which a test may change while the screen is up.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/ui/ScreenLayouts.h"
#include "ui/ZEKHelpWebViewController.h"
#include "ui/ZEKInfoViewController.h"
#include "ui/controls/ControlFactory.h"
#include "ui/controls/ExternalBrowser.h"
#include "ui/controls/NavigationController.h"
#include "ui/controls/NavigationItem.h"
#include "ui/controls/TableView.h"
#include "ui/controls/WebView.h"

namespace tonvale::test {
namespace {

// The information screen and the help screen it pushes, connected as their
// layouts connect them, the table loaded.
class InfoScreens : public testing::Test {
 protected:
  InfoScreens() : info(disk.store()) {
    help.connectOutlets({&helpView, &webView, &navigationItem, &controls});
    help.awakeFromNib();
    info.connectOutlets({&table, &help, &navigation, &browser});
    info.viewWillAppear(false);
    // This first load makes the cells that caption() and the tests look up, and it counts towards
    // cellsMade().
    table.reloadData();
  }
  // A row that is not shown, or has no cell, yields "(no cell)" instead of a null dereference, so
  // a missing row appears as readable text in the failed comparison.
  std::string caption(int32_t section, int32_t row) const {
    const MemoryTableView::ShownRow* shown = table.shownRow({section, row});
    return shown != nullptr && shown->cell != nullptr ? shown->cell->text() : "(no cell)";
  }

  // Members are built in this order and destroyed in reverse. The two screens come last because
  // they hold the addresses of the controls above, which therefore outlive them; the store also
  // has to exist before info is built on it.
  StoreOnDisk disk;
  MemoryTableView table;
  MemoryNavigationController navigation;
  MemoryExternalBrowser browser;
  MemoryPlainView helpView;
  MemoryWebView webView;
  MemoryNavigationItem navigationItem;
  MemoryControlFactory controls;
  ZEKHelpWebViewController help;
  ZEKInfoViewController info;
};

TEST_F(InfoScreens, TheTableShowsTheLogoTheLinkAndTheSupportRows) {
  EXPECT_EQ(table.sectionHeaders(), (std::vector<std::string>{"", "Support"}));
  struct Row {
    IndexPath at;
    double height;
    int32_t accessory;
    const char* caption;
  };
  const Row rows[] = {
      {{0, 1}, 36.0, kTableViewCellAccessoryNone, "Visit the Tonvale manual"},
      {{1, 0}, 36.0, kTableViewCellAccessoryDisclosureIndicator, "View online help"},
      {{1, 1}, 36.0, kTableViewCellAccessoryDisclosureIndicator, "View app support"},
      {{1, 2}, 36.0, kTableViewCellAccessoryDisclosureIndicator, "Send feedback"},
  };
  // The four rows listed above plus the logo row at {0, 0}, which is checked on its own below.
  ASSERT_EQ(table.shownRows().size(), 5u);
  for (const Row& row : rows) {
    SCOPED_TRACE(std::to_string(row.at.section) + "/" + std::to_string(row.at.row));
    const MemoryTableView::ShownRow* shown = table.shownRow(row.at);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->height, row.height);
    EXPECT_EQ(shown->accessoryType, row.accessory);
    EXPECT_EQ(caption(row.at.section, row.at.row), row.caption);
  }

  const MemoryTableView::ShownRow* logoRow = table.shownRow({0, 0});
  ASSERT_NE(logoRow, nullptr);
  ASSERT_NE(logoRow->cell, nullptr);
  EXPECT_EQ(logoRow->height, 144.0);
  EXPECT_EQ(logoRow->cell->selectionStyle(), kTableViewCellSelectionStyleNone);
  // Tag 1 finds the image view inside the logo's cell. Caption cells have none under that tag,
  // which is how the reuse test tells the two kinds apart.
  ImageView* logo = logoRow->cell->imageViewWithTag(1);
  ASSERT_NE(logo, nullptr);
  EXPECT_EQ(logo->imageName(), "Corvane Logo Blue.tiff");
  EXPECT_EQ(logo->frame(), (Rect{24.0, 4.0, 240.0, 135.0}));

  // Only sections 0 and 1 exist, so an index past them counts no rows.
  EXPECT_EQ(info.tableViewNumberOfRowsInSection(&table, 2), 0);
  // Section 0 has two rows and section 1 has three, so this pair and the next lie outside the
  // table and must give null, not a cell.
  EXPECT_EQ(info.obtainTableCellForRow(0, 2), nullptr);
  EXPECT_EQ(info.obtainTableCellForRow(3, 1), nullptr);
}

// A reload hands every shown cell back for reuse; the logo must not land in a
// caption's cell, nor a caption cell (without image view) in the logo's row.
TEST_F(InfoScreens, AReloadReusesEachKindOfCellForItsOwnRows) {
  table.reloadData();
  table.reloadData();
  // Three loads have run by now, the fixture's and these two, with five rows each. Without reuse
  // the count would be 15.
  EXPECT_EQ(table.cellsMade(), 5u);
  const MemoryTableView::ShownRow* logoRow = table.shownRow({0, 0});
  ASSERT_NE(logoRow->cell->imageViewWithTag(1), nullptr);
  EXPECT_EQ(logoRow->cell->imageViewWithTag(1)->imageName(), "Corvane Logo Blue.tiff");
  EXPECT_EQ(caption(0, 1), "Visit the Tonvale manual");
  EXPECT_EQ(caption(1, 2), "Send feedback");
  EXPECT_EQ(table.shownRow({1, 2})->cell->imageViewWithTag(1), nullptr);
}

TEST_F(InfoScreens, SelectionsOpenTheirPages) {
  table.userSelectsRow({0, 0});
  EXPECT_TRUE(browser.opened().empty()) << "the logo does nothing";
  EXPECT_TRUE(navigation.pushes().empty());

  // The browser lists addresses in the order they were opened, so these selections and the
  // expected list below have to keep the same order.
  table.userSelectsRow({0, 1});
  table.userSelectsRow({1, 1});
  table.userSelectsRow({1, 2});
  // Until the project has a site of its own, each link is a section of the
  // manual that ships with the app.
  EXPECT_EQ(browser.opened(), (std::vector<std::string>{"manual.html#about", "manual.html#support",
                                                        "manual.html#feedback"}));

  // The help row takes the other path: its address goes to the web view and the browser is not
  // involved.
  table.userSelectsRow({1, 0});
  EXPECT_EQ(webView.requestedAddress(), "manual.html");
  ASSERT_EQ(navigation.pushes().size(), 1u);
  EXPECT_EQ(navigation.pushes()[0].view, &helpView);
  EXPECT_TRUE(navigation.pushes()[0].animated);
  // The wheel turns as soon as the page is requested; the web view has not yet reported that
  // loading started.
  EXPECT_TRUE(help.progressIndicator()->isAnimating());

  // Back from the help page, no row stays highlighted.
  ASSERT_TRUE(table.indexPathForSelectedRow().has_value());
  // The check just above makes sure a row is selected beforehand; otherwise the one after this
  // call would pass without anything having been cleared.
  info.viewWillAppear(true);
  EXPECT_FALSE(table.indexPathForSelectedRow().has_value());
}

TEST_F(InfoScreens, ThePageAddressesAreSettings) {
  // Written straight into the live store, with no restart: the address is picked up when the row
  // is selected, the caption at the next table load.
  disk.store().setObject("https://tonvale.example/support", "InfoSupportPageAddressKey");
  disk.store().setObject("tonvale.example", "InfoHomePageCaptionKey");
  table.reloadData();
  EXPECT_EQ(caption(0, 1), "Visit tonvale.example");
  table.userSelectsRow({1, 1});
  EXPECT_EQ(browser.opened(), (std::vector<std::string>{"https://tonvale.example/support"}));
}

TEST_F(InfoScreens, OnlyTheHelpPageTurnsWithTheDevice) {
  // The information screen accepts 1 and refuses 3, while the help page accepts each value from 1
  // to 4.
  EXPECT_TRUE(info.shouldAutorotateToInterfaceOrientation(1));
  EXPECT_FALSE(info.shouldAutorotateToInterfaceOrientation(3));
  for (int32_t orientation : {1, 2, 3, 4}) {
    EXPECT_TRUE(help.shouldAutorotateToInterfaceOrientation(orientation));
  }
}

TEST_F(InfoScreens, TheHelpPageShowsItsProgressAndWhatWentWrong) {
  ASSERT_EQ(controls.indicators().size(), 1u);
  const MemoryActivityIndicator& wheel = *controls.indicators()[0];
  // Compares addresses: the bar must show the very indicator that the factory handed out, or the
  // animation checks below would watch a different object.
  EXPECT_EQ(navigationItem.rightBarButtonItemCustomView(), &wheel);
  EXPECT_EQ(wheel.frame(), (Rect{0.0, 0.0, 25.0, 25.0}));
  EXPECT_EQ(wheel.activityIndicatorViewStyle(), 0);
  EXPECT_EQ(wheel.autoresizingMask(), 45u);
  // The load callbacks reach the help page through this link; it is how the wheel learns that a
  // load has ended.
  EXPECT_EQ(webView.delegate(), &help);

  help.loadURLWithString("manual.html");
  EXPECT_TRUE(wheel.isAnimating());
  webView.loadStarts();
  EXPECT_TRUE(wheel.isAnimating());
  EXPECT_FALSE(wheel.isHidden());
  webView.loadFinishes();
  EXPECT_FALSE(wheel.isAnimating());
  EXPECT_TRUE(wheel.isHidden());

  help.loadURLWithString("https://tonvale.example/help");
  webView.loadStarts();
  // A failure has to stop and hide the wheel just as a finished load does, and it also puts the
  // error page in place of the content.
  webView.loadFails("The Internet connection appears to be offline.");
  EXPECT_FALSE(wheel.isAnimating());
  EXPECT_TRUE(wheel.isHidden());
  EXPECT_EQ(webView.html(),
            "<html><center><font size=+5 color='red'>An error occurred:<br>"
            "The Internet connection appears to be offline.</font></center></html>");
  EXPECT_EQ(webView.baseAddress(), "");

  // The description is shown as text, whatever it holds.
  EXPECT_EQ(ZEKHelpWebViewController::errorPage("Host <b> & 'x'"),
            "<html><center><font size=+5 color='red'>An error occurred:<br>"
            "Host &lt;b&gt; &amp; &#39;x&#39;</font></center></html>");
}

}  // namespace
}  // namespace tonvale::test
