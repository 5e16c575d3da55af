#pragma once
// What both shells do with a page's message before running it.

#include <cstddef>

namespace velkora {

// Messages up to this size decode in well under a millisecond, right on the UI thread. Larger
// ones are decoded on a worker thread: parsing megabytes takes milliseconds that other pages'
// commands must not wait for.
inline constexpr std::size_t max_message_decoded_inline = std::size_t{64} * 1024;

}  // namespace velkora
