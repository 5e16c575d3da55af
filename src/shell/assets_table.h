#pragma once
// The asset table the build generates from the front end (tools/pack_assets.cpp writes it).
// Declared here and defined only in the velkora_assets library, so the core compiles without it
// and just the final link needs it.

#include <cstddef>

#include "shell/assets.h"

namespace velkora::detail {

extern const EmbeddedAsset embedded_asset_table[];  // sorted by path
extern const std::size_t embedded_asset_count;

}  // namespace velkora::detail
