#include "command_table.h"

#include <algorithm>
#include <array>

#include "database/note_commands.h"
#include "database/settings_commands.h"
#include "python_bridge/service_commands.h"
#include "websocket/ws_commands.h"
#include "windows/python_backend_commands.h"
#include "windows/window_commands.h"

namespace velkora {
namespace {

constexpr CommandThread task = CommandThread::task;

constexpr std::array<Command, 28> commands{{
    {"get_notes", task, get_notes_command},
    {"get_note", task, get_note_command},
    {"add_note", task, add_note_command},
    {"update_note", task, update_note_command},
    {"delete_note", task, delete_note_command},
    {"batch_delete_notes", task, batch_delete_notes_command},
    {"get_startup_notice", task, get_startup_notice_command},
    {"get_settings", task, get_settings_command},
    {"save_settings", task, save_settings_command},
    {"update_settings", task, update_settings_command},
    {"delete_settings", task, delete_settings_command},
    {"set_setting", task, set_setting_command},
    {"sync_all_settings", task, sync_all_settings_command},
    {"chat", task, chat_command},
    {"start_python_backend", task, start_python_backend_command},
    {"stop_python_backend", task, stop_python_backend_command},
    {"get_backend_status", CommandThread::ui, get_backend_status_command},
    {"ws_connect", task, ws_connect_command},
    {"ws_send", task, ws_send_command},
    {"ws_send_tts_done", task, ws_send_tts_done_command},
    {"ws_is_connected", task, ws_is_connected_command},
    {"open_window", task, open_window_command},
    {"open_note_window", task, open_note_window_command},
    {"show_window", task, show_window_command},
    {"hide_window", task, hide_window_command},
    {"focus_window", task, focus_window_command},
    {"close_window", task, close_window_command},
    {"toggle_window", task, toggle_window_command},
}};

}  // namespace

std::span<const Command> command_table() { return commands; }

const Command* find_command(std::string_view name) {
  auto it = std::find_if(commands.begin(), commands.end(),
                         [name](const Command& command) { return command.name == name; });
  return it == commands.end() ? nullptr : &*it;
}

}  // namespace velkora
