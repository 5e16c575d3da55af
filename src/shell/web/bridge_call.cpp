#include "shell/web/bridge_call.h"

#include <utility>

#include "util/json_read.h"

namespace velkora::web {
namespace {

using nlohmann::json;

// Walks a message without building it, to find the integer id of a message refused as a whole
// (nested too deeply, or too many values), so that the page still hears which call failed.
class IdFinder final : public nlohmann::json_sax<json> {
 public:
  nlohmann::ordered_json id = nullptr;

  bool null() override { return value(nullptr); }
  bool boolean(bool) override { return value(nullptr); }
  bool number_integer(number_integer_t n) override { return value(n); }
  bool number_unsigned(number_unsigned_t n) override { return value(n); }
  bool number_float(number_float_t, const string_t&) override { return value(nullptr); }
  bool string(string_t&) override { return value(nullptr); }
  bool binary(binary_t&) override { return value(nullptr); }
  bool start_object(std::size_t) override { return open(); }
  bool start_array(std::size_t) override { return open(); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }
  bool key(string_t& name) override {
    id_is_next_ = depth_ == 1 && name == "id";
    return true;
  }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  // Stops the walk once the id is known, or where the message went out of bounds: the id of a
  // message worth answering comes before that.
  bool value(nlohmann::ordered_json found) {
    if (++values_ > json_read::max_values) return false;
    if (!id_is_next_) return true;
    if (found.is_number_integer()) id = std::move(found);
    return false;
  }
  bool open() {
    if (++depth_ > json_read::max_nesting || ++values_ > json_read::max_values) return false;
    return value_ended();
  }
  bool close() {
    --depth_;
    return true;
  }
  // A container under "id" is no integer id.
  bool value_ended() { return !std::exchange(id_is_next_, false); }

  std::size_t depth_ = 0;
  std::size_t values_ = 0;
  bool id_is_next_ = false;
};

nlohmann::ordered_json find_id(std::string_view text) {
  IdFinder finder;
  json::sax_parse(text.begin(), text.end(), &finder, nlohmann::detail::input_format_t::json,
                  /*strict=*/false);
  return finder.id;
}

}  // namespace

BridgeCall decode_bridge_call(std::string_view text) {
  BridgeCall call;
  if (auto bounded = json_read::check_bounds(text); !bounded) {
    call.id = find_id(text);
    call.error = "Malformed message: " + bounded.error();
    return call;
  }
  auto message = json_read::parse(text);
  if (!message || !message->is_object()) {
    call.error = "Malformed message: expected a JSON object with `id`, `cmd` and `args`";
    return call;
  }
  auto id_it = message->find("id");
  if (id_it == message->end() || !id_it->is_number_integer()) {
    call.error = "Malformed message: `id` must be an integer";
    return call;
  }
  call.id = *id_it;
  auto cmd_it = message->find("cmd");
  if (cmd_it == message->end() || !cmd_it->is_string()) {
    call.error = "Malformed message: `cmd` must be a string";
    return call;
  }
  call.cmd = cmd_it->get<std::string>();
  if (auto args_it = message->find("args"); args_it != message->end()) {
    if (!args_it->is_object()) {
      call.error = "Malformed message: `args` must be an object";
      return call;
    }
    call.args = std::move(*args_it);
  }
  return call;
}

}  // namespace velkora::web
