/*
 * Drives the base generator screen through in-memory controls and checks how it moves its view for
 * the keyboard, when it listens to keyboard notices, and what it leaves connected when destroyed.
 * The fixture takes the screen through loading and appearing, so each test starts with a shown
 * screen. The view moves on a keyboard notice, and which field is being edited decides the
 * direction.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/ui/ScreenLayouts.h"

namespace tonvale::test {
namespace {

constexpr Rect kInPlace{0.0, 20.0, 320.0, 411.0};
// Moved up by 148 and made taller by as much: the top goes from 20 to -128 and the height from 411
// to 559, so the bottom edge stays at 431.
constexpr Rect kMovedUp{0.0, 20.0 - 148.0, 320.0, 411.0 + 148.0};

// The base screen with its level and pan controls and one field of another
// kind, as a layout connects them.
class GenScreenBase : public testing::Test {
 protected:
  // The order is that of a loaded layout: the outlets are filled, handed over and set up before
  // the screen appears, and appearing is what starts the keyboard notices.
  GenScreenBase() : screen(std::make_unique<ZEKchGenViewController>(disk.store())) {
    ZEKchGenViewController::Outlets outlets;
    ui.connect(outlets);
    screen->connectOutlets(outlets);
    screen->awakeFromNib();
    otherField.setDelegate(screen.get());
    screen->viewWillAppear(false);
  }

  // The screen comes last, so it is built after the store it uses and destroyed before the
  // controls it disconnects from.
  StoreOnDisk disk;
  BaseLayout ui;
  MemoryTextField otherField;
  std::unique_ptr<ZEKchGenViewController> screen;
};

TEST_F(GenScreenBase, EditingTheLevelMovesTheViewUpOnceAndBackWhenTheKeyboardHides) {
  ASSERT_TRUE(ui.levelTextField.userBeginsEditing());
  EXPECT_TRUE(screen->levelTextEditing());
  ui.keyboardNotices.postKeyboardWillShow();
  EXPECT_EQ(ui.view.frame(), kMovedUp) << "bottom edge kept";
  ASSERT_EQ(ui.viewAnimation.committed().size(), 1u);
  EXPECT_EQ(ui.viewAnimation.committed()[0].seconds, 0.3);

  ui.keyboardNotices.postKeyboardWillShow();
  EXPECT_EQ(ui.view.frame(), kMovedUp) << "a second announcement leaves it up";
  EXPECT_EQ(ui.viewAnimation.committed().size(), 1u);

  // Return ends the editing but does not move the view; that waits for the notice that the
  // keyboard has gone.
  ui.levelTextField.userPressesReturn();
  EXPECT_FALSE(ui.levelTextField.isEditing());
  EXPECT_FALSE(screen->levelTextEditing());
  ui.keyboardNotices.postKeyboardDidHide();
  EXPECT_EQ(ui.view.frame(), kInPlace);
  EXPECT_EQ(ui.viewAnimation.committed().size(), 2u);

  ui.keyboardNotices.postKeyboardDidHide();
  EXPECT_EQ(ui.view.frame(), kInPlace) << "hiding while in place changes nothing";
  EXPECT_EQ(ui.viewAnimation.committed().size(), 2u);
}

TEST_F(GenScreenBase, AnotherFieldNeverMovesTheViewUpAndBringsItDown) {
  ASSERT_TRUE(otherField.userBeginsEditing());
  ui.keyboardNotices.postKeyboardWillShow();
  EXPECT_EQ(ui.view.frame(), kInPlace);
  otherField.userPressesReturn();

  ui.panTextField.userBeginsEditing();
  EXPECT_TRUE(screen->panTextEditing());
  ui.keyboardNotices.postKeyboardWillShow();
  EXPECT_EQ(ui.view.frame(), kMovedUp);
  ui.panTextField.userPressesReturn();
  // The user goes straight from the pan field to the other one.
  otherField.userBeginsEditing();
  ui.keyboardNotices.postKeyboardWillShow();
  EXPECT_EQ(ui.view.frame(), kInPlace);
}

TEST_F(GenScreenBase, OnlyAShownScreenHearsTheKeyboard) {
  EXPECT_EQ(ui.keyboardNotices.observerCount(), 1u);
  screen->viewWillDisappear(false);
  EXPECT_EQ(ui.keyboardNotices.observerCount(), 0u);
  ui.levelTextField.userBeginsEditing();
  ui.keyboardNotices.postKeyboardWillShow();
  EXPECT_EQ(ui.view.frame(), kInPlace);
  // Shown again first, so the screen is destroyed while still listening and has to unsubscribe by
  // itself.
  screen->viewWillAppear(false);
  screen.reset();
  EXPECT_EQ(ui.keyboardNotices.observerCount(), 0u) << "a destroyed screen hears nothing";
}

TEST_F(GenScreenBase, ADestroyedScreenLeavesItsControlsDisconnected) {
  EXPECT_TRUE(ui.levelTextField.hasAction());
  EXPECT_EQ(ui.levelTextField.delegate(), screen.get());
  // The controls belong to the fixture and outlive the screen, so an action or delegate left
  // behind would point at a destroyed object.
  screen.reset();
  EXPECT_FALSE(ui.levelTextField.hasAction());
  EXPECT_FALSE(ui.panSlider.hasAction());
  EXPECT_EQ(ui.levelTextField.delegate(), nullptr);
  ui.levelTextField.userEnters("50");  // a late report reaches nothing
}

TEST_F(GenScreenBase, TheLayoutsArePortraitOnly) {
  EXPECT_TRUE(screen->shouldAutorotateToInterfaceOrientation(1));
  for (int32_t orientation : {0, 2, 3, 4}) {
    EXPECT_FALSE(screen->shouldAutorotateToInterfaceOrientation(orientation)) << orientation;
  }
}

TEST_F(GenScreenBase, TheBaseActionsOnlyLog) {
  MemorySegmentedControl segments;
  segments.setSelectedSegmentIndex(2);
  MemoryPageControl pages;
  pages.setCurrentPage(4);
  testing::internal::CaptureStderr();
  screen->segmentAction(&segments);
  screen->pageAction(&pages);
  screen->sliderAction(&ui.levelSlider);
  // Null is allowed here: the action logs its name without needing the control.
  screen->switchAction(nullptr);
  // The whole output is compared, so an extra line or another order fails too.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tonvale: segmentAction: selected segment = 2\n"
            "tonvale: pageAction: current page = 4\n"
            "tonvale: sliderAction\n"
            "tonvale: switchAction\n");
  EXPECT_EQ(screen->generator(), nullptr);
  EXPECT_EQ(ui.tabBarItem.title(), "ZEKchGenViewController");
}

}  // namespace
}  // namespace tonvale::test
