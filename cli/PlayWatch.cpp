/*
 * Decides what play's main loop does next, from what it sees of the output at one moment. step()
 * looks in turn at a pause, a changed output, a lost output, a stop request and the end of the
 * signals; the first that ends playback settles the decision, and otherwise it works out when to
 * look again. What must last between steps is kept in the members: whether the output is paused or
 * lost, since when, and whether it was ever interrupted. It does no waiting or printing itself,
 * but returns both as a PlayDecision.
 */
#include "cli/PlayWatch.h"

#include <algorithm>

#include "base/FormattedText.h"

namespace tonvale::cli {
namespace {

// Where the two channels play, unless on the output's first two.
std::string describeRouting(const OutputInUse& output) {
  const ChannelRouting& routing = output.routing;
  if (routing.isDefault()) return "";
  // An output with one channel cannot play channel 2, so this case gets a plainer wording than
  // "channel 2 not played".
  if (output.channels == 1 && routing.channel2 == ChannelRouting::kNoChannel &&
      routing.channel1 == 1) {
    return ", channel 1 only (the output has one channel)";
  }
  const auto place = [](int channel) {
    return channel == ChannelRouting::kNoChannel ? std::string("not played")
                                                 : "on output channel " + std::to_string(channel);
  };
  return ", channel 1 " + place(routing.channel1) + ", channel 2 " + place(routing.channel2);
}

}  // namespace

std::string describeOutput(const OutputInUse& output) {
  return formattedText("%s (%s) at %.0f Hz, %u frames per buffer, latency %.0f ms%s",
                       output.name.c_str(), output.hostApi.c_str(), output.sampleRate,
                       output.framesPerBuffer, output.latencySeconds * 1000.0,
                       describeRouting(output).c_str());
}

// A play of unlimited length passes negative seconds and so gets the shortest wait, but step()
// uses longestWait_ only for timed plays.
PlayWatch::PlayWatch(int64_t frames, double rate, double seconds)
    : frames_(frames), rate_(rate), longestWait_(std::max(seconds, kShortestWaitSeconds)) {}

PlayWatch::Clock::time_point PlayWatch::afterLongestWait(Clock::time_point from) const {
  return from +
         std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(longestWait_));
}

// Ends playback without the stopping that End::afterStopping asks for. The line goes into said,
// not saidAtEnd.
void PlayWatch::endWith(PlayDecision& decision, int status, std::string line) {
  decision.said.push_back(std::move(line));
  decision.end = PlayDecision::End::now;
  decision.status = status;
}

// Speaks only when the state turns, so a long pause gives one message at its start and one at its
// end. interrupted_ stays set after the pause, for the verdict when the signals finish.
void PlayWatch::notePause(Clock::time_point now, bool paused, PlayDecision& decision) {
  if (paused == paused_) return;
  paused_ = paused;
  if (paused) {
    pausedAt_ = now;
    interrupted_ = true;
    decision.said.emplace_back(
        "tonvale: the audio output stopped taking samples (a suspended or busy sound server); "
        "waiting for it");
  } else {
    decision.said.push_back(formattedText(
        "tonvale: the audio output took samples again after %.1f s", secondsSince(pausedAt_, now)));
  }
}

// Returns false when the change ended playback, and then the decision is already complete.
bool PlayWatch::noteChange(Clock::time_point now, const PlaySighting& seen,
                           PlayDecision& decision) {
  interrupted_ = true;  // the stream was made again
  if (seen.running && seen.output) {
    // The rate must match exactly, because the signals were set up for rate_: a move from 48000 Hz
    // to 44100 Hz ends playback with status 1.
    if (seen.output->sampleRate != rate_) {
      endWith(
          decision, 1,
          formattedText("tonvale: the audio output changed to %s, but the signals were set up for "
                        "%.0f Hz; playback ended",
                        describeOutput(*seen.output).c_str(), rate_));
      return false;
    }
    if (lost_) {
      decision.said.push_back(formattedText(
          "tonvale: the audio output is back after %.1f s; playing on %s",
          secondsSince(retries_.lostAt(), now), describeOutput(*seen.output).c_str()));
      lost_ = false;
    } else {
      decision.said.push_back(formattedText("tonvale: the audio output changed; now playing on %s",
                                            describeOutput(*seen.output).c_str()));
    }
  } else if (seen.abandoned) {
    // Nothing can come back: PortAudio is stuck with the dead server's stream.
    endWith(decision, 1,
            formattedText("tonvale: the audio output was lost (%s); playback ended",
                          seen.problem.c_str()));
    // Another failed change while the output is already lost says nothing and leaves lostAt()
    // alone, so the longest wait runs from the first loss.
    return false;
  } else if (!lost_) {
    decision.said.push_back(
        formattedText("tonvale: the audio output was lost (%s); waiting for it to come back",
                      seen.problem.c_str()));
    lost_ = true;
    retries_.lost(now);
  }
  return true;
}

PlayDecision PlayWatch::step(Clock::time_point now, const PlaySighting& seen) {
  PlayDecision decision;
  notePause(now, seen.paused, decision);
  // A pause is measured from its start, and only a timed play gives up on it; one without an end
  // goes on waiting.
  if (paused_ && timed() && secondsSince(pausedAt_, now) > longestWait_) {
    endWith(decision, 1,
            formattedText("tonvale: the audio output took no samples for %g s; playback ended",
                          longestWait_));
    return decision;
  }
  if (seen.outputChanged && !noteChange(now, seen, decision)) return decision;
  // lost_ is cleared only by a change that shows a running output, so until then each step asks
  // retries_ whether a new look is due.
  if (lost_) {
    if (timed() && secondsSince(retries_.lostAt(), now) > longestWait_) {
      endWith(
          decision, 1,
          formattedText("tonvale: the audio output did not come back within %g s; playback ended",
                        longestWait_));
      return decision;
    }
    decision.lookForOutput = retries_.due(now);
  }
  if (seen.stopRequested) {
    decision.end = PlayDecision::End::afterStopping;
    decision.saidAtEnd.push_back("tonvale: playback stopped by " + seen.stopSignal);
    decision.status = seen.stopStatus;
    return decision;
  }
  // An end seen during a pause is held back, since the output is not taking samples. It counts
  // once the pause is over.
  if (seen.finished && !paused_) {
    decision.end = PlayDecision::End::afterStopping;
    if (interrupted_) {
      decision.saidAtEnd.emplace_back(
          "tonvale: the audio output was interrupted during playback, so some of what it held "
          "may not have been heard");
      // The signals ran to their end, but the exit status still reports that the listener may have
      // missed some.
      decision.status = 1;
    }
    return decision;
  }

  // Starts from the regular look for a pause, the latest moment to wake; each condition below can
  // only bring it forward.
  Clock::time_point wake = now + kPauseLookInterval;
  const auto byThen = [&wake](Clock::time_point at) { wake = std::min(wake, at); };
  if (lost_) {
    byThen(retries_.nextLook());
    if (timed()) byThen(afterLongestWait(retries_.lostAt()));
  }
  if (paused_ && timed()) byThen(afterLongestWait(pausedAt_));
  if (timed() && !seen.finished) {
    // With 96000 frames to play and 48000 played at 48000 Hz, this is 1 s. It can reach 0 or less
    // before the end is reported.
    const double left = static_cast<double>(frames_ - seen.framesPlayed) / rate_;
    // At least a millisecond on: the render thread says it has finished a
    // moment after the backend counts the frames as played.
    byThen(now + std::chrono::duration_cast<Clock::duration>(
                     std::chrono::duration<double>(std::max(left, 0.001))));
  }
  decision.wakeBy = wake;
  return decision;
}

}  // namespace tonvale::cli
