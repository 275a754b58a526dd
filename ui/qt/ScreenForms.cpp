/*
 * Builds the generator and information pages from their Designer layouts and wraps the widgets in
 * the adapters the app connects to. Construction runs in a fixed order: the base class makes the
 * bare page, ui_ fills it with widgets, and the adapters declared after ui_ take their widgets
 * from it. alignCaptionColumns works from outside on finished pages, reading their grid layouts to
 * give the first columns a common width.
 */
#include "ui/qt/ScreenForms.h"

#include <QGridLayout>
#include <QLayout>
#include <algorithm>

#include "ui/qt/QtPickerView.h"

#include "ui_InfoScreen.h"
#include "ui_NoiseScreen.h"
#include "ui_PeriodicScreen.h"
#include "ui_SweepScreen.h"

namespace tonvale {

namespace {

// Lays the form out on the page first, so the adapters find its widgets.
template <typename Form>
std::unique_ptr<Form> setUp(QWidget* page) {
  // setupUi makes the widgets children of the page, so the page owns them; the form object holds
  // only pointers, and deleting it leaves the widgets alone.
  auto form = std::make_unique<Form>();
  form->setupUi(page);
  return form;
}

// A template because the generated form classes share no base: a layout serves as long as it names
// these six widgets alike, and one that lacks a name fails to compile.
template <typename Form>
LevelPanControls levelPanOf(const Form& ui) {
  return LevelPanControls{QtLabel(ui.levelLabel),       QtTextField(ui.levelTextField),
                          QtSlider(ui.levelSlider),     QtLabel(ui.panLabel),
                          QtTextField(ui.panTextField), QtSlider(ui.panSlider)};
}

}  // namespace

// Members are initialised in the order the header declares them, whatever the order here. ui_ must
// therefore stay declared ahead of every adapter that reads it.
QtPeriodicScreenForm::QtPeriodicScreenForm()
    : ui_(setUp<Ui::PeriodicScreen>(page())),
      view(page()),
      tabBarItem(page()),
      levelPan(levelPanOf(*ui_)),
      signalSwitchLabel(ui_->signalSwitchLabel),
      signalSwitch(ui_->signalSwitch),
      signalABSegControl(ui_->signalABSegControl),
      waveformTypeSegControl(ui_->waveformTypeSegControl),
      dutyCycleLabel(ui_->dutyCycleLabel),
      dutyCycleTextField(ui_->dutyCycleTextField),
      relativePhaseLabel(ui_->relativePhaseLabel),
      relativePhaseTextField(ui_->relativePhaseTextField),
      frequencyLabel(ui_->frequencyLabel),
      frequencyTextField(ui_->frequencyTextField),
      frequencySlider(ui_->frequencySlider) {}

// Defaulted here rather than in the header, where Ui::PeriodicScreen is only declared: unique_ptr
// needs the complete type to delete it. The adapters go first, then ui_, and the base class
// deletes the page last, if it still exists.
QtPeriodicScreenForm::~QtPeriodicScreenForm() = default;

QtNoiseScreenForm::QtNoiseScreenForm()
    : ui_(setUp<Ui::NoiseScreen>(page())),
      view(page()),
      tabBarItem(page()),
      levelPan(levelPanOf(*ui_)),
      signalSwitchLabel(ui_->signalSwitchLabel),
      signalSwitch(ui_->signalSwitch),
      noiseTypeSegControl(ui_->noiseTypeSegControl),
      signalFilterLabel(ui_->signalFilterLabel),
      filterTypeSegControl(ui_->filterTypeSegControl),
      sequenceLengthLabel(ui_->sequenceLengthLabel) {
  view.setSubviewLayout(ui_->sequenceLengthPickerSlot->layout());
  // The picker comes the first time the tab shows; its room is there from the
  // start, so the window's smallest size already holds it.
  ui_->sequenceLengthPickerSlot->setMinimumHeight(QtPickerView::fittingHeight());
  // With a fixed vertical policy the slot takes no spare height when the window grows, so that
  // goes to other rows.
  ui_->sequenceLengthPickerSlot->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QtNoiseScreenForm::~QtNoiseScreenForm() = default;

QtSweepScreenForm::QtSweepScreenForm()
    : ui_(setUp<Ui::SweepScreen>(page())),
      view(page()),
      tabBarItem(page()),
      levelPan(levelPanOf(*ui_)),
      signalSwitchLabel(ui_->signalSwitchLabel),
      signalSwitch(ui_->signalSwitch),
      repeatSwitchLabel(ui_->repeatSwitchLabel),
      repeatSwitch(ui_->repeatSwitch),
      sweepDurationTypeSegControl(ui_->sweepDurationTypeSegControl),
      sweepTypeSegControl(ui_->sweepTypeSegControl),
      sweepDirectionSegControl(ui_->sweepDirectionSegControl),
      durationLabel(ui_->durationLabel),
      sweepDurationTextField(ui_->sweepDurationTextField),
      lowFreqLabel(ui_->lowFreqLabel),
      lowFreqTextField(ui_->lowFreqTextField),
      highFreqLabel(ui_->highFreqLabel),
      highFreqTextField(ui_->highFreqTextField),
      taperTextField(ui_->taperTextField),
      gapTextField(ui_->gapTextField),
      zeroPhaseSwitch(ui_->zeroPhaseSwitch) {}

QtSweepScreenForm::~QtSweepScreenForm() = default;

// helpNavigationItem is built from navigation, so navigation must stay declared before it.
QtInfoScreenForm::QtInfoScreenForm(const ManualLocation& manual, ExternalBrowser& externalBrowser)
    : ui_(setUp<Ui::InfoScreen>(page())),
      navigation(ui_->navigationStack,
                 QtNavigationController::Bar{ui_->backButton, ui_->navigationTitle,
                                             ui_->navigationRightSlot}),
      infoOptionsTableView(ui_->infoOptionsTableView),
      helpView(ui_->helpPage),
      helpWebView(ui_->helpWebView, manual, externalBrowser),
      helpNavigationItem(navigation, ui_->helpPage) {
  navigation.setTitle(ui_->infoPage, QStringLiteral("Information"));
  navigation.setTitle(ui_->helpPage, QStringLiteral("Help"));
}

QtInfoScreenForm::~QtInfoScreenForm() = default;

// The button belongs to the page: callers must not delete it, nor use it once the page is gone.
QAbstractButton* QtInfoScreenForm::doneButton() const {
  return ui_->doneButton;
}

// Works in two passes, since no column can be set until every page has been measured. Widest
// captions of 80, 120 and 95 pixels on three pages give each first column a minimum of 120. The
// width is measured afresh on each call, so a later call can also narrow the columns.
void alignCaptionColumns(const std::vector<QWidget*>& pages) {
  std::vector<QGridLayout*> grids;
  int widest = 0;
  for (QWidget* page : pages) {
    // A null page, a page without a layout and one laid out other than as a grid all end up null
    // here and are skipped.
    auto* grid = page != nullptr ? qobject_cast<QGridLayout*>(page->layout()) : nullptr;
    if (grid == nullptr) continue;
    grids.push_back(grid);
    for (int i = 0; i < grid->count(); ++i) {
      int row = 0;
      int column = 0;
      int rows = 0;
      int columns = 0;
      grid->getItemPosition(i, &row, &column, &rows, &columns);
      QWidget* caption = grid->itemAt(i)->widget();
      // An item spanning several columns says nothing about the width of the first alone, and
      // spacers and nested layouts have no widget to measure.
      if (column == 0 && columns == 1 && caption != nullptr) {
        // The size hint, unlike the current width, is meaningful before the page has been laid out
        // or shown.
        widest = std::max(widest, caption->sizeHint().width());
      }
    }
  }
  for (QGridLayout* grid : grids) grid->setColumnMinimumWidth(0, widest);
}

}  // namespace tonvale
