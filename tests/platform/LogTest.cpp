/*
 * Captures standard error to check that logLine writes its prefix, the formatted text and exactly
 * one newline, even when the text is empty or brings its own newline.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/Log.h"

namespace tonvale {
namespace {

TEST(Log, WritesOneFormattedLineToStandardError) {
  testing::internal::CaptureStderr();
  logLine("sliderAction");
  logLine("segmentAction: selected segment = %d", 2);
  logLine("already ends in a newline %s\n", "here");
  logLine("%s", "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "tonvale: sliderAction\n"
            "tonvale: segmentAction: selected segment = 2\n"
            "tonvale: already ends in a newline here\n"
            "tonvale: \n");
}

TEST(Log, LongLinesArriveWhole) {
  // Far longer than a typical fixed line buffer; the bar after it shows that the tail survived.
  const std::string text(100000, 'x');
  testing::internal::CaptureStderr();
  logLine("%s|", text.c_str());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "tonvale: " + text + "|\n");
}

}  // namespace
}  // namespace tonvale
