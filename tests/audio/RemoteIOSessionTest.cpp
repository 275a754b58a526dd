/*
 * Checks how a device sets up the audio session and its output unit, and what it does when a step
 * fails, the route changes or an interruption comes. The scripted backend logs its calls as text
 * and answers as told, so the tests compare the log, the device's readings and the failure it
 * keeps. Answers and settings meant for creation must be in place before create(), which runs the
 * session steps and reads the store; clearCalls() then separates creation from the step being
 * tested. The last tests cover the wording of a failure and the text an exception keeps.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "audio/CAXException.h"
#include "tests/audio/ScriptedDevice.h"

namespace tonvale {
namespace {

using test::ScriptedDevice;

// Stands for a failure with no special handling, unlike kAudioSessionNotActiveError. The expected
// texts below spell it out as "/ -50", so they have to change with it.
constexpr OSStatus kSomeError = -50;

// The failure the device keeps, as its step and status; "none" for none.
std::string keptFailure(const ZEKAURemoteIODevice& device) {
  // The step's text is taken as it is: one that ends in a line feed keeps it before the slash.
  const std::optional<DeviceFailure>& failure = device.firstFailure();
  return failure ? failure->step + " / " + std::to_string(failure->status) : "none";
}

TEST(RemoteIOSession, CreationInRenderModeLeavesAnInitialisedUnitThatIsNotStarted) {
  ScriptedDevice scripted;
  ZEKAURemoteIODevice& device = scripted.create();
  // The whole log is compared, so a call added, dropped or moved fails the test. The unit is
  // opened and initialised once before the session steps, then disposed and made again when the
  // session's rate, inputs and route have been read.
  const std::vector<std::string> expected{
      "openOutputUnit",
      "unit1.setEnableIO input 1 0",
      "unit1.setRenderCallback input 0",
      "unit1.getStreamFormat input 0",
      "unit1.initialize",
      "session.initialize",
      "session.setActive 1",
      "session.setCategory live",
      "session.addPropertyListener roch",
      "session.setPreferredOutputDevice ''",
      "session.setPreferredHardwareSampleRate 48000.000000",
      "session.currentHardwareSampleRate",
      "session.currentHardwareInputNumberChannels",
      "session.audioRoute",
      "unit1.dispose",
      "openOutputUnit",
      "unit2.setEnableIO input 1 0",
      "unit2.setRenderCallback input 0",
      "unit2.getStreamFormat input 0",
      "unit2.initialize",
  };
  EXPECT_EQ(scripted.backend.calls(), expected);
  ScriptedOutputUnit* unit = scripted.backend.unit();
  ASSERT_NE(unit, nullptr);
  EXPECT_FALSE(unit->inputEnabled());
  EXPECT_EQ(unit->renderCallback().inputProc, &HandleRemoteIOOutput);
  // The callback gets the device back through this pointer, so it must be the address of this very
  // device.
  EXPECT_EQ(unit->renderCallback().inputProcRefCon, &device);
  EXPECT_TRUE(unit->initialized());
  // Initialised but not started: the start belongs to setIsRunning(true).
  EXPECT_FALSE(unit->started());
  EXPECT_FALSE(device.isRunning());
  EXPECT_FALSE(device.handleInput());
  EXPECT_EQ(device.deviceDataFormat(), canonicalOutputFormat(48000.0));
  EXPECT_EQ(device.unitLabel(), "FS");
}

TEST(RemoteIOSession, CreationInCaptureModeEnablesInputAndSizesTheCaptureBuffers) {
  ScriptedDevice scripted;
  scripted.backend.maximumFramesPerSlice = 512;
  ZEKAURemoteIODevice& device = scripted.create(true);
  // The category is set once, although the unit is made twice.
  EXPECT_EQ(scripted.backend.countOf("session.setCategory"), 1u);
  const std::vector<std::string>& calls = scripted.backend.calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "session.setCategory plar"), calls.end());
  ScriptedOutputUnit* unit = scripted.backend.unit();
  EXPECT_TRUE(unit->inputEnabled());
  // The capture callback is not nonblocking, so it is a pointer of another type.
  using AnyFunction = void (*)();
  // Both sides are cast to one neutral type just to compare addresses; nothing is called through
  // it.
  EXPECT_EQ(reinterpret_cast<AnyFunction>(unit->renderCallback().inputProc),
            reinterpret_cast<AnyFunction>(&HandleRemoteIOInput));
  EXPECT_NE(std::find(calls.begin(), calls.end(), "unit2.setStreamFormat output 1"), calls.end());
  ASSERT_NE(device.mInputBuffer(), nullptr);
  const AudioBufferList* capture = device.mInputBuffer()->list();
  ASSERT_EQ(capture->numberBuffers, 2u);
  for (uint32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(capture->buffers[i].numberChannels, 1u);
    // 512 frames of one 4-byte sample each make 2048 bytes per channel.
    EXPECT_EQ(capture->buffers[i].dataByteSize, 512u * 4);
  }
  EXPECT_EQ(device.ioBufferLength(), 512u);
}

// One failing call and what the device must read after it.
struct SessionFailure {
  // The scripted call that answers with an error; an empty text scripts no error at all.
  const char* call;
  double sampleRate;
  uint32_t inputChannels;
  const char* name;
  const char* step;  // the failure the device keeps; none for ""
};

// Runs the one test body below once per row, with a fresh device each time.
class SessionStepFailure : public testing::TestWithParam<SessionFailure> {};

// A failing step leaves the later values as they were: the rate reads 0 until
// the preferred rate is set, and the name keeps its trailing blank. The device
// keeps the step that failed, the first one though a later call fails too.
TEST_P(SessionStepFailure, LeavesTheLaterValuesAsTheyWereAndIsKept) {
  const SessionFailure failure = GetParam();
  ScriptedDevice scripted;
  // Differs from the default preferred rate of 48000, so the result shows which of the two the
  // device holds.
  scripted.backend.hardwareSampleRate = 44100.0;
  scripted.backend.hardwareInputChannels = 2;
  scripted.backend.route = "HeadsetInOut";
  // The answer must be scripted before create(), because the session steps run there.
  if (failure.call[0] != '\0') scripted.backend.answer(failure.call, kSomeError);
  ZEKAURemoteIODevice& device = scripted.create();
  EXPECT_EQ(device.sampleRate(), failure.sampleRate);
  EXPECT_EQ(device.numberOfInputChannels(), failure.inputChannels);
  EXPECT_EQ(*device.deviceName(), failure.name);
  // The unit is made again all the same.
  EXPECT_EQ(scripted.backend.unitsOpened(), 2);
  EXPECT_EQ(keptFailure(device),
            failure.step[0] == '\0' ? "none" : std::string(failure.step) + " / -50");
}

// The rows follow the order of the session calls, and the later the failure, the more values are
// already in. A failing preferred-rate call still leaves 48000; when the input count fails, the
// measured 44100 is in; when the route fails, the 2 inputs are in too. The name comes last, so
// only the row without a failure reads "Headset Mic".
INSTANTIATE_TEST_SUITE_P(
    EachStep, SessionStepFailure,
    testing::Values(SessionFailure{"session.initialize", 0.0, 0, "Audio Input ",
                                   "couldn't initialize audio session"},
                    SessionFailure{"session.setActive", 0.0, 0, "Audio Input ",
                                   "couldn't set audio session active\n"},
                    SessionFailure{"session.setCategory", 0.0, 0, "Audio Input ",
                                   "couldn't set audio category"},
                    SessionFailure{"session.addPropertyListener", 0.0, 0, "Audio Input ",
                                   "couldn't set property listener"},
                    SessionFailure{"session.setPreferredOutputDevice", 0.0, 0, "Audio Input ",
                                   "couldn't set the output device"},
                    SessionFailure{"session.setPreferredHardwareSampleRate", 48000.0, 0,
                                   "Audio Input ", "couldn't set preferred hw sample rate"},
                    SessionFailure{"session.currentHardwareSampleRate", 48000.0, 0, "Audio Input ",
                                   "couldn't get hw sample rate"},
                    SessionFailure{"session.currentHardwareInputNumberChannels", 44100.0, 0,
                                   "Audio Input ", "couldn't get hw number of input channels"},
                    SessionFailure{"session.audioRoute", 44100.0, 2, "Audio Input ",
                                   "couldn't get audio route"},
                    SessionFailure{"", 44100.0, 2, "Headset Mic", ""}));

TEST(RemoteIOSession, TheRouteNamesTheDevice) {
  // An unknown route and a missing one differ by just the trailing blank: "Audio Input" was set
  // from a route, "Audio Input " is the starting name.
  const std::vector<std::pair<std::optional<std::string>, std::string>> routes{
      {"HeadsetInOut", "Headset Mic"},
      {"ReceiverAndMicrophone", "Built-in Mic"},
      {"HeadphonesAndMicrophone", "Built-in Mic"},
      {"headsetinout", "Audio Input"},  // the comparison is case-sensitive
      {"pulse", "Audio Input"},
      {std::nullopt, "Audio Input "},  // no route: the name is left as it was
  };
  for (const auto& [route, name] : routes) {
    // A new device for each route, since the name is worked out during creation.
    ScriptedDevice scripted;
    scripted.backend.route = route;
    EXPECT_EQ(*scripted.create().deviceName(), name) << route.value_or("(none)");
  }
}

TEST(RemoteIOSession, TheOutputDeviceAndPreferredRateComeFromTheSettings) {
  ScriptedDevice scripted;
  // Settings are written first, because creation passes them on to the session.
  scripted.settings->setValue(std::string("USB Audio"), kAudioOutputDeviceKey);
  scripted.settings->setValue(96000.0, kPreferredSampleRateKey);
  scripted.backend.hardwareSampleRate = 96000.0;
  ZEKAURemoteIODevice& device = scripted.create();
  const std::vector<std::string>& calls = scripted.backend.calls();
  EXPECT_NE(std::find(calls.begin(), calls.end(), "session.setPreferredOutputDevice 'USB Audio'"),
            calls.end());
  // The log writes the rate with six decimals, and the text has to match to the last zero.
  EXPECT_NE(
      std::find(calls.begin(), calls.end(), "session.setPreferredHardwareSampleRate 96000.000000"),
      calls.end());
  EXPECT_EQ(device.sampleRate(), 96000.0);
}

TEST(RemoteIOSession, AFreshStoreGivesTheDefaultsAndWritesAreStored) {
  ScriptedDevice scripted;
  scripted.backend.hardwareInputChannels = 4;
  ZEKAURemoteIODevice& device = scripted.create();
  EXPECT_EQ(device.availableChannels(), (std::vector<uint32_t>{0}));
  EXPECT_FALSE(device.playThrough());
  EXPECT_EQ(device.spectralLinesSelection(), 10);
  EXPECT_EQ(scripted.settings->stringForKey(kAudioOutputDeviceKey), "");
  // The defaults can be read from the store itself, not just through the device.
  EXPECT_EQ(scripted.settings->doubleForKey(kPreferredSampleRateKey), 48000.0);

  // Channels count from 0, so 3 is the last of the four inputs; it joins the default 0 to give {0,
  // 3}.
  device.setChannelAvailable(true, 3);
  device.setSpectralLinesSelection(7);
  // The setters write straight through: the store has the new values without a separate save.
  EXPECT_EQ(scripted.settings->integerListForKey(kAvailableChannelsKey),
            (std::vector<int32_t>{0, 3}));
  EXPECT_EQ(scripted.settings->integerForKey(kFFTSpectralLinesSelectionKey), 7);
}

TEST(RemoteIOSession, StoredSettingsAreReadAtCreationAsTheyStand) {
  ScriptedDevice scripted;
  // Put in falling order so that any sorting on the way in would show.
  scripted.settings->setValue(std::vector<int32_t>{3, 1}, kAvailableChannelsKey);
  scripted.settings->setValue(std::string("YES"), kAudioPlayThroughKey);
  // 12 differs from the default 10, as "YES" differs from play-through being off, so a default
  // cannot pass for a stored value.
  scripted.settings->setValue(int32_t{12}, kFFTSpectralLinesSelectionKey);
  ZEKAURemoteIODevice& device = scripted.create();
  EXPECT_EQ(device.availableChannels(), (std::vector<uint32_t>{3, 1}));  // not re-sorted
  EXPECT_TRUE(device.playThrough());
  EXPECT_EQ(device.spectralLinesSelection(), 12);
}

TEST(RemoteIOSession, AStartThatFindsTheSessionInactiveActivatesItAndStartsAgain) {
  ScriptedDevice scripted;
  ZEKAURemoteIODevice& device = scripted.create();
  scripted.backend.clearCalls();
  // Used up by the first start, so the start after the reactivation succeeds.
  scripted.backend.answerOnce("unit.start", kAudioSessionNotActiveError);
  device.setIsRunning(true);
  // Exactly one reactivation lies between the two starts, and both go to the same unit: it is not
  // made again.
  EXPECT_EQ(scripted.backend.calls(),
            (std::vector<std::string>{"unit2.start", "session.setActive 1", "unit2.start"}));
  EXPECT_TRUE(device.isRunning());
  EXPECT_TRUE(device.aurioRunning());
}

TEST(RemoteIOSession, AStartAnsweredWithAnotherErrorLeavesTheDeviceStopped) {
  ScriptedDevice scripted;
  ZEKAURemoteIODevice& device = scripted.create();
  scripted.backend.clearCalls();
  scripted.backend.answerOnce("unit.start", kSomeError);
  device.setIsRunning(true);
  // No reactivation and no second start: only the session-not-active error earns a retry.
  EXPECT_EQ(scripted.backend.calls(), (std::vector<std::string>{"unit2.start"}));
  EXPECT_FALSE(device.isRunning());
  EXPECT_EQ(keptFailure(device), "couldn't start the AU / -50");
  // A start that works: what failed before no longer says why.
  device.setIsRunning(true);
  EXPECT_TRUE(device.isRunning());
  // A start that succeeds also clears the kept failure.
  EXPECT_EQ(keptFailure(device), "none");
}

TEST(RemoteIOSession, AFailedRetryLeavesTheDeviceStopped) {
  ScriptedDevice scripted;
  ZEKAURemoteIODevice& device = scripted.create();
  scripted.backend.answerOnce("unit.start", kAudioSessionNotActiveError);
  // One-time answers are used in order: the first start reports the inactive session, and the
  // retry gets this error.
  scripted.backend.answerOnce("unit.start", kSomeError);
  device.setIsRunning(true);
  EXPECT_FALSE(device.isRunning());
  // The kept status is the retry's, not that of the inactive session that led to it.
  EXPECT_EQ(keptFailure(device), "couldn't start the AU / -50");
}

TEST(RemoteIOSession, ARouteChangeWhileRunningEndsRunningWithTheControllerToldOnce) {
  ScriptedDevice scripted;
  ZEKAURemoteIODevice& device = scripted.create();
  device.setIsRunning(true);
  device.setPlayThrough(true);
  // The new readings are scripted before the change is delivered, since the device asks for them
  // while handling it.
  scripted.backend.hardwareSampleRate = 96000.0;
  scripted.backend.hardwareInputChannels = 1;
  scripted.backend.route = "HeadphonesAndMicrophone";
  scripted.backend.deliverRouteChange();
  EXPECT_EQ(scripted.controller.propertiesChanges, 1);
  EXPECT_TRUE(device.isRunning());
  // Two units from creation and a third for the change.
  EXPECT_EQ(scripted.backend.unitsOpened(), 3);
  // The new unit is started as part of the change because the device was running before it.
  EXPECT_TRUE(scripted.backend.unit()->started());
  EXPECT_EQ(device.sampleRate(), 96000.0);
  EXPECT_EQ(device.numberOfInputChannels(), 1u);
  EXPECT_EQ(*device.deviceName(), "Built-in Mic");
  EXPECT_TRUE(device.playThrough()) << "play-through is restored after the change";
}

TEST(RemoteIOSession, ARouteChangeWhoseReadingsFailStillTellsTheControllerAndRestarts) {
  ScriptedDevice scripted;
  ZEKAURemoteIODevice& device = scripted.create();
  device.setIsRunning(true);
  // Creation has already made its own route call, so this error hits the one made while the change
  // is handled.
  scripted.backend.answerOnce("session.audioRoute", kSomeError);
  scripted.backend.hardwareSampleRate = 96000.0;
  scripted.backend.deliverRouteChange();
  EXPECT_EQ(scripted.controller.propertiesChanges, 1);
  // The failed reading cuts short the update of the values, not the restart.
  EXPECT_TRUE(device.isRunning());
  EXPECT_EQ(device.sampleRate(), 48000.0);  // the readings after the route were skipped
}

TEST(RemoteIOSession, OnlyRouteChangesAreFollowed) {
  ScriptedDevice scripted;
  scripted.create();
  scripted.backend.clearCalls();
  // The device listens for 'roch'; another property has to be dropped before any call is made,
  // which the empty log shows.
  scripted.backend.deliverProperty(fourCharCode("chsr"));
  EXPECT_TRUE(scripted.backend.calls().empty());
  EXPECT_EQ(scripted.controller.propertiesChanges, 0);
}

TEST(RemoteIOSession, ARouteChangeDuringAnInterruptionChangesNothing) {
  ScriptedDevice scripted;
  ZEKAURemoteIODevice& device = scripted.create();
  device.setIsRunning(true);
  // The beginning of an interruption both marks the session as interrupted and ends running.
  scripted.backend.deliverInterruption(kAudioSessionBeginInterruption);
  EXPECT_TRUE(device.isAudioSessionInterrupted());
  EXPECT_FALSE(device.isRunning());
  scripted.backend.clearCalls();
  scripted.backend.deliverRouteChange();
  // While interrupted the device takes no readings and makes no unit, and the controller hears
  // nothing.
  EXPECT_TRUE(scripted.backend.calls().empty());
  EXPECT_EQ(scripted.controller.propertiesChanges, 0);
}

TEST(RemoteIOSession, TheEndOfAnInterruptionReactivatesTheSessionButDoesNotStartTheUnit) {
  ScriptedDevice scripted;
  ZEKAURemoteIODevice& device = scripted.create();
  device.setIsRunning(true);
  scripted.backend.deliverInterruption(kAudioSessionBeginInterruption);
  scripted.backend.clearCalls();
  scripted.backend.answerOnce("session.setActive", kSomeError);  // ignored
  scripted.backend.deliverInterruption(kAudioSessionEndInterruption);
  // The one call is the activation. No unit start follows, so the device stays stopped until
  // someone starts it again.
  EXPECT_EQ(scripted.backend.calls(), (std::vector<std::string>{"session.setActive 1"}));
  EXPECT_FALSE(device.isAudioSessionInterrupted());
  EXPECT_FALSE(device.isRunning());
  // The end of an interruption is told as a change of parameters; route changes are counted as
  // changes of properties.
  EXPECT_EQ(scripted.controller.parametersChanges, 1);
  scripted.backend.deliverInterruption(7);  // neither begin nor end
  EXPECT_EQ(scripted.controller.parametersChanges, 1);
}

TEST(RemoteIOSession, PauseClearsTheFlagsWithoutStoppingTheUnitAndTeardownDisposesIt) {
  ScriptedDevice scripted;
  ZEKAURemoteIODevice& device = scripted.create();
  device.setIsRunning(true);
  // Clears the running state only; the unit goes on calling the render callback.
  device.setIsRunning(false);
  EXPECT_FALSE(device.isRunning());
  EXPECT_TRUE(scripted.backend.unit()->started());  // render mode keeps rendering
  // Needs no new start, because the unit never stopped.
  device.resume();
  EXPECT_TRUE(device.isRunning());
  // Unlike setIsRunning(false), this stops the unit itself.
  device.stopUnit();
  EXPECT_FALSE(device.isRunning());
  EXPECT_FALSE(scripted.backend.unit()->started());
  scripted.backend.clearCalls();
  // Destroys the device, so the `device` reference must not be used from here on; the log is the
  // backend's and outlives it.
  scripted.device.reset();
  EXPECT_EQ(scripted.backend.calls(), (std::vector<std::string>{"unit2.dispose"}));
}

TEST(RemoteIOSession, AFailedUnitStepLeavesTheUnitUninitialisedSoItCannotStart) {
  ScriptedDevice scripted;
  scripted.backend.answer("unit.setRenderCallback", kSomeError);
  ZEKAURemoteIODevice& device = scripted.create();
  // Holds for both units that creation opens: the failed step ends each setup before it is
  // initialised.
  EXPECT_EQ(scripted.backend.countOf("unit.initialize"), 0u);
  device.setIsRunning(true);
  // The start is still tried once, and the uninitialised unit turns it down.
  EXPECT_EQ(scripted.backend.countOf("unit.start"), 1u);
  EXPECT_FALSE(device.isRunning());
  // The step that failed first, not the start that followed from it.
  EXPECT_EQ(keptFailure(device), "Couldn't set remote i/o render callback / -50");
}

TEST(RemoteIOSession, NoUnitAtAllIsSurvived) {
  ScriptedDevice scripted;
  // Every opening fails, the two during creation as well as the one for the route change, so the
  // device never has a unit.
  scripted.backend.answer("openOutputUnit", kSomeError);
  ZEKAURemoteIODevice& device = scripted.create();
  device.setIsRunning(true);
  EXPECT_FALSE(device.isRunning());
  scripted.backend.deliverRouteChange();
  // The controller is told of the change even though there is no unit to make again or to start.
  EXPECT_EQ(scripted.controller.propertiesChanges, 1);
}

TEST(OutputProblem, NamesTheStepThenWhatTheBackendOrTheStatusSays) {
  const DeviceFailure device{"couldn't set the output device", kAudioSessionNoOutputDevice};
  EXPECT_EQ(outputProblem(device, "no output named Foo"),
            "couldn't set the output device: no output named Foo");
  // A status that reads as four characters is shown as those characters in quotes, another one as
  // a plain number.
  EXPECT_EQ(outputProblem(device, ""), "couldn't set the output device: status '!dev'");
  // PortAudio's numbers are not codes; the line feed of one step's text goes.
  EXPECT_EQ(outputProblem(DeviceFailure{"couldn't set audio session active\n", -9996}, ""),
            "couldn't set audio session active: status -9996");
  // With no failure kept there is no step to name, so the backend's text stands alone.
  EXPECT_EQ(outputProblem(std::nullopt, "the server went away"), "the server went away");
}

TEST(CAXException, KeepsTheFirst255CharactersOfTheOperation) {
  // Longer than the limit: of the 300 characters the last 45 are cut off.
  const std::string longText(300, 'x');
  const CAXException cut(longText.c_str(), kSomeError);
  EXPECT_EQ(std::string(cut.operation()), longText.substr(0, 255));
  EXPECT_EQ(cut.error(), kSomeError);
  // A null operation reads as an empty text. The temporary exception lives until the comparison is
  // done, so the pointer into it is still valid there.
  EXPECT_STREQ(CAXException(nullptr, 1).operation(), "");
}

}  // namespace
}  // namespace tonvale
