// A clip cut into shots as the temporal filters' defaults plan them: stretches of frames of
// one picture, one level of it and one noise. A frame begins a shot where it cuts to another
// picture, or where it and the two frames after it depart from the shot they would join:
// their blocks spread otherwise over the bands of brightness (a fade, a change of level), or
// their noise reads otherwise by more than a fifth in a plane with noise worth filtering
// (noise rising or falling). A shot's noise is read on its first frames. Frames come in order,
// one by one, and what is held does not grow with the clip: the shots before the frames still
// wanted are let go of.
#pragma once

#include <array>
#include <deque>
#include <vector>

#include "tools/video/clip_noise.h"

namespace zvvideo {

struct NoiseShot {
  int first = 0;       // its first frame
  int frames = 0;      // frames known to belong to it
  bool ended = false;  // the next shot has begun, or the clip has ended
  int scene = 0;       // the first frame after the last cut to another picture (or 0)
  // The readings its noise is measured on: its first frame's alone, then those of the
  // frames after it read with the frame before (its first kShotReadings frames).
  std::vector<BandSigmas> readings;
  int lastRead = 0;  // the frame of the last reading
  std::array<double, kNoiseBands> blocks{};  // those readings' frames' blocks per band
  ClipNoise noise() const;
};

class NoiseShots {
 public:
  // Readings a shot's noise is measured on.
  static constexpr int kShotReadings = 3;
  // Frames after a change of noise or level that it must hold over.
  static constexpr int kConfirming = 2;
  // Frames a shot holds before a change of level or a rise of the noise begins the next (a
  // fade asks for a trial every frame or two otherwise); noise that falls or a cut ends it at
  // once.
  static constexpr int kShortestShot = kShotReadings + 1;

  // The next frame's noise (frame added() - 1 once added).
  void add(const FrameNoise& frame);
  // No frame comes after those added.
  void end();
  int added() const { return added_; }
  // The shot frame i belongs to, once known (frame i + kConfirming added, or the end); null
  // before, and for a frame let go of.
  const NoiseShot* shotOf(int i) const;
  // The last frame before the first cut after frame i up to frame `through` (-1: none);
  // frames through `through` known.
  int sceneEnd(int i, int through) const;
  // Whether the shot's noise is known: its first frames are known, or it has ended.
  static bool measured(const NoiseShot& shot) { return shot.ended || shot.frames >= kShotReadings; }
  // Lets go of the shots that end before frame `frame`.
  void letGoBefore(int frame);

 private:
  enum class Departure { None, Falls, Other };
  void decide();  // decides frame decided_, with the frames after it that are here
  Departure departs(const FrameNoise& frame, const NoiseShot& shot) const;

  std::deque<NoiseShot> shots_;     // the last is the one frames join
  std::deque<FrameNoise> pending_;  // frames decided_ .. added_ - 1
  std::deque<int> cuts_;            // the frames that cut to another picture, from the oldest shot's on
  int added_ = 0;
  int decided_ = 0;
  bool ended_ = false;
};

}  // namespace zvvideo
