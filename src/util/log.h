#pragma once
// Log lines on standard output (a few failures on standard error), one whole line at a time
// even when several threads log at once.

#include <string>
#include <string_view>

namespace velkora {

void log_line(std::string_view line);
void log_error_line(std::string_view line);

// Quotes a path the way debug output does: inside double quotes, backslashes and quotes escaped.
std::string debug_quoted(std::string_view text);

}  // namespace velkora
