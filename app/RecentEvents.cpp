#include "app/RecentEvents.h"

namespace tonvale {

uint64_t RecentEvents::update(uint64_t total, Clock::time_point now) {
  // A total that went down belongs to a new counter (a new backend); it
  // starts from nothing.
  if (total < seen_) seen_ = episodeStart_ = 0;
  if (total > seen_) {
    if (!inEpisode_) episodeStart_ = seen_;
    inEpisode_ = true;
    lastGrowth_ = now;
  } else if (inEpisode_ && now - lastGrowth_ >= quiet_) {
    inEpisode_ = false;
  }
  seen_ = total;
  return inEpisode_ ? total - episodeStart_ : 0;
}

void RecentEvents::dismiss() {
  inEpisode_ = false;
}

}  // namespace tonvale
