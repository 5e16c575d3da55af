/*
 * Turns SIGTERM, SIGINT and SIGHUP into one ordinary function call on a thread. The signal handler
 * writes a byte to a pipe; the watch thread, blocked on the other end, puts the earlier signal
 * handling back and then calls on_signal. The destructor sends a different byte through the same
 * pipe to end the thread without that call. wake_fd is one slot for the whole process, so only one
 * watch may exist at a time.
 */
#include "platform/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>

namespace velkora::platform {
namespace {

constexpr std::array<int, 3> watched_signals{SIGTERM, SIGINT, SIGHUP};
constexpr char stop_byte = 0;
constexpr char signal_byte = 1;

// The handler may only do async-signal-safe work: it wakes the watch thread through a pipe.
std::atomic<int> wake_fd{-1};

extern "C" void on_termination_signal(int) {
  // The handler can interrupt code that is about to check errno, so write() must leave no trace in
  // it.
  const int saved_errno = errno;
  const int fd = wake_fd.load();
  if (fd >= 0) (void)!write(fd, &signal_byte, 1);
  errno = saved_errno;
}

void write_byte(int fd, char byte) {
  while (write(fd, &byte, 1) < 0 && errno == EINTR) {
  }
}

class PosixTerminationWatch final : public TerminationWatch {
 public:
  PosixTerminationWatch(int read_fd, int write_fd, std::function<void()> on_signal)
      : read_fd_(read_fd), write_fd_(write_fd) {
    // Set before the handlers are installed, so the first signal already finds the pipe; its byte
    // waits there until the thread reads.
    wake_fd.store(write_fd_);
    struct sigaction action {};
    action.sa_handler = on_termination_signal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < watched_signals.size(); ++i)
      sigaction(watched_signals[i], &action, &previous_[i]);
    thread_ = std::thread([this, on_signal = std::move(on_signal)] {
      // Stays stop_byte when read() brings nothing, so only a signal leads to on_signal().
      char byte = stop_byte;
      while (read(read_fd_, &byte, 1) < 0 && errno == EINTR) {
      }
      if (byte != signal_byte) return;
      restore_previous_handling();
      on_signal();
    });
  }

  ~PosixTerminationWatch() override {
    restore_previous_handling();
    write_byte(write_fd_, stop_byte);
    // Waits for a running on_signal(), which therefore must not destroy the watch.
    thread_.join();
    wake_fd.store(-1);
    close(read_fd_);
    close(write_fd_);
  }

 private:
  void restore_previous_handling() {
    if (restored_.exchange(true)) return;
    for (std::size_t i = 0; i < watched_signals.size(); ++i)
      sigaction(watched_signals[i], &previous_[i], nullptr);
  }

  int read_fd_;
  int write_fd_;
  std::array<struct sigaction, watched_signals.size()> previous_{};
  std::atomic<bool> restored_{false};
  std::thread thread_;
};

}  // namespace

Result<std::unique_ptr<TerminationWatch>> watch_termination_signals(
    std::function<void()> on_signal) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) {
    return fail("Cannot watch for termination signals: " + std::string(std::strerror(errno)));
  }
  return std::unique_ptr<TerminationWatch>(
      std::make_unique<PosixTerminationWatch>(fds[0], fds[1], std::move(on_signal)));
}

}  // namespace velkora::platform
