/*
 * Checks the callbacks that fill a device's output, one for rendering and one for capture, with
 * hand-made buffer lists and a scripted backend. A test first sets the backend's answers and the
 * stored settings, because the device takes them in while it is created, then attaches a source or
 * destination and calls the callback directly or through the unit's renderBlock. The output
 * buffers start at a marker value: a sample that still reads 77 was not written, a 0 was cleared,
 * and another value came from the source or the input.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "tests/audio/ScriptedDevice.h"

namespace tonvale {
namespace {

using test::ScriptedDevice;

// Adds frame number + 1 into channel 1 and its negative into channel 2, and
// remembers what it was asked.
struct RampSource : AudioDataSource {
  void fillBufferChannel1(int32_t* channel1, int32_t* channel2, int32_t numberOfFrames,
                          uint32_t bufferIndexOffset) noexcept override {
    ++calls;
    frames = numberOfFrames;
    stride = bufferIndexOffset;
    for (int32_t i = 0; i < numberOfFrames; ++i) {
      const std::size_t at = static_cast<std::size_t>(i) * bufferIndexOffset;
      // Adding instead of assigning shows whether the buffer was cleared first: over the marker
      // 77, frame 0 would read 78 here and 76 in channel 2.
      channel1[at] += i + 1;
      channel2[at] -= i + 1;
    }
  }
  int calls = 0;
  // Starts at -1 so that a source never asked differs from one asked for 0 frames.
  int32_t frames = -1;
  uint32_t stride = 0;
};

// Two one-channel buffers of `frames` samples, filled with a marker value.
struct StereoBuffers {
  // The list points to `buffers`, and these point into the two vectors, so a copy of this object
  // would still refer to the first one's memory. A sample takes 4 bytes, so 8 frames make 32 bytes
  // per buffer.
  explicit StereoBuffers(uint32_t frames, int32_t marker = 77)
      : left(frames, marker), right(frames, marker) {
    buffers[0] = {1, frames * 4, left.data()};
    buffers[1] = {1, frames * 4, right.data()};
    list = {2, buffers.data()};
  }
  std::vector<int32_t> left;
  std::vector<int32_t> right;
  std::array<AudioBuffer, 2> buffers;
  AudioBufferList list;
};

TEST(RenderPath, ACallWithoutDeviceOrBuffersIsRefusedAndTouchesNothing) {
  ScriptedDevice scripted;
  ZEKAURemoteIODevice& device = scripted.create();
  StereoBuffers stereo(8);
  EXPECT_EQ(HandleRemoteIOOutput(nullptr, nullptr, nullptr, 0, 8, &stereo.list), -10861);
  // The pointer is valid here and only the count is 0, so the refusal rests on numberBuffers.
  AudioBufferList empty{0, stereo.buffers.data()};
  EXPECT_EQ(HandleRemoteIOOutput(&device, nullptr, nullptr, 0, 8, &empty), -10861);
  EXPECT_EQ(stereo.left, std::vector<int32_t>(8, 77));
}

TEST(RenderPath, AWronglyShapedListIsLeftUntouchedAndTheCallStillSucceeds) {
  ScriptedDevice scripted;
  ZEKAURemoteIODevice& device = scripted.create();
  RampSource source;
  device.addDataSource(&source);
  std::vector<int32_t> interleaved(16, 77);
  // 8 frames of 2 channels at 4 bytes each make 64 bytes: enough room, but in one interleaved
  // buffer where the callback wants two of one channel.
  AudioBuffer one{2, 64, interleaved.data()};
  AudioBufferList list{1, &one};
  EXPECT_EQ(HandleRemoteIOOutput(&device, nullptr, nullptr, 0, 8, &list), 0);
  StereoBuffers stereo(8);
  // Two buffers now, but the second claims two channels: the number of buffers alone is not
  // enough.
  stereo.buffers[1].numberChannels = 2;
  EXPECT_EQ(HandleRemoteIOOutput(&device, nullptr, nullptr, 0, 8, &stereo.list), 0);
  EXPECT_EQ(interleaved, std::vector<int32_t>(16, 77));
  EXPECT_EQ(stereo.left, std::vector<int32_t>(8, 77));
  EXPECT_EQ(source.calls, 0);
}

TEST(RenderPath, BuffersAreClearedAndOnlyTheFirstSourceIsAsked) {
  ScriptedDevice scripted;
  ZEKAURemoteIODevice& device = scripted.create();
  StereoBuffers silent(4);
  // No source is attached yet, so the change from 77 to 0 is the callback's own clearing.
  ASSERT_EQ(scripted.backend.unit()->renderBlock(4, &silent.list), 0);
  EXPECT_EQ(silent.left, std::vector<int32_t>(4, 0));
  EXPECT_EQ(silent.right, std::vector<int32_t>(4, 0));

  RampSource first;
  RampSource second;
  device.addDataSource(&first);
  device.addDataSource(&second);
  StereoBuffers stereo(4);
  ASSERT_EQ(scripted.backend.unit()->renderBlock(4, &stereo.list), 0);
  // Were the second source mixed in too, frame 0 would read 2 and not 1.
  EXPECT_EQ(stereo.left, (std::vector<int32_t>{1, 2, 3, 4}));
  EXPECT_EQ(stereo.right, (std::vector<int32_t>{-1, -2, -3, -4}));
  EXPECT_EQ(first.calls, 1);
  EXPECT_EQ(first.stride, 1u);
  EXPECT_EQ(second.calls, 0);
}

TEST(RenderPath, TheFrameCountComesFromTheFirstBuffersBytes) {
  ScriptedDevice scripted;
  ZEKAURemoteIODevice& device = scripted.create();
  RampSource source;
  device.addDataSource(&source);
  StereoBuffers stereo(1024);
  ASSERT_EQ(stereo.buffers[0].dataByteSize, 4096u);
  // 4096 bytes at 4 bytes per frame give 1024 frames, whatever the 999 says.
  HandleRemoteIOOutput(&device, nullptr, nullptr, 0, 999,
                       &stereo.list);  // the count argument is not used
  EXPECT_EQ(source.frames, 1024);
}

TEST(RenderPath, ASecondBufferShorterThanTheFirstBoundsTheBlock) {
  ScriptedDevice scripted;
  ZEKAURemoteIODevice& device = scripted.create();
  RampSource source;
  device.addDataSource(&source);
  StereoBuffers stereo(8);
  // The first buffer holds 32 bytes, or 8 frames, and the second now 16 bytes, or 4 frames: the
  // smaller count wins.
  stereo.buffers[1].dataByteSize = 4 * 4;
  HandleRemoteIOOutput(&device, nullptr, nullptr, 0, 8, &stereo.list);
  EXPECT_EQ(source.frames, 4);
  // Past its declared 16 bytes the second buffer is neither cleared nor filled, so the last four
  // samples keep the marker.
  EXPECT_EQ(stereo.right, (std::vector<int32_t>{-1, -2, -3, -4, 77, 77, 77, 77}));
}

TEST(RenderPath, AFormatWithoutFrameSizeGivesSilenceWithoutAskingTheSource) {
  ScriptedDevice scripted;
  // This answer holds for every call, so it also reaches the second unit that creation opens.
  scripted.backend.answer("unit.getStreamFormat", -50);  // the format stays all zero
  ZEKAURemoteIODevice& device = scripted.create();
  ASSERT_EQ(device.deviceDataFormat().bytesPerFrame, 0u);
  RampSource source;
  device.addDataSource(&source);
  StereoBuffers stereo(8);
  // With a frame size of 0 no frame count can be worked out from the bytes, yet the buffers are
  // still cleared and the call succeeds.
  EXPECT_EQ(HandleRemoteIOOutput(&device, nullptr, nullptr, 0, 8, &stereo.list), 0);
  EXPECT_EQ(stereo.left, std::vector<int32_t>(8, 0));
  EXPECT_EQ(stereo.right, std::vector<int32_t>(8, 0));
  EXPECT_EQ(source.calls, 0);
}

// Records what one destination received.
struct RecordingDestination : AudioDataDestination {
  // Keeps the address and not the samples, so a test can tell which memory was handed over.
  void addData(const void* data, uint32_t length, uint32_t stride) noexcept override {
    ++calls;
    first = data;
    frames = length;
    // The parameter hides the field of the same name; without this-> it would be assigned to
    // itself.
    this->stride = stride;
  }
  int calls = 0;
  const void* first = nullptr;
  uint32_t frames = 0;
  uint32_t stride = 0;
};

TEST(CapturePath, NotRunningWithPlayThroughAndOneInputCopiesChannelOneToTwo) {
  ScriptedDevice scripted;
  scripted.backend.hardwareInputChannels = 1;
  // Stored before create(), which is when the device reads it.
  scripted.settings->setValue(std::string("YES"), kAudioPlayThroughKey);
  ZEKAURemoteIODevice& device = scripted.create(true);
  ASSERT_FALSE(device.isRunning());
  StereoBuffers stereo(8);
  ASSERT_EQ(scripted.backend.unit()->renderBlock(8, &stereo.list), 0);
  // 8 frames of 4 bytes are 32 bytes: with a single input, channel 2 gets the samples of channel
  // 1.
  EXPECT_EQ(std::memcmp(stereo.left.data(), stereo.right.data(), 32), 0);
  EXPECT_NE(stereo.left[0], 77);  // rendered from the input
}

TEST(CapturePath, NotRunningWithoutPlayThroughClearsTheOutput) {
  ScriptedDevice scripted;
  ZEKAURemoteIODevice& device = scripted.create(true);
  ASSERT_FALSE(device.playThrough());
  StereoBuffers stereo(8);
  ASSERT_EQ(scripted.backend.unit()->renderBlock(8, &stereo.list), 0);
  EXPECT_EQ(stereo.left, std::vector<int32_t>(8, 0));
  // The input is not even rendered; the zeros come from clearing alone.
  EXPECT_EQ(scripted.backend.countOf("unit.render"), 0u);
}

TEST(CapturePath, AFailedInputRenderIsTheCallbacksStatus) {
  ScriptedDevice scripted;
  ZEKAURemoteIODevice& device = scripted.create(true);
  device.setIsRunning(true);
  scripted.backend.answer("unit.render", -10863);
  StereoBuffers stereo(8);
  EXPECT_EQ(scripted.backend.unit()->renderBlock(8, &stereo.list), -10863);
  // The markers survive because the callback returns the error before it writes to the output.
  EXPECT_EQ(stereo.left, std::vector<int32_t>(8, 77));
  EXPECT_EQ(HandleRemoteIOInput(nullptr, nullptr, nullptr, 1, 8, &stereo.list), -10861);
}

TEST(CapturePath, OnlyTheChannelsThereAreRoutedEachToItsDestination) {
  ScriptedDevice scripted;
  scripted.backend.hardwareInputChannels = 2;
  scripted.backend.maximumFramesPerSlice = 16;
  // Set before creation, since the capture buffers are shaped from this format.
  scripted.backend.streamFormat.channelsPerFrame = 3;  // three capture buffers
  ZEKAURemoteIODevice& device = scripted.create(true);
  RecordingDestination destination;
  device.addDataDestination(&destination);
  device.setIsRunning(true);
  StereoBuffers stereo(16);
  ASSERT_EQ(scripted.backend.unit()->renderBlock(16, &stereo.list), 0);
  ASSERT_EQ(device.mInputBuffer()->list()->numberBuffers, 3u);
  // Three buffers and two hardware inputs, but one destination: one call, handing over the first
  // capture buffer's own memory.
  EXPECT_EQ(destination.calls, 1);
  EXPECT_EQ(destination.first, device.mInputBuffer()->list()->buffers[0].data);
  EXPECT_EQ(destination.frames, 16u);
  EXPECT_EQ(destination.stride, 1u);
}

TEST(CapturePath, AnInterleavedCaptureHandsEachDestinationItsOwnSampleAndTheFrameStride) {
  ScriptedDevice scripted;
  scripted.backend.hardwareInputChannels = 2;
  scripted.backend.maximumFramesPerSlice = 16;
  CAStreamBasicDescription& format = scripted.backend.streamFormat;
  format.formatFlags &= ~kFormatFlagIsNonInterleaved;
  // Two samples of 4 bytes share a frame once the non-interleaved flag is cleared, so both fields
  // have to change together.
  format.bytesPerFrame = 8;
  ZEKAURemoteIODevice& device = scripted.create(true);
  RecordingDestination left;
  RecordingDestination right;
  device.addDataDestination(&left);
  device.addDataDestination(&right);
  device.setIsRunning(true);
  StereoBuffers stereo(16);
  ASSERT_EQ(scripted.backend.unit()->renderBlock(16, &stereo.list), 0);
  const AudioBuffer& capture = device.mInputBuffer()->list()->buffers[0];
  ASSERT_EQ(capture.numberChannels, 2u);
  EXPECT_EQ(left.first, capture.data);
  // The right channel starts one sample, 4 bytes, into the frame and steps by 2: its frame k is
  // sample 2k + 1 of the buffer.
  EXPECT_EQ(right.first, static_cast<const std::byte*>(capture.data) + 4);
  EXPECT_EQ(right.stride, 2u);
  EXPECT_EQ(right.frames, 16u);
}

TEST(CapturePath, ABlockLargerThanAnnouncedGrowsTheCaptureBuffers) {
  ScriptedDevice scripted;
  scripted.backend.hardwareInputChannels = 2;
  scripted.backend.maximumFramesPerSlice = 8;
  ZEKAURemoteIODevice& device = scripted.create(true);
  device.setIsRunning(true);
  // Raised only after creation, when the device has already sized its buffers for 8 frames. A
  // block of 32 needs 32 * 4 = 128 bytes per channel where there was room for 32.
  scripted.backend.maximumFramesPerSlice = 32;
  StereoBuffers stereo(32);
  ASSERT_EQ(scripted.backend.unit()->renderBlock(32, &stereo.list), 0);
  EXPECT_EQ(device.ioBufferLength(), 32u);
  EXPECT_EQ(device.mInputBuffer()->list()->buffers[1].dataByteSize, 32u * 4);
}

}  // namespace
}  // namespace tonvale
