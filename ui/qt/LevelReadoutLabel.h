#pragma once

class QLabel;
class QWidget;

namespace tonvale {

// Puts a small label for a level's dBFS readout right under the level slider
// of a screen's page (the widget named "levelSlider"), in the slider's own
// place in the layout; returns it, or null when the page has no such slider.
// The page owns the label. main thread
QLabel* addLevelReadoutLabel(QWidget* page);

}  // namespace tonvale
