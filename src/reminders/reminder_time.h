#pragma once
// Reminder times: what pages and the model write (ISO 8601), what the store keeps (UTC text in
// SQLite's CURRENT_TIMESTAMP form, so stored times compare as text) and what people read back
// (local time with its offset).

#include <cstdint>
#include <string>
#include <string_view>

#include "util/result.h"

namespace velkora {

// Seconds since 1970-01-01 00:00:00 UTC.
using UnixSeconds = std::int64_t;

// Reads "YYYY-MM-DDTHH:MM[:SS[.fraction]]" ('T' or a space), optionally followed by "Z" or an
// offset "+HH:MM" / "-HH:MM". Without either the time is local time of this machine. Fails, naming
// what is wrong, for any other form and for dates and times that do not exist (February 30th).
Result<UnixSeconds> parse_when(std::string_view text);

// "YYYY-MM-DD HH:MM:SS" in UTC.
std::string utc_text(UnixSeconds time);
// Reads utc_text()'s form back.
Result<UnixSeconds> parse_utc_text(std::string_view text);

// "YYYY-MM-DDTHH:MM:SS+08:00": the time in this machine's zone, with that zone's offset then.
std::string local_text(UnixSeconds time);

// The name of this machine's time zone ("Asia/Shanghai"), or its offset now ("+08:00") when the
// name cannot be told.
std::string local_zone_name();

UnixSeconds unix_now();

}  // namespace velkora
