/*
 * Lets one process per user and application id run, and passes the arguments of later launches to
 * it over a Unix socket. claim_single_instance() takes an flock on a lock file; the winner listens
 * on a socket beside it and gives both to PosixGuard, whose thread turns accepted connections into
 * handler calls. The loser goes through hand_over(), which sends its arguments, each ended by a
 * zero byte. The lock alone decides who runs, so the socket file is removed and rebuilt only while
 * the lock is held.
 */
#include "platform/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/unique_fd.h"

namespace velkora::platform {
namespace {

constexpr std::size_t max_message_bytes = std::size_t{64} * 1024;

std::string errno_text() { return std::strerror(errno); }

Result<sockaddr_un> socket_address(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string text = path.string();
  // sun_path must also hold the ending zero byte, hence >=: with the 108 bytes Linux gives it, 107
  // characters fit and 108 are refused.
  if (text.size() >= sizeof(address.sun_path))
    return fail("The single-instance socket path is too long: " + text);
  std::memcpy(address.sun_path, text.c_str(), text.size() + 1);
  return address;
}

// Only a process of the same user may hand over a launch.
bool peer_is_same_user(int fd) {
  ucred credentials{};
  socklen_t length = sizeof(credentials);
  // The kernel records these credentials when the peer connects; a failed query counts as another
  // user.
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
  return credentials.uid == ::getuid();
}

// Undoes the packing in hand_over(): the bytes a, 0, b, 0 give "a" and "b", and the loop ends
// there because start equals the size, 4. A lone zero byte gives one empty argument, and text
// without a final zero still counts as the last argument.
std::vector<std::string> split_arguments(const std::string& message) {
  std::vector<std::string> args;
  std::size_t start = 0;
  while (start < message.size()) {
    std::size_t end = message.find('\0', start);
    if (end == std::string::npos) end = message.size();
    args.emplace_back(message.substr(start, end - start));
    start = end + 1;
  }
  return args;
}

class PosixGuard final : public SingleInstanceGuard {
 public:
  PosixGuard(UniqueFd lock, UniqueFd listener, std::filesystem::path socket_path,
             SecondLaunchHandler handler)
      : lock_(std::move(lock)),
        listener_(std::move(listener)),
        socket_path_(std::move(socket_path)),
        handler_(std::move(handler)),
        thread_([this] { accept_loop(); }) {}

  ~PosixGuard() override {
    ::shutdown(listener_.get(), SHUT_RDWR);  // wakes the blocked accept()
    // Waits for a handler call in progress, so the handler must not destroy the guard: the thread
    // would be joining itself.
    thread_.join();
    std::error_code ignored;
    // The lock is released only when the members are destroyed after this body, so no new holder
    // can have bound its own socket at this path yet.
    std::filesystem::remove(socket_path_, ignored);
  }

 private:
  void accept_loop() {
    for (;;) {
      UniqueFd client(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (!client.valid()) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        return;  // the listener was shut down
      }
      if (!peer_is_same_user(client.get())) continue;
      std::string message;
      char buffer[4096];
      for (;;) {
        // One read may bring only part of the message; 0 means the sender has closed its end and
        // the message is complete.
        ssize_t n = ::read(client.get(), buffer, sizeof(buffer));
        if (n <= 0 || message.size() + static_cast<std::size_t>(n) > max_message_bytes) break;
        message.append(buffer, static_cast<std::size_t>(n));
      }
      // A launch without arguments sends no bytes and still reaches the handler, with an empty
      // list.
      handler_(split_arguments(message));
    }
  }

  UniqueFd lock_;
  UniqueFd listener_;
  std::filesystem::path socket_path_;
  SecondLaunchHandler handler_;
  // Declared last because members are initialized in this order and the thread uses listener_ and
  // handler_ as soon as it starts.
  std::thread thread_;
};

Result<void> hand_over(const std::filesystem::path& socket_path,
                       const std::vector<std::string>& args) {
  auto address = socket_address(socket_path);
  if (!address) return address.take_error();
  std::string message;
  for (const auto& arg : args) {
    message += arg;
    message += '\0';
  }
  // The running copy may still be between taking the lock and listening: try for a while.
  for (int attempt = 0; attempt < 50; ++attempt) {
    // Each attempt gets a fresh socket, since the state of one whose connect() failed is
    // unspecified. 50 attempts with pauses of 40 ms give the running copy about 2 seconds.
    UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.valid()) return fail("Cannot create a socket: " + errno_text());
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) == 0) {
      std::size_t sent = 0;
      while (sent < message.size()) {
        // send() may take only part of the message, so the loop goes on from `sent`. MSG_NOSIGNAL
        // makes a closed peer an error here instead of a SIGPIPE, which would by default end the
        // process.
        ssize_t n = ::send(fd.get(), message.data() + sent, message.size() - sent, MSG_NOSIGNAL);
        if (n < 0) return fail("Cannot reach the running copy: " + errno_text());
        sent += static_cast<std::size_t>(n);
      }
      return {};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  return fail("Cannot reach the running copy at " + socket_path.string() + ": " + errno_text());
}

}  // namespace

Result<std::filesystem::path> runtime_dir() {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  if (xdg && *xdg) return std::filesystem::path(xdg);
  std::filesystem::path dir = "/tmp/velkora-" + std::to_string(::getuid());
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
    return fail("Cannot create " + dir.string() + ": " + errno_text());
  struct stat info {};
  // lstat() does not follow a symbolic link, so a link here fails S_ISDIR even if it leads to a
  // directory. A mode of 0750 fails as well: 0750 & 077 is 050.
  if (::lstat(dir.c_str(), &info) != 0)
    return fail("Cannot inspect " + dir.string() + ": " + errno_text());
  // Another user could have planted the directory to catch our socket.
  if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid() || (info.st_mode & 077) != 0)
    return fail(dir.string() + " is not a private directory of this user");
  return dir;
}

Result<InstanceClaim> claim_single_instance(std::string_view app_id,
                                            const std::vector<std::string>& args,
                                            SecondLaunchHandler on_second_launch) {
  auto dir = runtime_dir();
  if (!dir) return dir.take_error();
  const auto lock_path = *dir / (std::string(app_id) + ".lock");
  const auto socket_path = *dir / (std::string(app_id) + ".sock");

  // The kernel drops the lock when the process ends, even by a crash, so a leftover lock file
  // blocks nobody. O_CLOEXEC keeps a program started from here from holding on to the lock.
  UniqueFd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (!lock.valid()) return fail("Cannot open " + lock_path.string() + ": " + errno_text());
  if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK)
      return fail("Cannot lock " + lock_path.string() + ": " + errno_text());
    auto handed = hand_over(socket_path, args);
    if (!handed) return handed.take_error();
    return InstanceClaim{nullptr, true};
  }

  auto address = socket_address(socket_path);
  if (!address) return address.take_error();
  ::unlink(socket_path.c_str());  // left behind by a copy that crashed; we hold the lock now
  UniqueFd listener(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!listener.valid()) return fail("Cannot create a socket: " + errno_text());
  if (::bind(listener.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof(*address)) != 0 ||
      ::listen(listener.get(), 8) != 0)
    return fail("Cannot listen on " + socket_path.string() + ": " + errno_text());

  InstanceClaim claim;
  claim.guard = std::make_unique<PosixGuard>(std::move(lock), std::move(listener), socket_path,
                                             std::move(on_second_launch));
  return claim;
}

}  // namespace velkora::platform
