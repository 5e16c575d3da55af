/*
 * Checks how secrets are sealed with a key file that belongs to the user, and how they are opened
 * again. The fixture points XDG_DATA_HOME into a temporary directory, so the key is made there on
 * first use and is shared by the calls within one test. A stored value without the exact prefix
 * passes through as clear text; one with the prefix must open under the same field name or fail.
 */
#include "platform/posix/user_secret.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include <gtest/gtest.h>

namespace velkora::platform {
namespace {

using namespace std::string_literals;

// Sets an environment variable while it lives, then puts back what was there.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied before the change below, which may invalidate the pointer.
    if (const char* old = std::getenv(name)) old_ = old;
    // A null value removes the variable, which the key path tests need.
    if (value)
      ::setenv(name, value, 1);
    else
      ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }

 private:
  // Just the pointer is kept, so the name must outlive the object; the tests pass literals.
  const char* name_;
  std::optional<std::string> old_;
};

class UserSecretTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "velkora-secret-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so pattern holds the real path afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    data_home_.emplace("XDG_DATA_HOME", (dir_ / "data").c_str());
  }
  void TearDown() override {
    // Puts the variable back before the directory it points into is removed.
    data_home_.reset();
    // A failed cleanup is ignored and does not throw.
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
  }

  std::filesystem::path key_file() const { return dir_ / "data" / "velkora" / "secret.key"; }

  std::string key_bytes() const {
    std::ifstream in(key_file(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }

  void write_key_file(const std::string& bytes) const {
    std::filesystem::create_directories(key_file().parent_path());
    std::ofstream(key_file(), std::ios::binary) << bytes;
  }

  // One text serves all causes and varies just in the field, so the tests can compare whole
  // messages.
  static std::string unreadable(const char* field) {
    return "Cannot read the protected `"s + field +
           "`: it was not saved by this user on this machine, or it is damaged";
  }

  std::filesystem::path dir_;
  std::optional<ScopedEnv> data_home_;
};

TEST_F(UserSecretTest, SecretRoundTrips) {
  // The s suffix keeps the bytes after the NUL, which a plain literal would lose. The last value
  // begins with the prefix but is still a clear secret, so it must be sealed like the others.
  const std::string plains[] = {"",
                                "sk-abc123",
                                "pässwörd 秘密",
                                "with\0nul"s,
                                std::string(10000, 'k'),
                                "sodium:v1:looks protected but is not"};
  for (const auto& plain : plains) {
    auto sealed = protect_secret("api_key", plain);
    ASSERT_TRUE(sealed.ok()) << sealed.error();
    EXPECT_TRUE(sealed->starts_with(protected_secret_prefix)) << *sealed;
    // An empty string is found in any text, and a very short one could turn up by chance.
    if (plain.size() > 3) {
      EXPECT_EQ(sealed->find(plain), std::string::npos) << plain;
    }
    auto opened = unprotect_secret("api_key", *sealed);
    ASSERT_TRUE(opened.ok()) << opened.error();
    EXPECT_EQ(*opened, plain);
  }
}

TEST_F(UserSecretTest, SameSecretSealsDifferentlyEachTime) {
  // Equal results would show from the stored text alone that two secrets are the same.
  auto first = protect_secret("password", "same"), second = protect_secret("password", "same");
  ASSERT_TRUE(first.ok() && second.ok());
  EXPECT_NE(*first, *second);
}

TEST_F(UserSecretTest, KeyIsMadeOnceAndPrivate) {
  ASSERT_FALSE(std::filesystem::exists(key_file()));
  ASSERT_TRUE(protect_secret("api_key", "a").ok());
  // Kept to compare with the file after a second sealing; a new key would make values sealed
  // earlier unreadable.
  const std::string key = key_bytes();
  EXPECT_EQ(key.size(), 32u);
  ASSERT_TRUE(protect_secret("api_key", "b").ok());
  EXPECT_EQ(key_bytes(), key) << "a second protection replaced the key";

  struct stat file {
  }, dir{};
  ASSERT_EQ(::stat(key_file().c_str(), &file), 0);
  ASSERT_EQ(::stat(key_file().parent_path().c_str(), &dir), 0);
  EXPECT_EQ(file.st_mode & 07777, 0600u);
  EXPECT_EQ(dir.st_mode & 07777, 0700u);
  // Nothing else is left beside the key.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(key_file().parent_path()),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(UserSecretTest, KeyFileOfTheWrongSizeIsRefused) {
  // Empty, one byte short and one byte too long: an existing file must hold exactly 32 bytes, and
  // any other is an error.
  for (std::size_t size : {0u, 31u, 33u}) {
    write_key_file(std::string(size, 'k'));
    auto sealed = protect_secret("api_key", "a");
    ASSERT_FALSE(sealed.ok()) << size << " bytes";
    EXPECT_EQ(sealed.error(), "The secret key file " + key_file().string() +
                                  " is damaged: it must hold exactly 32 bytes")
        << size << " bytes";
  }
}

TEST_F(UserSecretTest, ClearValueIsReturnedUnchanged) {
  // The prefix is matched exactly, so another version number or upper case counts as clear text.
  for (std::string stored : {"", "sk-old", "sodium:v2:x", "SODIUM:V1:x"}) {
    auto opened = unprotect_secret("api_key", stored);
    ASSERT_TRUE(opened.ok()) << stored;
    EXPECT_EQ(*opened, stored);
  }
}

TEST_F(UserSecretTest, DamagedOrMisplacedValueFailsNamingTheField) {
  auto sealed = protect_secret("api_key", "sk-secret");
  ASSERT_TRUE(sealed.ok());
  std::string flipped = *sealed;
  // Swaps the middle character for A, or for B if it is A already, so it surely changes. The
  // result is still valid base64, so it is the integrity check that must notice.
  flipped[flipped.size() / 2] = flipped[flipped.size() / 2] == 'A' ? 'B' : 'A';
  struct Case {
    const char* what;
    const char* field;
    std::string stored;
  };
  // The first row shows that the field name is bound to the sealed value. Cutting four characters
  // removes one whole base64 group, and "AAAA" decodes to just three bytes.
  const Case cases[] = {
      {"sealed for another field", "password", *sealed},
      {"a changed character", "api_key", flipped},
      {"cut short", "api_key", sealed->substr(0, sealed->size() - 4)},
      {"nothing after the prefix", "api_key", "sodium:v1:"},
      {"too short to hold a nonce", "api_key", "sodium:v1:AAAA"},
      {"not base64", "api_key", "sodium:v1:!!!!"},
      {"trailing text", "api_key", *sealed + " "},
  };
  for (const auto& c : cases) {
    auto opened = unprotect_secret(c.field, c.stored);
    ASSERT_FALSE(opened.ok()) << c.what;
    EXPECT_EQ(opened.error(), unreadable(c.field)) << c.what;
  }
}

TEST_F(UserSecretTest, KeyPathFollowsTheDataHome) {
  struct Case {
    const char* data_home;  // nullptr: unset
    const char* home;
    std::string expected;
  };
  const Case cases[] = {
      {"/x/data", "/home/u", "/x/data/velkora/secret.key"},
      {nullptr, "/home/u", "/home/u/.local/share/velkora/secret.key"},
      {"", "/home/u", "/home/u/.local/share/velkora/secret.key"},
      {"relative/dir", "/home/u", "/home/u/.local/share/velkora/secret.key"},
  };
  for (const auto& c : cases) {
    // Both are put back at the end of each round, so no row sees the values of the one before.
    ScopedEnv data_home("XDG_DATA_HOME", c.data_home), home("HOME", c.home);
    auto path = secret_key_path();
    ASSERT_TRUE(path.ok()) << path.error();
    EXPECT_EQ(path->string(), c.expected) << (c.data_home ? c.data_home : "(unset)");
  }
  ScopedEnv data_home("XDG_DATA_HOME", nullptr), home("HOME", nullptr);
  EXPECT_FALSE(secret_key_path().ok()) << "neither XDG_DATA_HOME nor HOME";
}

TEST_F(UserSecretTest, MissingParentDirectoriesAreMadePrivate) {
  // Overrides the fixture's value for this test and is undone before TearDown runs.
  ScopedEnv data_home("XDG_DATA_HOME", (dir_ / "deep" / "er").c_str());
  ASSERT_TRUE(protect_secret("api_key", "a").ok());
  struct stat info {};
  // Looks at the outermost new directory, since the private mode must hold for each one made and
  // not just for the last.
  ASSERT_EQ(::stat((dir_ / "deep").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  EXPECT_TRUE(std::filesystem::exists(dir_ / "deep" / "er" / "velkora" / "secret.key"));
}

}  // namespace
}  // namespace velkora::platform
