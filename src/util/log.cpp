/*
 * Writes whole lines to standard output or standard error under one shared mutex.
 */
#include "util/log.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace velkora {
namespace {

std::mutex& output_mutex() {
  static std::mutex mutex;  // keeps lines from different threads whole
  return mutex;
}

// Text, newline and flush happen under one lock, so no other log line gets between them and the
// line is flushed before the call returns.
void write_line(std::FILE* stream, std::string_view line) {
  std::lock_guard lock(output_mutex());
  std::fwrite(line.data(), 1, line.size(), stream);
  std::fputc('\n', stream);
  std::fflush(stream);
}

}  // namespace

void log_line(std::string_view line) { write_line(stdout, line); }

void log_error_line(std::string_view line) { write_line(stderr, line); }

// For example, a"b becomes "a\"b"; other characters, line breaks included, pass unchanged.
std::string debug_quoted(std::string_view text) {
  std::string quoted = "\"";
  for (char c : text) {
    if (c == '\\' || c == '"') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  return quoted;
}

}  // namespace velkora
