// What the temporal filters do where the user gives no sigma, shot by shot: the clip is cut
// into shots of one picture level and one noise as it is read (noise_shots.h), each shot's
// noise is measured on its first frames, and one of its frames is filtered on trial
// (filter_plan.h); the shot's frames are filtered at the sigma its trial keeps and blended
// by its shares, or left as they are where no sigma gains. So a clip that opens on black or
// on a title, fades in, cuts from a noisy shot to a clean one or carries noise that rises or
// falls is filtered at the noise each stretch carries, and each shot keeps the trial's
// guarantee. The filter reads no frame across a cut. Each plan is said on standard error, a
// line a shot.
#pragma once

#include <deque>
#include <vector>

#include "tools/video/clip_noise.h"
#include "tools/video/filter_plan.h"
#include "tools/video/frame_driver_modes.h"
#include "tools/video/frame_window.h"
#include "tools/video/noise_shots.h"

namespace zvvideo {

class ShotPlans {
 public:
  // `trial` filters a frame as the run does at a sigma; `settings` are the mode's (their
  // "sigma" set by each shot's plan), with n frames each side of a frame filtered; `quiet`
  // says nothing.
  ShotPlans(TrialFilter trial, std::vector<NamedValue> settings, bool quiet);
  // Frames after the last of those planned that the window must hold: a shot's first frames
  // and the frames its trial frame is filtered with.
  static int lookAhead(int n);
  // Measures the frames the window read since the last call and plans the shots of frames
  // first .. last, the window holding them and lookAhead(n) frames after (or the input's end);
  // the shots that end before `first` are let go of.
  void plan(const FrameWindow& window, int first, int last);
  // Frame k's plan (sigma 0: left as it is) and the settings it is filtered with; k planned.
  const FilterPlan& planOf(int k) const { return shotOf(k).plan; }
  const std::vector<NamedValue>& settingsOf(int k) const { return shotOf(k).settings; }
  // The first frame of k's shot.
  int shotStartOf(int k) const { return shotOf(k).first; }
  // The frames the filter reads for frames first .. last of one shot: the window's, but for
  // those across a cut to another picture, which the nearest of the shot's own stands in
  // for, as a clip's end frames stand in for what lies beyond them.
  FrameAt framesFor(int first, int last, const FrameWindow& window) const;

 private:
  struct Planned {
    int first = 0;
    int scene = 0;  // the first frame after the last cut before it
    FilterPlan plan;
    std::vector<NamedValue> settings;
  };
  const Planned& shotOf(int k) const;
  void planShot(const NoiseShot& shot, const FrameWindow& window);

  TrialFilter trial_;
  std::vector<NamedValue> settings_;
  int n_;
  bool quiet_;
  NoiseMeter meter_;
  NoiseShots shots_;
  int measured_ = 0;
  std::deque<Planned> planned_;
};

}  // namespace zvvideo
