// What the units that only play (the sound card's, the PulseAudio server's and the
// offline one)
// answer to what they do not do, capture and a client's own format, and to
// every call once disposed of. The PortAudio and PulseAudio units answer these
// without the sound system, so no audio server is needed.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "audio/backend/OfflineBackend.h"
#include "audio/backend/PortAudioBackend.h"
#include "audio/backend/PulseBackend.h"

namespace tonvale {
namespace {

struct OpenedUnit {
  // Declared first, so destroyed last: a unit tells its backend it is gone.
  std::unique_ptr<AudioBackend> backend;
  std::unique_ptr<OutputUnit> unit;
};

OpenedUnit openUnit(const std::string& kind) {
  OpenedUnit opened;
  if (kind == "offline") {
    opened.backend = std::make_unique<OfflineBackend>(64);
  } else if (kind == "pulse") {
    opened.backend = std::make_unique<PulseBackend>(64);
  } else {
    opened.backend = std::make_unique<PortAudioBackend>(64);
  }
  EXPECT_EQ(opened.backend->openOutputUnit(opened.unit), kNoErr);
  return opened;
}

OSStatus noInput(void* /*refCon*/, AudioUnitRenderActionFlags* /*flags*/,
                 const AudioTimeStamp* /*timeStamp*/, uint32_t /*bus*/, uint32_t /*frames*/,
                 AudioBufferList* /*data*/) noexcept TONVALE_NONBLOCKING {
  return kNoErr;
}

struct Call {
  const char* what;
  std::function<OSStatus(OutputUnit&)> call;
  OSStatus expected;
};

constexpr AudioUnitScope kInput = AudioUnitScope::input;
constexpr AudioUnitScope kOutput = AudioUnitScope::output;
constexpr AudioUnitScope kGlobal = AudioUnitScope::global;
const AURenderCallbackStruct kCallback{noInput, nullptr};
const CAStreamBasicDescription kFormat = canonicalOutputFormat(48000.0);

OSStatus renderInput(OutputUnit& unit) {
  AudioUnitRenderActionFlags flags = 0;
  AudioTimeStamp timeStamp;
  int32_t samples[16] = {};
  AudioBuffer buffer{1, sizeof samples, samples};
  AudioBufferList list{1, &buffer};
  return unit.render(&flags, &timeStamp, 1, 16, &list);
}

// The calls whose answers do not depend on the sound system: only switching
// the capture side off and a render callback on the played stream are taken.
const std::vector<Call>& beforeDisposal() {
  static const std::vector<Call> calls{
      {"capture off", [](OutputUnit& u) { return u.setEnableIO(kInput, 1, 0); }, kNoErr},
      {"capture on", [](OutputUnit& u) { return u.setEnableIO(kInput, 1, 1); },
       kAudioUnitInvalidProperty},
      {"output element", [](OutputUnit& u) { return u.setEnableIO(kInput, 0, 0); },
       kAudioUnitInvalidProperty},
      {"output scope", [](OutputUnit& u) { return u.setEnableIO(kOutput, 1, 0); },
       kAudioUnitInvalidProperty},
      {"global scope", [](OutputUnit& u) { return u.setEnableIO(kGlobal, 1, 0); },
       kAudioUnitInvalidProperty},
      {"callback", [](OutputUnit& u) { return u.setRenderCallback(kInput, 0, kCallback); }, kNoErr},
      {"capture callback", [](OutputUnit& u) { return u.setRenderCallback(kInput, 1, kCallback); },
       kAudioUnitInvalidProperty},
      {"output callback", [](OutputUnit& u) { return u.setRenderCallback(kOutput, 0, kCallback); },
       kAudioUnitInvalidProperty},
      {"client format", [](OutputUnit& u) { return u.setStreamFormat(kInput, 0, kFormat); },
       kAudioUnitInvalidProperty},
      {"device format", [](OutputUnit& u) { return u.setStreamFormat(kOutput, 0, kFormat); },
       kAudioUnitInvalidProperty},
      {"render input", renderInput, kAudioUnitInvalidProperty},
  };
  return calls;
}

// Once disposed of, every call fails as disposed; render still has no input.
const std::vector<Call>& afterDisposal() {
  static const std::vector<Call> calls{
      {"capture off", [](OutputUnit& u) { return u.setEnableIO(kInput, 1, 0); },
       kAudioUnitDisposed},
      {"capture on", [](OutputUnit& u) { return u.setEnableIO(kInput, 1, 1); }, kAudioUnitDisposed},
      {"callback", [](OutputUnit& u) { return u.setRenderCallback(kInput, 0, kCallback); },
       kAudioUnitDisposed},
      {"output callback", [](OutputUnit& u) { return u.setRenderCallback(kOutput, 0, kCallback); },
       kAudioUnitDisposed},
      {"get format",
       [](OutputUnit& u) {
         CAStreamBasicDescription format;
         return u.getStreamFormat(kInput, 0, format);
       },
       kAudioUnitDisposed},
      {"client format", [](OutputUnit& u) { return u.setStreamFormat(kInput, 0, kFormat); },
       kAudioUnitDisposed},
      {"slice",
       [](OutputUnit& u) {
         uint32_t frames = 0;
         return u.getMaximumFramesPerSlice(frames);
       },
       kAudioUnitDisposed},
      {"initialize", [](OutputUnit& u) { return u.initialize(); }, kAudioUnitDisposed},
      {"start", [](OutputUnit& u) { return u.start(); }, kAudioUnitDisposed},
      {"stop", [](OutputUnit& u) { return u.stop(); }, kAudioUnitDisposed},
      {"dispose again", [](OutputUnit& u) { return u.dispose(); }, kAudioUnitDisposed},
      {"render input", renderInput, kAudioUnitInvalidProperty},
  };
  return calls;
}

class PlaybackUnitStatus : public testing::TestWithParam<const char*> {};

TEST_P(PlaybackUnitStatus, RefusesCaptureAndAClientFormat) {
  const OpenedUnit opened = openUnit(GetParam());
  for (const Call& call : beforeDisposal()) {
    EXPECT_EQ(call.call(*opened.unit), call.expected) << call.what;
  }
}

TEST_P(PlaybackUnitStatus, AnswersDisposedOnceDisposedOf) {
  const OpenedUnit opened = openUnit(GetParam());
  ASSERT_EQ(opened.unit->dispose(), kNoErr);
  for (const Call& call : afterDisposal()) {
    EXPECT_EQ(call.call(*opened.unit), call.expected) << call.what;
  }
}

INSTANTIATE_TEST_SUITE_P(Units, PlaybackUnitStatus,
                         testing::Values("offline", "portaudio", "pulse"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           return std::string(info.param);
                         });

}  // namespace
}  // namespace tonvale
