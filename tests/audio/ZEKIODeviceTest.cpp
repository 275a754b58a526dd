/*
 * Checks the bookkeeping an input/output device keeps apart from rendering: its selected input
 * channels and their labels, its list of data sources, and its name. Most tests drive the base
 * class directly through a thin subclass. The label test also creates a device on the scripted
 * backend, because the base supplies no labels.
 */
#include <gtest/gtest.h>

#include <vector>

#include "audio/ZEKIODevice.h"
#include "tests/audio/ScriptedDevice.h"

namespace tonvale {
namespace {

// Calls init() itself on construction and makes createDeviceName public, so a test can choose when
// the name object comes into being.
class PlainDevice : public ZEKIODevice {
 public:
  PlainDevice() { init(); }
  using ZEKIODevice::createDeviceName;
};

TEST(ZEKIODevice, ChannelSelectionStaysSortedWithoutRepeatsWithinTheInputs) {
  PlainDevice device;
  device.setNumberOfInputChannels(4);
  // With four inputs the valid channels are 0 to 3, so 4 is refused and the second 1 changes
  // nothing.
  for (uint32_t channel : {2u, 0u, 1u, 1u, 4u}) device.setChannelAvailable(true, channel);
  EXPECT_EQ(device.availableChannels(), (std::vector<uint32_t>{0, 1, 2}));
  device.setChannelAvailable(false, 3);  // not selected
  device.setChannelAvailable(false, 1);
  EXPECT_EQ(device.availableChannels(), (std::vector<uint32_t>{0, 2}));
  EXPECT_EQ(device.availableInputChannels(), 2u);
  EXPECT_TRUE(device.isChannelAvailable(2));
  EXPECT_FALSE(device.isChannelAvailable(1));
}

TEST(ZEKIODevice, ChannelLabelsComeFromTheDeviceAndEndWithTheList) {
  PlainDevice plain;
  plain.setNumberOfInputChannels(4);
  plain.setChannelAvailable(true, 0);
  EXPECT_EQ(plain.labelForAvailableChannelAtIndex(0), std::nullopt);  // the base has no labels

  test::ScriptedDevice scripted;
  scripted.backend.hardwareInputChannels = 3;
  ZEKAURemoteIODevice& device = scripted.create();
  device.setChannelAvailable(true, 2);
  // Channel 0 is already selected after create(); the label indexes below depend on this list.
  ASSERT_EQ(device.availableChannels(), (std::vector<uint32_t>{0, 2}));
  EXPECT_EQ(device.labelForAvailableChannelAtIndex(0), "Ch1");
  // The index is a position in the selection: position 1 holds channel 2, labelled from one as
  // Ch3.
  EXPECT_EQ(device.labelForAvailableChannelAtIndex(1), "Ch3");
  EXPECT_EQ(device.labelForAvailableChannelAtIndex(2), std::nullopt);
  EXPECT_EQ(device.labelForChannelAtIndex(3), std::nullopt);  // past the inputs
}

TEST(ZEKIODevice, RemovingASourceAddedTwiceRemovesBoth) {
  struct Source : AudioDataSource {
    void fillBufferChannel1(int32_t*, int32_t*, int32_t, uint32_t) noexcept override {}
  } first, second;
  PlainDevice device;
  device.addDataSource(&first);
  device.addDataSource(&second);
  device.addDataSource(&first);
  device.removeDataSource(&first);
  EXPECT_EQ(device.dataSources(), (std::vector<AudioDataSource*>{&second}));
}

TEST(ZEKIODevice, ANewNameReachesWhoeverHoldsTheName) {
  PlainDevice device;
  device.setDeviceName("ignored");  // no name object yet
  EXPECT_EQ(device.deviceName(), nullptr);
  device.createDeviceName("Audio Input ");
  const std::string* held = device.deviceName();
  device.setDeviceName("Headset Mic");
  // Compares pointers: the text changes inside the same string object, so a pointer taken earlier
  // stays current.
  EXPECT_EQ(device.deviceName(), held);
  EXPECT_EQ(*held, "Headset Mic");
}

}  // namespace
}  // namespace tonvale
