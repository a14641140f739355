// The zoom bar over a 2000 x 1000 image in a 690 x 520 view (fit 0.345): the steps of
// factors of sqrt(2) and of whole steps from several scales, the steps that do not apply,
// the buttons' states and the label after each, and the bar without a fit button.
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/param_names.h"
#include "ui/zv_image.h"
#include "ui/zv_zoom_bar.h"
#include "view_test_app.h"

namespace {

// A solid image, a view on it and a zoom bar on the view are built together, starting at the fit
// scale. The parameterised test sets a starting scale, takes one step through the bar, refreshes
// the controls and then compares the returned flag, the scale, the buttons and the label with the
// case's row. A last test repeats some steps on a bar built without its fit button.
struct BarWindow {
  explicit BarWindow(const ZvZoomBar::Steps& steps)
      : image(solidImage(2000, 1000, Qt::darkGreen)), view(&image), bar(&view, ZvZoomBar::Look{}, steps, nullptr) {
    // The width decides the fit: 690 / 2000 is 0.345, while 520 / 1000 would allow 0.52. The 34.5%
    // labels and the fit cases below depend on this size.
    view.resize(690, 520);
    view.show();
    view.setScale(0);
  }
  // Declaration order matters: the view is built with a pointer to the image and the bar with a
  // pointer to the view, and destruction runs in reverse.
  QImage image;
  ZvImage view;
  ZvZoomBar bar;
};

enum class Step { In, Out, Hundred, Fit };

struct StepCase {
  const char* name;
  bool wholeSteps;
  double start;  // 0: the fit
  Step step;
  bool applies;
  double scale;  // after the step; 0: the fit
  bool out, in, hundred;
  const char* label;
};
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class ZoomBarSteps : public ::testing::TestWithParam<StepCase> {};

TEST_P(ZoomBarSteps, TakeTheStepAndShowWhatIsLeft) {
  const StepCase& c = GetParam();
  ZvZoomBar::Steps steps;
  steps.wholeSteps = c.wholeSteps;
  BarWindow w(steps);
  w.view.setScale(c.start);
  bool applied = false;
  switch (c.step) {
    case Step::In: applied = w.bar.zoomIn(); break;
    case Step::Out: applied = w.bar.zoomOut(); break;
    case Step::Hundred: applied = w.bar.zoom100(); break;
    case Step::Fit: applied = w.bar.zoomFit(); break;
  }
  w.bar.updateControls();
  const double fit = w.view.fitScale();
  EXPECT_EQ(applied, c.applies);
  EXPECT_NEAR(w.view.scale(), c.scale == 0 ? fit : c.scale, 1e-6);
  EXPECT_EQ(w.bar.zoomOutButton()->isEnabled(), c.out);
  // The expected state is derived from the scale, not listed per case: fitting is on offer only
  // above the fit, with a margin of 1e-5 for rounding.
  EXPECT_EQ(w.bar.zoomFitButton()->isEnabled(), w.view.scale() > fit + 1e-5);
  EXPECT_EQ(w.bar.zoomInButton()->isEnabled(), c.in);
  EXPECT_EQ(w.bar.zoom100Button()->isEnabled(), c.hundred);
  EXPECT_EQ(w.bar.zoomLabel()->text(), QLatin1String(c.label));
}

// Factor steps stop at marks they would pass: 0.8 times sqrt(2) is about 1.13, so it lands on 1.0,
// and 0.4 / sqrt(2) is about 0.283, below the fit, so it ends at 0.345. Whole steps go from 0.5 up
// to 1.0 and do not go below 1.0 from there, yet from 0.8 a step out goes to the fit.
INSTANTIATE_TEST_SUITE_P(
    Cases, ZoomBarSteps,
    ::testing::Values(StepCase{"inLandsOnHundred", false, 0.8, Step::In, true, 1.0, true, true, false, "100.0%"},
                      StepCase{"inFromHundred", false, 1.0, Step::In, true, 1.41421356, true, true, true, "141.4%"},
                      StepCase{"inAtFourDoesNotApply", false, 4.0, Step::In, false, 4.0, true, false, true, "400.0%"},
                      StepCase{"outAtFitDoesNotApply", false, 0, Step::Out, false, 0, false, true, true, " 34.5%"},
                      StepCase{"outToFit", false, 0.4, Step::Out, true, 0, false, true, true, " 34.5%"},
                      StepCase{"hundredFromTwo", false, 2.0, Step::Hundred, true, 1.0, true, true, false, "100.0%"},
                      StepCase{"hundredAtHundred", false, 1.0, Step::Hundred, false, 1.0, true, true, false, "100.0%"},
                      StepCase{"fitFromTwo", false, 2.0, Step::Fit, true, 0, false, true, true, " 34.5%"},
                      StepCase{"fitAtFit", false, 0, Step::Fit, false, 0, false, true, true, " 34.5%"},
                      StepCase{"wholeInFromHalf", true, 0.5, Step::In, true, 1.0, false, true, false, "100.0%"},
                      StepCase{"wholeInFromTwo", true, 2.0, Step::In, true, 3.0, true, true, true, "300.0%"},
                      StepCase{"wholeOutFromThree", true, 3.0, Step::Out, true, 2.0, true, true, true, "200.0%"},
                      StepCase{"wholeOutStopsAtHundred", true, 1.0, Step::Out, false, 1.0, false, true, false, "100.0%"},
                      StepCase{"wholeOutBelowHundred", true, 0.8, Step::Out, true, 0, false, true, true, " 34.5%"}),
    zvtest::ParamName());

TEST(ZoomBarWithoutFit, HasNoFitButtonAndStillTakesItsSteps) {
  ZvZoomBar::Steps steps;
  steps.fitButton = false;
  BarWindow w(steps);
  EXPECT_EQ(w.bar.zoomFitButton(), nullptr);
  EXPECT_TRUE(w.bar.zoom100());
  w.bar.updateControls();
  EXPECT_FALSE(w.bar.zoom100Button()->isEnabled());
  // One factor step out from 1.0 gives about 0.707, still above the fit of 0.345, so the zoomFit
  // that follows has something to change and returns true.
  EXPECT_TRUE(w.bar.zoomOut());
  EXPECT_TRUE(w.bar.zoomFit());
  EXPECT_NEAR(w.view.scale(), w.view.fitScale(), 1e-6);
}

}  // namespace
