#pragma once

namespace tonvale {

// The steps of a frequency field's keys. An octave doubles or halves the
// frequency; a third of an octave goes to the next preferred frequency of the
// series the sound-level world marks its thirds with (ISO 266's: 20, 25, 31.5,
// 40, 50, 63, 80, 100, 125, ... in every decade). A frequency within 1.5 % of
// a preferred one counts as on it, so an exact third-octave centre (31.62 Hz)
// steps to its neighbours as 31.5 Hz does. Below 1 Hz (0 Hz among them) a step
// up goes to 1 Hz. The field's own limits are the field's to apply.
double octaveStep(double hertz, bool up);
double thirdOctaveStep(double hertz, bool up);

}  // namespace tonvale
