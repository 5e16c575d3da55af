/*
 * Checks the table of embedded, gzip-compressed page files: its order, its MIME types, lookup by
 * exact path, and inflation to the recorded size. Lookup returns a pointer into the table, and
 * inflation works from an entry's bytes and size, so the damage test can build entries of its own
 * around altered copies.
 */
#include "shell/assets.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace velkora {
namespace {

TEST(EmbeddedAssets, IndexPageIsFoundAndInflatesToTheAppPage) {
  const EmbeddedAsset* index = find_asset("index.html");
  ASSERT_NE(index, nullptr);
  EXPECT_EQ(index->path, "index.html");
  EXPECT_EQ(index->mime_type, "text/html; charset=utf-8");
  const auto html = inflate_asset(*index);
  ASSERT_TRUE(html.ok()) << html.error();
  EXPECT_NE(html->find("<div id=\"app\">"), std::string::npos);
}

TEST(EmbeddedAssets, EveryAssetInflatesToItsRecordedSize) {
  // Without this an empty table would pass, as the loop would check nothing.
  ASSERT_FALSE(embedded_assets().empty());
  for (const auto& asset : embedded_assets()) {
    const auto data = inflate_asset(asset);
    ASSERT_TRUE(data.ok()) << asset.path << ": " << data.error();
    EXPECT_EQ(data->size(), asset.size) << asset.path;
  }
}

// The binary search relies on these; the packer must keep them.
TEST(EmbeddedAssets, PathsAreSortedUniqueAndRelative) {
  const auto assets = embedded_assets();
  for (std::size_t i = 0; i < assets.size(); ++i) {
    const auto path = assets[i].path;
    EXPECT_FALSE(path.empty());
    EXPECT_NE(path.front(), '/') << path;
    EXPECT_EQ(path.find('\\'), std::string_view::npos) << path;
    EXPECT_FALSE(path.starts_with("./")) << path;
    if (i > 0) {
      // Strictly less rules out duplicates as well as disorder.
      EXPECT_LT(assets[i - 1].path, path);
    }
    // Comparing addresses shows that the search reaches this very entry, at every position
    // including the first and last.
    EXPECT_EQ(find_asset(path), &assets[i]) << path;
  }
}

TEST(EmbeddedAssets, BuiltScriptsAndStylesCarryTheirTypes) {
  // Counted so that a table without scripts fails instead of skipping the checks.
  int scripts = 0;
  for (const auto& asset : embedded_assets()) {
    if (asset.path.ends_with(".js")) {
      ++scripts;
      EXPECT_EQ(asset.mime_type, "text/javascript; charset=utf-8") << asset.path;
    } else if (asset.path.ends_with(".css")) {
      EXPECT_EQ(asset.mime_type, "text/css; charset=utf-8") << asset.path;
    }
  }
  EXPECT_GT(scripts, 0);
}

// Lookup is exact: no case folding, no stripping of slashes or "./", and no match for a directory
// or a prefix.
TEST(EmbeddedAssets, AbsentPathsFindNothing) {
  for (const std::string_view path : {"/index.html", "", "index.htm", "index.html/", "Index.html",
                                      "assets", "assets/", "zzz", "./index.html"}) {
    EXPECT_EQ(find_asset(path), nullptr) << '"' << path << '"';
  }
}

// Damaged data is refused, never returned cut short or padded.
TEST(EmbeddedAssets, InflateRefusesDataThatDoesNotMatchTheRecord) {
  const EmbeddedAsset* index = find_asset("index.html");
  ASSERT_NE(index, nullptr);
  const std::vector<unsigned char> original(index->gzip.begin(), index->gzip.end());
  std::vector<unsigned char> flipped = original;
  // XOR with a nonzero value is sure to change the byte.
  flipped[flipped.size() / 2] ^= 0x5a;
  std::vector<unsigned char> trailing = original;
  trailing.push_back(0);

  struct Case {
    const char* name;
    // Only a view, so the vectors above must outlive the cases.
    std::span<const unsigned char> gzip;
    std::size_t size;
  };
  // A gzip stream ends in an 8-byte trailer, so cutting 9 bytes also takes one byte of the
  // compressed data.
  const Case cases[] = {
      {"size recorded one short", original, index->size - 1},
      {"size recorded one long", original, index->size + 1},
      {"truncated stream", std::span(original).first(original.size() - 9), index->size},
      {"corrupted byte", flipped, index->size},
      {"trailing garbage", trailing, index->size},
      {"empty data", {}, index->size},
  };
  for (const auto& c : cases) {
    // The real path is kept because the error has to name the asset.
    const EmbeddedAsset asset{index->path, index->mime_type, c.gzip, c.size};
    const auto data = inflate_asset(asset);
    ASSERT_FALSE(data.ok()) << c.name;
    EXPECT_NE(data.error().find("index.html"), std::string::npos) << c.name << ": " << data.error();
  }
}

}  // namespace
}  // namespace velkora
