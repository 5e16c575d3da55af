/*
 * Opens the store at start-up: the file is checked, rebuilt if damaged, opened, made private and
 * backed up when due. The check comes first because opening may write to the file. A failed check,
 * rebuild or open ends start-up of the store, while trouble with permissions or the backup does
 * not.
 */
#include "database/store_startup.h"

#include "database/db/backups.h"
#include "database/db/store_check.h"
#include "database/db/store_recovery.h"
#include "platform/private_files.h"
#include "util/log.h"

namespace velkora {
namespace {

namespace fs = std::filesystem;

std::string recovery_notice(const Recovery& recovery) {
  // Tells the user the damaged file's new name, whether a backup or an empty database was the
  // starting point, and how many notes were recovered. The settings count goes only to the log.
  std::string notice = "笔记数据库已损坏，损坏的文件已另存为 " +
                       recovery.damaged_copy.filename().string() + "，不会再写入。";
  if (recovery.backup)
    notice += "已从备份 " + recovery.backup->filename().string() + " 恢复，";
  else
    notice += "没有可用的备份，已新建数据库，";
  notice += "并找回 " + std::to_string(recovery.notes_salvaged) + " 条可读的笔记。";
  return notice;
}

void make_store_private(const fs::path& file, const fs::path& backups) {
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    if (auto done = platform::make_private(fs::path(file).concat(suffix)); !done)
      log_error_line(done.error());
  }
  if (auto done = platform::make_private(backups); !done) log_error_line(done.error());
  // Covers backups made by earlier runs too; a failure on a single one is dropped without a log
  // line.
  for (const auto& backup : list_backups(backups)) (void)platform::make_private(backup);
}

}  // namespace

Result<OpenedStore> open_store(const fs::path& file) {
  const fs::path backups = file.parent_path() / "backups";
  auto state = check_store(file);
  // Covers files that are not ours as well as unreadable ones; they are left untouched.
  if (!state) return state.take_error();

  OpenedStore opened;
  if (*state == StoreState::damaged) {
    log_error_line("Database " + file.string() + " is damaged; rebuilding it");
    auto recovery = recover_store(file, backups);
    if (!recovery)
      return fail("The database is damaged and cannot be rebuilt: " + recovery.error());
    opened.notice = recovery_notice(*recovery);
    log_line("Database rebuilt: damaged file kept as " + recovery->damaged_copy.string() + ", " +
             std::to_string(recovery->notes_salvaged) + " notes and " +
             std::to_string(recovery->settings_salvaged) + " settings records salvaged" +
             (recovery->backup ? ", starting from " + recovery->backup->string() : ""));
  }

  auto database = Database::open(file);
  if (!database) return database.take_error();
  opened.database = std::move(database).value();
  make_store_private(file, backups);  // also a store just made, whatever the umask

  // Runs after the check and any rebuild, so a damaged file is not what gets copied. A failure is
  // logged and the store still opens.
  auto backup = back_up_when_due(*opened.database->connection(), backups);
  if (!backup)
    log_error_line("Database backup failed: " + backup.error());
  else if (*backup)
    log_line("Database backed up to " + (*backup)->string());
  return opened;
}

}  // namespace velkora
