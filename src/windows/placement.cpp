/*
 * Computes window positions from work areas, window sizes and spots already in use, keeping
 * nothing between calls. The character window returns to its saved place, pulled inside the area
 * it overlaps most, or else goes to the bottom right corner; notes start at the upper right and
 * cascade from there. Sums that could pass the int range are done in long long or double, then
 * narrowed by one saturating conversion.
 */
#include "windows/placement.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace velkora {
namespace {

constexpr int edge_margin = 40;
constexpr int cascade_step = 32;
constexpr int cascade_run_offset = 8;
constexpr int cascade_attempts = 256;

// Sums in 64 bits: coordinates near the int limits must not overflow.
long long right_of(const Rect& r) { return static_cast<long long>(r.x) + r.width; }
long long bottom_of(const Rect& r) { return static_cast<long long>(r.y) + r.height; }

// The right and bottom edges are outside, so with areas spanning 0 to 1920 and 1920 to 3840, x =
// 1920 belongs to the second alone.
bool holds(const Rect& area, long long x, long long y) {
  return x >= area.x && x < right_of(area) && y >= area.y && y < bottom_of(area);
}

// How much of a window at `at` lies inside `area`, in square pixels.
long long overlap(const Rect& area, Position at, Size window) {
  const long long width = std::min(right_of(area), static_cast<long long>(at.x) + window.width) -
                          std::max<long long>(area.x, at.x);
  const long long height = std::min(bottom_of(area), static_cast<long long>(at.y) + window.height) -
                           std::max<long long>(area.y, at.y);
  // Both signs are tested because two negative extents, say -10 and -20, would multiply to a
  // positive area.
  return width > 0 && height > 0 ? width * height : 0;
}

// The outer max keeps low <= high, which std::clamp requires, and pins a window larger than the
// area to its left or top edge. In 0 to 1920 with extent 400, a value of 1700 becomes 1520; with
// extent 2000 it becomes 0.
int clamp_into(int value, int low, long long high_edge, int extent) {
  const long long high = std::max<long long>(low, high_edge - extent);
  return saturate_to_int(static_cast<double>(std::clamp<long long>(value, low, high)));
}

}  // namespace

int saturate_to_int(double value) {
  // NaN fails both comparisons below, and casting it or an out-of-range double to int is
  // undefined.
  if (std::isnan(value)) return 0;
  if (value <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  if (value >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(value);
}

Position default_character_position(const Rect& work_area, Size window) {
  return {saturate_to_int(static_cast<double>(right_of(work_area)) - window.width - edge_margin),
          saturate_to_int(static_cast<double>(bottom_of(work_area)) - window.height - edge_margin)};
}

std::optional<Position> character_position(std::optional<Position> saved, Size window,
                                           const std::vector<Rect>& work_areas) {
  if (work_areas.empty()) return std::nullopt;
  const Rect* best = nullptr;
  long long best_overlap = 0;
  for (const Rect& area : work_areas) {
    const long long inside = saved ? overlap(area, *saved, window) : 0;
    // The strict comparison gives a tie to the earlier area and leaves best null at zero overlap.
    // best is set only when saved has a value, which the dereferences after the loop rely on.
    if (inside > best_overlap) {
      best = &area;
      best_overlap = inside;
    }
  }
  if (!best) return default_character_position(work_areas.front(), window);
  return Position{clamp_into(saved->x, best->x, right_of(*best), window.width),
                  clamp_into(saved->y, best->y, bottom_of(*best), window.height)};
}

Position upper_right_position(const Rect& work_area) {
  return {saturate_to_int(static_cast<double>(right_of(work_area)) - 520.0),
          saturate_to_int(static_cast<double>(work_area.y) + edge_margin)};
}

std::optional<Rect> work_area_at(const std::vector<Rect>& work_areas, Position point) {
  for (const Rect& area : work_areas)
    if (holds(area, point.x, point.y)) return area;
  if (work_areas.empty()) return std::nullopt;
  return work_areas.front();
}

// In a 1920x1080 area at the origin, a 480x600 note starting at (1400, 40) tries (1368, 72) next.
// The 14th step would reach y = 488, whose bottom 1088 passes 1080, so the second run starts at
// (1400, 48).
Position cascade_position(Position start, Size window, const Rect& work_area,
                          const std::vector<Position>& taken) {
  const auto is_taken = [&](Position p) {
    return std::any_of(taken.begin(), taken.end(),
                       [&](Position t) { return t.x == p.x && t.y == p.y; });
  };
  long long x = start.x;
  long long y = start.y;
  int run = 0;
  for (int attempt = 0; attempt < cascade_attempts; ++attempt) {
    const Position spot{saturate_to_int(static_cast<double>(x)),
                        saturate_to_int(static_cast<double>(y))};
    if (!is_taken(spot)) return spot;
    x -= cascade_step;
    y += cascade_step;
    // Tested only after a step, so start itself is returned when free, even if the window does not
    // fit there.
    if (y + window.height > bottom_of(work_area) || x < work_area.x) {
      ++run;
      x = start.x;
      y = static_cast<long long>(start.y) + static_cast<long long>(run) * cascade_run_offset;
    }
  }
  return start;  // every spot tried is taken: hundreds of notes open at once
}

Position centered_position(const Monitor& monitor, Size size) {
  // A scale of zero or less would break the division, so it counts as 1. A 3840x2160 monitor at
  // scale 2 puts a 1000x700 window at (460, 190).
  const double scale = monitor.scale > 0 ? monitor.scale : 1.0;
  const double logical_width = monitor.width / scale;
  const double logical_height = monitor.height / scale;
  return {saturate_to_int(std::floor((logical_width - size.width) / 2)),
          saturate_to_int(std::floor((logical_height - size.height) / 2))};
}

}  // namespace velkora
