#pragma once
// The front end's files, built into the executable gzip-compressed; the shells serve them from
// here.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "util/result.h"

namespace velkora {

struct EmbeddedAsset {
  std::string_view path;       // relative, forward slashes, no leading slash: "assets/index-abc.js"
  std::string_view mime_type;  // e.g. "text/html; charset=utf-8"
  std::span<const unsigned char> gzip;  // the file as one gzip member
  std::size_t size;                     // the file's size before compression
};

// Every embedded file, sorted by path.
std::span<const EmbeddedAsset> embedded_assets();

// The file at exactly `path` (no leading slash), or nullptr when there is none.
const EmbeddedAsset* find_asset(std::string_view path);

// The file's original bytes; fails when the compressed data does not decode to `size` bytes.
Result<std::string> inflate_asset(const EmbeddedAsset& asset);

}  // namespace velkora
