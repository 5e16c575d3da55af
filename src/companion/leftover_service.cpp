/*
 * Keeps the running service's pid on disk so that a later run can find and end it.
 * end_leftover_service deletes whatever record is there before judging the process, so it has to
 * run before record_service_pid stores the new service's pid; forget_service_pid drops the record.
 */
#include "companion/leftover_service.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

#include "platform/other_process.h"
#include "platform/single_instance.h"
#include "util/log.h"
#include "util/result.h"

namespace velkora {
namespace {

namespace fs = std::filesystem;

constexpr const char* pid_file_name = "velkora-service.pid";
constexpr std::chrono::seconds end_patience{2};

Result<fs::path> pid_file() {
  auto dir = platform::runtime_dir();
  if (!dir) return dir.take_error();
  return *dir / pid_file_name;
}

// Accepts only a first line that is wholly a number above 1: "4321" gives 4321, while "4321x",
// "0", "-5" and an empty file give none. Pid 1 is init, and 0 or negative values address process
// groups when signalled.
std::optional<int> recorded_pid(const fs::path& file) {
  std::ifstream in(file);
  std::string text;
  if (!std::getline(in, text)) return std::nullopt;
  int pid = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), pid);
  if (error != std::errc() || end != text.data() + text.size() || pid <= 1) return std::nullopt;
  return pid;
}

}  // namespace

bool runs_our_service(const std::vector<std::string>& arguments, const ServiceIdentity& ours) {
  const bool runs_target =
      std::find(arguments.begin(), arguments.end(), ours.target) != arguments.end();
  // Only the first --data-dir counts, and its value must be the next argument, spelled exactly
  // alike; the joined form --data-dir=/x does not match.
  const auto flag = std::find(arguments.begin(), arguments.end(), "--data-dir");
  return runs_target && flag != arguments.end() && std::next(flag) != arguments.end() &&
         *std::next(flag) == ours.data_dir;
}

void end_leftover_service(const ServiceIdentity& ours) {
  auto file = pid_file();
  if (!file) return;
  const auto pid = recorded_pid(*file);
  std::error_code ignored;
  fs::remove(*file, ignored);
  if (!pid) return;
  // The system may have given the pid to an unrelated program since, so the command line decides.
  auto arguments = platform::process_arguments(*pid);
  if (!arguments) return;  // it ended with its run
  if (!runs_our_service(*arguments, ours)) {
    log_line("The service pid file names pid " + std::to_string(*pid) +
             ", which does not run our service: left alone");
    return;
  }
  log_line("Ending the Python service an earlier run left behind, pid=" + std::to_string(*pid));
  if (auto ended = platform::end_process(*pid, end_patience); !ended)
    log_error_line("Cannot end the Python service left behind: " + ended.error());
}

void record_service_pid(int pid) {
  auto file = pid_file();
  if (!file) {
    log_error_line("Cannot record the Python service's pid: " + file.error());
    return;
  }
  // Written beside the target and renamed over it, so a reader finds the old record or the new
  // one. The temporary stream closes at the end of its statement, before the rename.
  const fs::path partial = file->string() + ".partial";
  std::ofstream(partial) << pid << '\n';
  std::error_code failed;
  fs::rename(partial, *file, failed);
  if (failed) log_error_line("Cannot record the Python service's pid: " + failed.message());
}

void forget_service_pid() {
  auto file = pid_file();
  std::error_code ignored;
  if (file) fs::remove(*file, ignored);
}

}  // namespace velkora
