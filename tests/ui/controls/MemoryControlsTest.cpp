/*
 * Exercises the in-memory text field, slider and picker without a real screen. Recorders stand in
 * for the delegate and the action, the tests drive the controls through setters and through the
 * user's gestures, and then compare both the control's state and what was heard. For the slider
 * and the picker, a change made by the program stays silent while the user's is reported.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "ui/controls/PickerView.h"
#include "ui/controls/Slider.h"
#include "ui/controls/TextField.h"

namespace tonvale::test {
namespace {

// Writes down what a text field tells its delegate and its screen, in order.
struct RecordingScreen : TextFieldDelegate {
  bool textFieldShouldBeginEditing(TextField* field) override {
    heard.push_back("begin " + field->text());
    return allowEditing;
  }
  bool textFieldShouldReturn(TextField* field) override {
    // Recorded before the edit is given up, so "return" stays ahead of anything that giving it up
    // sets off.
    heard.push_back("return " + field->text());
    field->resignFirstResponder();
    return true;
  }
  void textFieldDidEndEditing(TextField* field) override {
    heard.push_back("end " + field->text());
  }
  // Not part of the delegate interface: a test connects it through setAction.
  void textFieldAction(TextField* field) { heard.push_back("action " + field->text()); }

  bool allowEditing = true;
  std::vector<std::string> heard;
};

TEST(MemoryTextField, AnEntryEndsWithTheActionAfterTheDelegateHeardTheEnd) {
  RecordingScreen screen;
  MemoryTextField field;
  field.setText("10.000 %");
  field.setDelegate(&screen);
  field.setAction([&screen](TextField* sender) { screen.textFieldAction(sender); });

  field.userEnters("25");
  // The delegate is asked to begin while the old text still stands; from the return on it sees the
  // typed one. The action comes last, once the edit has ended.
  EXPECT_EQ(screen.heard,
            (std::vector<std::string>{"begin 10.000 %", "return 25", "end 25", "action 25"}));
  EXPECT_FALSE(field.isEditing());
  EXPECT_EQ(field.doubleValue(), 25.0);
}

TEST(MemoryTextField, ARefusedEditChangesNothing) {
  RecordingScreen screen;
  screen.allowEditing = false;
  MemoryTextField field;
  field.setDelegate(&screen);
  field.userEnters("25");
  EXPECT_EQ(field.text(), "");
  EXPECT_EQ(screen.heard, (std::vector<std::string>{"begin "}));
  // The refused edit never started, so there is nothing to resign.
  EXPECT_FALSE(field.resignFirstResponder());
}

TEST(MemorySlider, KeepsItsValueWithinItsRange) {
  MemorySlider slider(-100.0f, 100.0f);
  int actions = 0;
  slider.setAction([&actions](Slider*) { ++actions; });
  slider.setValue(250.0f);
  EXPECT_EQ(slider.value(), 100.0f);
  slider.setValue(-std::numeric_limits<float>::infinity());
  EXPECT_EQ(slider.value(), -100.0f);
  // NaN compares false with both ends, so a plain clamp would let it through. The slider has to
  // stay at the -100 it already holds.
  slider.setValue(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(slider.value(), -100.0f);
  EXPECT_EQ(actions, 0) << "only the user's moves send the action";
  slider.userMoves(12.5f);
  EXPECT_EQ(slider.value(), 12.5f);
  EXPECT_EQ(actions, 1);
}

// Rows 0..count-1 titled "row r"; counts the picks it hears.
struct CountingRows : PickerViewDelegate {
  int32_t numberOfComponentsInPickerView(PickerView*) override { return 1; }
  int32_t pickerViewNumberOfRowsInComponent(PickerView*, int32_t) override { return count; }
  std::string pickerViewTitleForRow(PickerView*, int32_t row, int32_t) override {
    return "row " + std::to_string(row);
  }
  void pickerViewDidSelectRow(PickerView*, int32_t row, int32_t) override { picked.push_back(row); }

  int32_t count = 3;
  std::vector<int32_t> picked;
};

TEST(MemoryPickerView, OnlyTheUsersPickReachesTheDelegate) {
  CountingRows rows;
  MemoryPickerView picker;
  picker.setDelegate(&rows);
  picker.reloadAllComponents();
  picker.selectRow(2, 0, false);
  EXPECT_EQ(picker.selectedTitle(), "row 2");
  EXPECT_TRUE(rows.picked.empty());
  picker.userPicks(1);
  EXPECT_EQ(rows.picked, (std::vector<int32_t>{1}));
  // The list shrinks under the selection: row 1 was picked, but a count of 1 leaves only row 0.
  // After the reload the title is empty, not that of a row past the end.
  rows.count = 1;
  picker.reloadAllComponents();
  EXPECT_EQ(picker.selectedTitle(), "") << "row 1 is gone";
}

}  // namespace
}  // namespace tonvale::test
