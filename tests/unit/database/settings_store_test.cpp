/*
 * Saves typed settings records through their store and looks at the same rows both through the
 * store and with raw SQL. The raw view shows what the typed one hides: row ids, protected secrets
 * and damaged values. Secrets are protected with a key that belongs to the user's data directory,
 * so some tests point that directory elsewhere to act as another user. Absent settings, unreadable
 * ones and the port's fallback are checked as separate outcomes.
 */
#include <gtest/gtest.h>

#include "database/db/settings_store.h"
#include "database/storage_fixture.h"
#include "platform/posix/user_secret.h"

namespace velkora {
namespace {

using test::ScopedEnv;
using test::StorageTest;

class SettingsStoreTest : public StorageTest {
 protected:
  // Reads the column without going through the store, so a protected secret is seen in its stored
  // form.
  std::optional<std::string> stored(std::string_view key) const {
    return query_text("SELECT value FROM settings WHERE key = '" + std::string(key) + "'");
  }
};

// The secrets here and below are distinctive texts that occur in no other member, so finding one
// in a stored row can only mean that it leaked.
const AISettings ai{"openai", "gpt", "https://api.example", "sk-plain-123", "be kind"};
const AccountSettings account{"mia", "mia@example.org", "hunter2-secret"};
// Each call builds an equal record, so a test can call it again to get the expected key. Members
// not set here keep their defaults.
VoiceSettings voice_with_key() {
  VoiceSettings voice;
  voice.enable_voice = true;
  voice.stt_engine = "endpoint";
  voice.stt_base_url = "http://stt.example/v1";
  voice.stt_api_key = "sk-stt-456";
  return voice;
}

TEST_F(SettingsStoreTest, RowIdsGrowWithEverySave) {
  auto backend = settings_store<BackendSettings>(*db_);
  auto voice = settings_store<VoiceSettings>(*db_);
  // Saving the backend again deletes its row and inserts a new one: the ids run 1, 2, 3 while only
  // two rows remain. An update in place would have returned 1 again.
  const std::int64_t expected[] = {1, 2, 3};
  auto first = backend.save({8080});
  auto second = voice.save(voice_with_key());
  auto again = backend.save({9090});  // replaces the first row with a new one
  // Pointers avoid copying the results; below, `**` goes first through the pointer and then
  // through the Result.
  const Result<std::int64_t>* results[] = {&first, &second, &again};
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(results[i]->ok()) << "save " << i << ": " << results[i]->error();
    EXPECT_EQ(**results[i], expected[i]) << "save " << i;
  }
  EXPECT_EQ(query_int("SELECT COUNT(*) FROM settings"), 2);
  EXPECT_EQ(backend_port_or_default(*db_), 9090);
}

TEST_F(SettingsStoreTest, NeverSavedOrRemovedIsNone) {
  auto store = settings_store<Live2dSettings>(*db_);
  // Nothing saved is a successful read that holds no value, so `ok()` and `has_value()` must be
  // checked separately.
  auto before = store.get();
  ASSERT_TRUE(before.ok()) << before.error();
  EXPECT_FALSE(before->has_value());

  Live2dSettings settings;
  settings.live2d_model_label = "Hiyori";
  settings.selected_model_option = Live2dModelOption{"l", "v", "p", "n"};
  ASSERT_TRUE(store.save(settings).ok());
  auto saved = store.get();
  ASSERT_TRUE(saved.ok() && saved->has_value());
  ASSERT_TRUE((*saved)->selected_model_option.has_value());
  EXPECT_EQ((*saved)->selected_model_option->model_path, "p");

  ASSERT_TRUE(store.remove().ok());
  ASSERT_TRUE(store.remove().ok()) << "a second remove finds nothing and is fine";
  auto after = store.get();
  ASSERT_TRUE(after.ok()) << after.error();
  EXPECT_FALSE(after->has_value());
}

TEST_F(SettingsStoreTest, BackendPortFallsBackTo8888) {
  struct Case {
    const char* what;
    const char* sql;  // run before reading
    std::uint16_t port;
  };
  // The rows run in order on one database. The two UPDATE statements have no WHERE clause and rely
  // on the row inserted by "saved port"; placed before it they would change nothing, and 8888
  // would prove nothing.
  const Case cases[] = {
      {"nothing saved", "", 8888},
      {"saved port",
       R"(INSERT OR REPLACE INTO settings (key, value) )"
       R"(VALUES ('backend_settings', '{"port":3000}'))",
       3000},
      {"port out of range", R"(UPDATE settings SET value = '{"port":70000}')", 8888},
      {"not JSON", R"(UPDATE settings SET value = 'port=3000')", 8888},
  };
  // An unreadable value gives the default here, whereas the store's own `get()` reports an error
  // for it, as the next test shows.
  for (const auto& c : cases) {
    ASSERT_EQ(exec(c.sql), "") << c.what;
    EXPECT_EQ(backend_port_or_default(*db_), c.port) << c.what;
  }
}

TEST_F(SettingsStoreTest, StoredValueThatDoesNotReadIsAnError) {
  struct Case {
    const char* value;
    // Only the start is compared, because the JSON library's own wording follows its exception
    // name. 1e999 is valid JSON syntax but too large for a double, hence out_of_range instead of
    // parse_error.
    const char* error_start;
  };
  const Case cases[] = {
      {R"({"port":70000})", "field `port`: invalid value"},
      {R"({"port":1} trailing)", "[json.exception.parse_error"},
      {R"()", "[json.exception.parse_error"},
      {R"({"port":1e999})", "[json.exception.out_of_range"},
  };
  for (const auto& c : cases) {
    // INSERT OR REPLACE lets each pass overwrite the value left by the one before.
    ASSERT_EQ(
        exec(std::string(
                 "INSERT OR REPLACE INTO settings (key, value) VALUES ('backend_settings', '") +
             c.value + "')"),
        "");
    auto read = settings_store<BackendSettings>(*db_).get();
    ASSERT_FALSE(read.ok()) << c.value;
    EXPECT_TRUE(read.error().starts_with(c.error_start)) << c.value << " gave " << read.error();
  }
}

TEST_F(SettingsStoreTest, SecretsAreNeverStoredInTheClear) {
  ASSERT_TRUE(settings_store<AISettings>(*db_).save(ai).ok());
  ASSERT_TRUE(settings_store<AccountSettings>(*db_).save(account).ok());
  ASSERT_TRUE(settings_store<VoiceSettings>(*db_).save(voice_with_key()).ok());
  struct Case {
    const char* key;
    std::string plain;
    // Ending the prefix right after "sodium:v1:" checks the marker and the members before it, but
    // not the protected text that follows, which this test does not pin down.
    std::string clear_prefix;  // the stored text up to the secret member
  };
  const Case cases[] = {
      {"ai_settings", ai.api_key,
       R"({"platform":"openai","model":"gpt","base_url":"https://api.example",)"
       R"("api_key":"sodium:v1:)"},
      {"account_settings", account.password,
       R"({"username":"mia","email":"mia@example.org","password":"sodium:v1:)"},
      {"voice_settings", *voice_with_key().stt_api_key,
       R"({"enable_voice":true,"wake_word":"","sleep_word":"","stt_engine":"endpoint",)"
       R"("tts_engine":"","voice_style":"","stt_base_url":"http://stt.example/v1",)"
       R"("stt_api_key":"sodium:v1:)"},
  };
  for (const auto& c : cases) {
    auto text = stored(c.key);
    ASSERT_TRUE(text.has_value()) << c.key;
    EXPECT_EQ(text->find(c.plain), std::string::npos) << c.key << " stored " << *text;
    EXPECT_TRUE(text->starts_with(c.clear_prefix)) << c.key << " stored " << *text;
  }
  // The other half of the check: protection has to be undone on reading, so callers get the plain
  // secret back.
  auto read_ai = settings_store<AISettings>(*db_).get();
  ASSERT_TRUE(read_ai.ok() && read_ai->has_value()) << (read_ai.ok() ? "none" : read_ai.error());
  EXPECT_EQ((*read_ai)->api_key, ai.api_key);
  EXPECT_EQ((*read_ai)->system_prompt, ai.system_prompt);
  auto read_account = settings_store<AccountSettings>(*db_).get();
  ASSERT_TRUE(read_account.ok() && read_account->has_value());
  EXPECT_EQ((*read_account)->password, account.password);
  auto read_voice = settings_store<VoiceSettings>(*db_).get();
  ASSERT_TRUE(read_voice.ok() && read_voice->has_value());
  EXPECT_EQ((*read_voice)->stt_api_key, voice_with_key().stt_api_key);
}

TEST_F(SettingsStoreTest, OldClearValueReadsAsIsAndIsProtectedAtTheNextSave) {
  // The row is written by SQL because a save through the store would protect the password. Without
  // the "sodium:v1:" marker the text is taken as the password itself.
  ASSERT_EQ(exec(R"(INSERT INTO settings (key, value) VALUES ('account_settings', )"
                 R"('{"username":"u","email":"e","password":"old-clear"}'))"),
            "");
  auto store = settings_store<AccountSettings>(*db_);
  auto read = store.get();
  ASSERT_TRUE(read.ok() && read->has_value()) << (read.ok() ? "none" : read.error());
  EXPECT_EQ((*read)->password, "old-clear");

  // Saving the record just read is what converts the row; the read alone leaves it as it was.
  ASSERT_TRUE(store.save(**read).ok());
  EXPECT_EQ(stored("account_settings")->find("old-clear"), std::string::npos);
  auto again = store.get();
  ASSERT_TRUE(again.ok() && again->has_value());
  EXPECT_EQ((*again)->password, "old-clear");
}

TEST_F(SettingsStoreTest, UnreadableSecretFailsNamingItAndChangesNothing) {
  ASSERT_TRUE(settings_store<AISettings>(*db_).save(ai).ok());
  ASSERT_TRUE(settings_store<AccountSettings>(*db_).save(account).ok());
  const std::string ai_text = *stored("ai_settings");
  // Cuts out the protected text from its marker up to the closing quote. This relies on
  // `system_prompt` being written directly after `api_key`: from
  // `"api_key":"sodium:v1:XYZ","system_prompt"` it takes `sodium:v1:XYZ`.
  const std::string blob = ai_text.substr(
      ai_text.find("sodium:v1:"), ai_text.find("\",\"system_prompt") - ai_text.find("sodium:v1:"));

  struct Case {
    const char* what;
    const char* key;
    std::string sql;  // prepares the fault; empty for none
    // Selects the data directory used for reading: the one used for saving, one without a key, or
    // one with a different key.
    enum { this_user, user_without_key, user_with_key } reader;
    const char* field;
  };
  // Order matters, since the faults stay in the rows: the cases that need intact rows come first.
  // The last one uses the blob copied before the damage, which is genuine and read by its own
  // user. It must still fail, because a secret protected as `api_key` may not be read as
  // `password`.
  const Case cases[] = {
      {"another user's key", "ai_settings", "", Case::user_with_key, "api_key"},
      {"another user's key", "account_settings", "", Case::user_with_key, "password"},
      {"no key file", "ai_settings", "", Case::user_without_key, "api_key"},
      {"damaged blob", "ai_settings",
       "UPDATE settings SET value = replace(value, '" + blob +
           "', 'sodium:v1:AAAA') WHERE key = 'ai_settings'",
       Case::this_user, "api_key"},
      {"api_key moved into password", "account_settings",
       "UPDATE settings SET value = json_set(value, '$.password', '" + blob +
           "') WHERE key = 'account_settings'",
       Case::this_user, "password"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(exec(c.sql), "") << c.what;
    // Joins id, value and time into one text, so a rewrite of the row shows up even if the value
    // stays equal.
    const auto before = query_text("SELECT id || value || updated_at FROM settings WHERE key = '" +
                                   std::string(c.key) + "'");
    // Lives until the end of the pass, so the changed directory covers both the key creation and
    // the read.
    std::optional<ScopedEnv> elsewhere;
    if (c.reader != Case::this_user) {
      const char* home = c.reader == Case::user_with_key ? "keyed-user" : "keyless-user";
      elsewhere.emplace("XDG_DATA_HOME", (dir_.path() / home).string());
    }
    // Protecting any text creates this user's key. Without it the case would test a missing key
    // instead of a wrong one.
    if (c.reader == Case::user_with_key) {
      ASSERT_TRUE(platform::protect_secret("x", "makes the key").ok());
    }
    auto read = visit_settings_type(c.key, [&]<class R>(std::type_identity<R>) {
      auto got = settings_store<R>(*db_).get();
      return got.ok() ? std::string("read") : got.error();
    });
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, "Cannot read the protected `" + std::string(c.field) +
                         "`: it was not saved by this user on this machine, or it is damaged")
        << c.what << " / " << c.key;
    EXPECT_EQ(query_text("SELECT id || value || updated_at FROM settings WHERE key = '" +
                         std::string(c.key) + "'"),
              before)
        << c.what << " / " << c.key;
    // A key made while reading could not open the old secret, so a failed read must leave no
    // directory behind.
    EXPECT_FALSE(std::filesystem::exists(dir_.path() / "keyless-user"))
        << c.what << ": reading made a key";
  }
}

}  // namespace
}  // namespace velkora
