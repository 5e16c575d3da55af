#include "windows/placement.h"

#include <cmath>
#include <limits>

namespace velkora {

int saturate_to_int(double value) {
  if (std::isnan(value)) return 0;
  if (value <= std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  if (value >= std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  return static_cast<int>(value);
}

Position main_window_position(const Monitor& monitor) {
  return {saturate_to_int(static_cast<double>(monitor.width) - 440.0),
          saturate_to_int(static_cast<double>(monitor.height) - 640.0)};
}

Position upper_right_position(const Monitor& monitor) {
  return {saturate_to_int(static_cast<double>(monitor.width) - 520.0), 40};
}

Position centered_position(const Monitor& monitor, Size size) {
  const double scale = monitor.scale > 0 ? monitor.scale : 1.0;
  const double logical_width = monitor.width / scale;
  const double logical_height = monitor.height / scale;
  return {saturate_to_int(std::floor((logical_width - size.width) / 2)),
          saturate_to_int(std::floor((logical_height - size.height) / 2))};
}

}  // namespace velkora
