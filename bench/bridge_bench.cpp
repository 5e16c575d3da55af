// Round trips through the real executable's web shell: a WebSocket client sends a command call
// over the bridge and waits for its answer, as a page does.
//
// The executable is VELKORA_EXE, or velkora in the build directory (beside bench/). It runs as a
// copy in a temporary directory (its database is created beside it) with --web, private
// XDG_RUNTIME_DIR and XDG_DATA_HOME, and no display; it is quit through the tray at exit.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

extern char** environ;

namespace {

namespace fs = std::filesystem;
namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = net::ip::tcp;

constexpr auto start_timeout = std::chrono::seconds(15);
constexpr auto exit_timeout = std::chrono::seconds(10);

fs::path velkora_executable() {
  if (const char* exe = std::getenv("VELKORA_EXE"); exe && *exe) return exe;
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  return self.parent_path().parent_path() / "velkora";
}

// The executable running with the web shell in a private temporary directory.
class RunningApp {
 public:
  // Starts the copy; nullptr with the reason in `error` when it does not come up.
  static std::unique_ptr<RunningApp> start(std::string& error) {
    const fs::path exe = velkora_executable();
    if (!fs::is_regular_file(exe)) {
      error = "no velkora executable at " + exe.string() + " (build it, or set VELKORA_EXE)";
      return nullptr;
    }
    std::string pattern = (fs::temp_directory_path() / "velkora-bench-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      error = "cannot create a temporary directory";
      return nullptr;
    }
    std::unique_ptr<RunningApp> app(new RunningApp(pattern));
    if (!app->launch(exe, error)) return nullptr;
    return app;
  }

  ~RunningApp() {
    if (pid_ > 0) {
      quit();
      int status = 0;
      const auto deadline = std::chrono::steady_clock::now() + exit_timeout;
      while (::waitpid(pid_, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
          ::kill(pid_, SIGKILL);
          ::waitpid(pid_, &status, 0);
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    if (drain_.joinable()) drain_.join();
    if (output_ >= 0) ::close(output_);
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }

  unsigned short port() const { return port_; }
  const std::string& token() const { return token_; }

  // CPU seconds used so far by the application's UI thread (the main thread, which serves the
  // sockets) and by all its other threads (the command runtime), from /proc.
  struct CpuTimes {
    double ui = 0;
    double others = 0;
  };
  CpuTimes cpu_times() const {
    CpuTimes times;
    const double tick = static_cast<double>(::sysconf(_SC_CLK_TCK));
    const fs::path tasks = "/proc/" + std::to_string(pid_) + "/task";
    std::error_code ec;
    for (const auto& task : fs::directory_iterator(tasks, ec)) {
      std::ifstream file(task.path() / "stat");
      std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      // Fields after the command name (which is in parentheses): state is field 3, utime 14,
      // stime 15.
      std::istringstream rest(stat.substr(stat.rfind(')') + 2));
      std::string field;
      double utime = 0, stime = 0;
      for (int index = 3; index <= 15 && rest >> field; ++index) {
        if (index == 14) utime = std::stod(field);
        if (index == 15) stime = std::stod(field);
      }
      const double seconds = (utime + stime) / tick;
      (task.path().filename() == std::to_string(pid_) ? times.ui : times.others) += seconds;
    }
    return times;
  }

 private:
  explicit RunningApp(fs::path dir) : dir_(std::move(dir)) {}

  bool launch(const fs::path& exe, std::string& error) {
    const fs::path app_dir = dir_ / "app";
    std::error_code ec;
    fs::create_directories(app_dir, ec);
    fs::create_directories(dir_ / "rt", ec);
    fs::create_directories(dir_ / "data", ec);
    fs::permissions(dir_ / "rt", fs::perms::owner_all, ec);
    const fs::path copy = app_dir / "velkora";
    fs::copy_file(exe, copy, ec);
    if (ec) {
      error = "cannot copy " + exe.string() + ": " + ec.message();
      return false;
    }

    std::vector<std::string> env_text;
    for (char** entry = environ; *entry; ++entry) {
      std::string_view pair(*entry);
      const auto name = pair.substr(0, pair.find('='));
      if (name == "DISPLAY" || name == "WAYLAND_DISPLAY" || name == "XDG_RUNTIME_DIR" ||
          name == "XDG_DATA_HOME")
        continue;
      env_text.emplace_back(pair);
    }
    env_text.push_back("XDG_RUNTIME_DIR=" + (dir_ / "rt").string());
    env_text.push_back("XDG_DATA_HOME=" + (dir_ / "data").string());
    std::vector<char*> envp;
    for (auto& entry : env_text) envp.push_back(entry.data());
    envp.push_back(nullptr);

    int pipe_fds[2];
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0) {
      error = "pipe failed";
      return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addchdir_np(&actions, app_dir.c_str());
    std::string program = copy.string();
    std::string web = "--web";
    char* argv[] = {program.data(), web.data(), nullptr};
    const int spawned = ::posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    output_ = pipe_fds[0];
    if (spawned != 0) {
      pid_ = -1;
      error = std::string("cannot start velkora: ") + std::strerror(spawned);
      return false;
    }
    if (!await_address(error)) return false;
    // Keep reading so that the application never blocks on a full pipe.
    drain_ = std::thread([fd = output_] {
      char chunk[4096];
      while (::read(fd, chunk, sizeof chunk) > 0) {
      }
    });
    return true;
  }

  bool await_address(std::string& error) {
    static const std::regex address(
        R"(Web shell: http://127\.0\.0\.1:(\d+)/\?token=([0-9a-f]{64}))");
    std::string seen;
    const auto deadline = std::chrono::steady_clock::now() + start_timeout;
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd ready{output_, POLLIN, 0};
      if (::poll(&ready, 1, 100) <= 0) continue;
      char chunk[4096];
      const ssize_t got = ::read(output_, chunk, sizeof chunk);
      if (got <= 0) break;
      seen.append(chunk, static_cast<std::size_t>(got));
      std::smatch match;
      if (std::regex_search(seen, match, address)) {
        port_ = static_cast<unsigned short>(std::stoi(match[1]));
        token_ = match[2];
        return true;
      }
    }
    error = "velkora printed no web shell address; output: " + seen;
    return false;
  }

  void quit() {
    try {
      net::io_context io;
      tcp::socket socket(io);
      socket.connect({net::ip::make_address("127.0.0.1"), port_});
      http::request<http::empty_body> request{http::verb::post, "/tray/menu/quit?token=" + token_,
                                              11};
      request.set(http::field::host, "127.0.0.1:" + std::to_string(port_));
      http::write(socket, request);
      beast::flat_buffer buffer;
      http::response<http::string_body> response;
      http::read(socket, buffer, response);
    } catch (const std::exception&) {
      // Not answering: the kill after the timeout ends it.
    }
  }

  fs::path dir_;
  pid_t pid_ = -1;
  int output_ = -1;
  std::thread drain_;
  unsigned short port_ = 0;
  std::string token_;
};

// The one running copy shared by every bridge benchmark; started on first use.
RunningApp* shared_app(std::string& error) {
  static std::string start_error;
  static std::unique_ptr<RunningApp> app = RunningApp::start(start_error);
  error = start_error;
  return app.get();
}

// A page's bridge connection, blocking.
class BridgeClient {
 public:
  BridgeClient(const RunningApp& app) : socket_(io_) {
    socket_.next_layer().connect({net::ip::make_address("127.0.0.1"), app.port()});
    socket_.next_layer().set_option(tcp::no_delay(true));
    socket_.handshake("127.0.0.1:" + std::to_string(app.port()),
                      "/bridge?label=main&token=" + app.token());
    socket_.text(true);
  }

  // Sends one call and returns the answer's text.
  std::string_view round_trip(const std::string& message) {
    buffer_.clear();
    socket_.write(net::buffer(message));
    socket_.read(buffer_);
    const auto data = buffer_.cdata();
    return {static_cast<const char*>(data.data()), data.size()};
  }

  nlohmann::json call(const std::string& cmd, const nlohmann::json& args) {
    nlohmann::json message{{"id", ++next_id_}, {"cmd", cmd}, {"args", args}};
    return nlohmann::json::parse(round_trip(message.dump()));
  }

 private:
  net::io_context io_;
  websocket::stream<tcp::socket> socket_;
  beast::flat_buffer buffer_;
  std::int64_t next_id_ = 1'000'000'000;
};

bool starts_as_answer(std::string_view answer, const std::string& prefix) {
  return answer.substr(0, prefix.size()) == prefix;
}

// Times `message_for(n)` → answer round trips; every answer must begin {"id":n,"ok":.
template <class MessageFor, class Prepare>
void bridge_round_trips(benchmark::State& state, Prepare prepare, MessageFor message_for) {
  std::string error;
  RunningApp* app = shared_app(error);
  if (!app) return state.SkipWithError(error.c_str());
  try {
    BridgeClient client(*app);
    if (!prepare(client, error)) return state.SkipWithError(error.c_str());
    std::int64_t n = 0;
    std::size_t answer_bytes = 0;
    const auto cpu_before = app->cpu_times();
    for (auto _ : state) {
      ++n;
      const std::string message = message_for(n);
      const std::string_view answer = client.round_trip(message);
      answer_bytes = answer.size();
      if (!starts_as_answer(answer, "{\"id\":" + std::to_string(n) + ",\"ok\":")) {
        error = "unexpected answer: " + std::string(answer.substr(0, 200));
        return state.SkipWithError(error.c_str());
      }
    }
    const auto cpu_after = app->cpu_times();
    state.counters["answer_bytes"] = static_cast<double>(answer_bytes);
    // Application CPU per call, in microseconds (clock-tick resolution, so meaningful over many
    // calls).
    const double calls = static_cast<double>(state.iterations());
    state.counters["app_ui_cpu_us"] = (cpu_after.ui - cpu_before.ui) * 1e6 / calls;
    state.counters["app_runtime_cpu_us"] = (cpu_after.others - cpu_before.others) * 1e6 / calls;
  } catch (const std::exception& e) {
    error = std::string("bridge failed: ") + e.what();
    state.SkipWithError(error.c_str());
  }
}

// Makes sure the database holds at least `count` notes, the first with id 1.
bool ensure_notes(BridgeClient& client, int count, std::string& error) {
  auto listed = client.call("get_notes", {{"page", 1}, {"limit", 1}});
  if (!listed.contains("ok")) {
    error = "get_notes failed: " + listed.dump();
    return false;
  }
  for (auto total = listed["ok"]["total"].get<int>(); total < count; ++total) {
    auto added = client.call("add_note", {{"note",
                                           {{"title", "Note " + std::to_string(total)},
                                            {"content",
                                             "Buy milk, eggs and bread; call the dentist about "
                                             "Thursday; water the plants."},
                                            {"bg_color", "#fff9e6"}}}});
    if (!added.contains("ok")) {
      error = "add_note failed: " + added.dump();
      return false;
    }
  }
  return true;
}

// get_note of one stored note: page → shell → command on the runtime → database → back.
void BM_Bridge_GetNote(benchmark::State& state) {
  bridge_round_trips(
      state,
      [](BridgeClient& client, std::string& error) { return ensure_notes(client, 1, error); },
      [](std::int64_t n) {
        return "{\"id\":" + std::to_string(n) + ",\"cmd\":\"get_note\",\"args\":{\"id\":1}}";
      });
}
BENCHMARK(BM_Bridge_GetNote)->Unit(benchmark::kMicrosecond)->UseRealTime();

// get_notes of page 1 with limit 1000 out of 1001 notes, end to end (about 200 KB of answer).
void BM_Bridge_GetNotes_1000of1001(benchmark::State& state) {
  bridge_round_trips(
      state,
      [](BridgeClient& client, std::string& error) { return ensure_notes(client, 1001, error); },
      [](std::int64_t n) {
        return "{\"id\":" + std::to_string(n) +
               ",\"cmd\":\"get_notes\",\"args\":{\"page\":1,\"limit\":1000}}";
      });
}
BENCHMARK(BM_Bridge_GetNotes_1000of1001)->Unit(benchmark::kMillisecond)->UseRealTime();

// A window operation answered on the shell's own thread without the command runtime: the cost of
// the transport alone, for comparison.
void BM_Bridge_WindowIsMaximized(benchmark::State& state) {
  bridge_round_trips(
      state, [](BridgeClient&, std::string&) { return true; },
      [](std::int64_t n) {
        return "{\"id\":" + std::to_string(n) + ",\"cmd\":\"window:is_maximized\"}";
      });
}
BENCHMARK(BM_Bridge_WindowIsMaximized)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
