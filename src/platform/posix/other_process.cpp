/*
 * Works on processes by id through /proc and signals, because waitpid() serves only a process's
 * own children. end_process() sends the signal once, then polls has_ended() until the process is
 * gone or time runs out.
 */
#include "platform/other_process.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

namespace velkora::platform {
namespace {

// Gone, or a zombie that nobody has reaped yet: no process runs under that id any more.
bool has_ended(int pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  // The command name before the state stands in parentheses and may itself contain ") ", so the
  // last match is taken. In "42 (my) app) Z 1" that is index 11, and the state is the Z at index
  // 13.
  const auto state = line.rfind(") ");
  return state == std::string::npos || line.size() <= state + 2 || line[state + 2] == 'Z';
}

}  // namespace

Result<std::vector<std::string>> process_arguments(int pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  if (text.empty()) return fail("no process " + std::to_string(pid) + " runs");
  std::vector<std::string> arguments;
  std::size_t start = 0;
  // Each argument ends with a zero byte: "python3" and "run_server.py" fill 22 bytes, and start
  // reaches 22 after the second, so no empty argument is added. Empty ones in between are kept.
  while (start < text.size()) {
    const auto end = text.find('\0', start);
    arguments.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return arguments;
}

Result<void> end_process(int pid, std::chrono::milliseconds patience) {
  const bool leads_group = ::getpgid(pid) == pid;
  if ((leads_group ? ::killpg(pid, SIGKILL) : ::kill(pid, SIGKILL)) != 0)
    return fail(std::strerror(errno));
  const auto deadline = std::chrono::steady_clock::now() + patience;
  // Checked before the deadline, so a process already gone succeeds even with zero patience. Only
  // pid itself is watched, not the rest of its group.
  while (!has_ended(pid)) {
    if (std::chrono::steady_clock::now() >= deadline)
      return fail("process " + std::to_string(pid) + " outlived SIGKILL");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return {};
}

}  // namespace velkora::platform
