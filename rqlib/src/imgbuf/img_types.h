// Sizes and rectangles of the image buffer records.
// Plain value records of 32-bit signed fields; everything that describes a plane's
// extent or a block inside it travels as one of these.
#pragma once

struct ImgSize {
  int width = 0;
  int height = 0;

  constexpr ImgSize() = default;
  constexpr ImgSize(int w, int h) : width(w), height(h) {}

  // Number of pixels; 64-bit so that the product of two int sizes cannot overflow.
  constexpr long long area() const { return static_cast<long long>(width) * height; }
  constexpr bool empty() const { return width == 0 || height == 0; }

  friend constexpr bool operator==(const ImgSize&, const ImgSize&) = default;
};

struct ImgRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;

  constexpr ImgRect() = default;
  constexpr ImgRect(int px, int py, int w, int h) : x(px), y(py), width(w), height(h) {}
  constexpr ImgRect(int px, int py, const ImgSize& s) : x(px), y(py), width(s.width), height(s.height) {}

  constexpr ImgSize size() const { return ImgSize(width, height); }

  // True when the rectangle has a non-negative extent and lies inside a plane of size s.
  // Computed in 64 bits so that huge coordinates cannot wrap around.
  constexpr bool inside(const ImgSize& s) const {
    return x >= 0 && y >= 0 && width >= 0 && height >= 0 &&
           static_cast<long long>(x) + width <= s.width &&
           static_cast<long long>(y) + height <= s.height;
  }

  friend constexpr bool operator==(const ImgRect&, const ImgRect&) = default;
};
