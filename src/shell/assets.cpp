/*
 * Finds embedded files by path and unpacks them. The table is viewed in place, so a found asset
 * points into static data and is not freed, while inflate_asset builds a new string on each call
 * and keeps no cache. Lookup is a binary search, so it depends on the table being sorted by path.
 */
#include "shell/assets.h"

#include <algorithm>
#include <limits>

#define ZLIB_CONST  // lets zlib read from const input
#include <zlib.h>

#include "shell/assets_table.h"

namespace velkora {

std::span<const EmbeddedAsset> embedded_assets() {
  return {detail::embedded_asset_table, detail::embedded_asset_count};
}

const EmbeddedAsset* find_asset(std::string_view path) {
  const auto assets = embedded_assets();
  const auto it = std::lower_bound(
      assets.begin(), assets.end(), path,
      [](const EmbeddedAsset& asset, std::string_view wanted) { return asset.path < wanted; });
  // lower_bound gives the first path not less than the wanted one, which may be the end or another
  // file.
  if (it == assets.end() || it->path != path) return nullptr;
  return &*it;
}

Result<std::string> inflate_asset(const EmbeddedAsset& asset) {
  constexpr auto zlib_max = std::numeric_limits<uInt>::max();
  // size must stay below the limit, not just reach it, because the buffer has size + 1 bytes and
  // its length must fit uInt too.
  if (asset.gzip.size() > zlib_max || asset.size >= zlib_max) {
    return fail("embedded file " + std::string(asset.path) + " is too large to decompress at once");
  }
  // One byte of room past the recorded size, so data longer than recorded shows instead of being
  // cut.
  std::string out(asset.size + 1, '\0');
  z_stream stream{};
  if (inflateInit2(&stream, 15 + 16) != Z_OK) {  // 15 + 16: a gzip wrapper around a full window
    return fail("cannot start decompressing embedded file " + std::string(asset.path));
  }
  stream.next_in = asset.gzip.data();
  stream.avail_in = static_cast<uInt>(asset.gzip.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = inflate(&stream, Z_FINISH);
  const auto produced = stream.total_out;
  const auto unread = stream.avail_in;
  inflateEnd(&stream);

  // With a recorded size of 10, data of 11 bytes fails on the count, and longer data fills the
  // buffer before the stream can end.
  if (status != Z_STREAM_END || unread != 0 || produced != asset.size) {
    return fail("embedded file " + std::string(asset.path) + " is damaged: expected " +
                std::to_string(asset.size) + " bytes after decompression");
  }
  out.resize(asset.size);
  return out;
}

}  // namespace velkora
