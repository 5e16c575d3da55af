/*
 * Encrypts secret texts with XChaCha20-Poly1305 under a random key kept in a file of the user, and
 * decrypts them again. protect_secret() loads the key, making the file on first use, and returns
 * the prefix plus base64 of the sealed bytes; unprotect_secret() takes these steps in reverse and
 * never makes a key. load_key() serves both: create_key() only writes the file, and the bytes in
 * use come from read_key(), so competing creators end up with the same key.
 */
#include "platform/posix/user_secret.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <sodium.h>

namespace velkora::platform {
namespace {

constexpr std::size_t key_bytes = crypto_aead_xchacha20poly1305_ietf_KEYBYTES;
constexpr std::size_t nonce_bytes = crypto_aead_xchacha20poly1305_ietf_NPUBBYTES;
constexpr std::size_t tag_bytes = crypto_aead_xchacha20poly1305_ietf_ABYTES;
constexpr int base64_variant = sodium_base64_VARIANT_ORIGINAL;

std::string errno_text() { return std::strerror(errno); }

Result<void> start_sodium() {
  static std::once_flag once;
  static bool started = false;
  // sodium_init() returns 1 when the library is already running, so only a negative value is a
  // failure. The outcome is kept: after a failed start, later calls fail too.
  std::call_once(once, [] { started = sodium_init() >= 0; });
  if (!started) return fail("The encryption library could not start");
  return {};
}

// The user's key, wiped from memory when it goes.
struct SecretKey {
  std::array<unsigned char, key_bytes> bytes{};
  SecretKey() = default;
  SecretKey(const SecretKey&) = delete;
  SecretKey& operator=(const SecretKey&) = delete;
  ~SecretKey() { sodium_memzero(bytes.data(), bytes.size()); }
};

class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Creates `dir` and any missing parents, each private to the user.
Result<void> make_private_dirs(const std::filesystem::path& dir) {
  std::filesystem::path partial;
  for (const auto& part : dir) {
    // Grows by one part each time: /home/u/.local tries /, /home, /home/u and then the whole path.
    // Directories that exist keep the permissions they have.
    partial /= part;
    if (::mkdir(partial.c_str(), 0700) == 0 || errno == EEXIST) continue;
    // Some file systems refuse even an existing directory (read-only, no write permission).
    const int error = errno;
    struct stat info {};
    if (::stat(partial.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) continue;
    return fail("Cannot create the directory " + partial.string() + ": " + std::strerror(error));
  }
  return {};
}

// Goes on after short writes and interrupted calls. The error carries only the system's text;
// create_key() adds the path.
Result<void> write_all(int fd, const unsigned char* data, std::size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return fail(errno_text());
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return {};
}

Result<void> read_key(const std::filesystem::path& path, SecretKey& key) {
  FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (!fd.valid())
    return fail("Cannot open the secret key file " + path.string() + ": " + errno_text());
  // One byte more than a key, to tell a longer file from a key.
  std::array<unsigned char, key_bytes + 1> buffer{};
  // A proper key ends the loop with a read of 0 at size 32; a longer file fills all 33 bytes and
  // is refused by the size check, as is a shorter one.
  std::size_t size = 0;
  while (size < buffer.size()) {
    ssize_t n = ::read(fd.get(), buffer.data() + size, buffer.size() - size);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      sodium_memzero(buffer.data(), buffer.size());
      return fail("Cannot read the secret key file " + path.string() + ": " + errno_text());
    }
    if (n == 0) break;
    size += static_cast<std::size_t>(n);
  }
  // Copied before the size is checked, so after a failure `key` may hold part of a file and must
  // not be used.
  std::memcpy(key.bytes.data(), buffer.data(), key.bytes.size());
  sodium_memzero(buffer.data(), buffer.size());
  if (size != key_bytes)
    return fail("The secret key file " + path.string() + " is damaged: it must hold exactly " +
                std::to_string(key_bytes) + " bytes");
  return {};
}

// Writes a new key beside `path` and links it into place, so the key file appears whole or not
// at all; when another writer got there first, its key stands.
Result<void> create_key(const std::filesystem::path& path) {
  std::array<unsigned char, 8> tag{};
  randombytes_buf(tag.data(), tag.size());
  std::array<char, tag.size() * 2 + 1> hex{};
  sodium_bin2hex(hex.data(), hex.size(), tag.data(), tag.size());
  // In the same directory because a hard link cannot cross file systems. The 8 random bytes,
  // written as 16 hex digits, keep concurrent writers apart, and O_EXCL refuses a name already
  // taken.
  const auto temporary = path.parent_path() / (path.filename().string() + ".new-" + hex.data());

  FileDescriptor fd(
      ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!fd.valid())
    return fail("Cannot create the secret key file " + temporary.string() + ": " + errno_text());
  SecretKey key;
  randombytes_buf(key.bytes.data(), key.bytes.size());
  auto written = write_all(fd.get(), key.bytes.data(), key.bytes.size());
  // The umask may have taken bits from the mode given to open(), so it is set again. fsync() comes
  // before link(), so the final name does not appear until the key bytes are flushed.
  if (written && (::fchmod(fd.get(), 0600) != 0 || ::fsync(fd.get()) != 0))
    written = fail(errno_text());
  // link() fails with EEXIST where rename() would replace the file, and replacing a key would make
  // everything sealed under it unreadable.
  if (written && ::link(temporary.c_str(), path.c_str()) != 0 && errno != EEXIST)
    written = fail(errno_text());
  ::unlink(temporary.c_str());
  if (!written)
    return fail("Cannot write the secret key file " + path.string() + ": " + written.error());
  return {};
}

// Reads the user's key; `create` makes it first when there is none yet.
Result<void> load_key(SecretKey& key, bool create) {
  auto path = secret_key_path();
  if (!path) return path.take_error();
  // One thread at a time decides whether the key must be made.
  static std::mutex creating;
  // The mutex covers only the threads of this process; between processes, link() in create_key()
  // decides.
  std::lock_guard lock(creating);
  if (create && ::access(path->c_str(), F_OK) != 0) {
    if (errno != ENOENT)
      return fail("Cannot reach the secret key file " + path->string() + ": " + errno_text());
    if (auto dir = make_private_dirs(path->parent_path()); !dir) return dir;
    if (auto created = create_key(*path); !created) return created;
  }
  // Reads the file even right after create_key(), because the key in place may be another
  // process's.
  return read_key(*path, key);
}

std::string unreadable(std::string_view field) {
  return "Cannot read the protected `" + std::string(field) +
         "`: it was not saved by this user on this machine, or it is damaged";
}

}  // namespace

Result<std::filesystem::path> secret_key_path() {
  // Relative values are to be ignored, as the XDG base directory rules say.
  const char* data_home = std::getenv("XDG_DATA_HOME");
  std::filesystem::path base;
  if (data_home && *data_home && std::filesystem::path(data_home).is_absolute()) {
    base = data_home;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || !*home) return fail("Cannot find where to keep the secret key: HOME is not set");
    base = std::filesystem::path(home) / ".local" / "share";
  }
  return base / "velkora" / "secret.key";
}

Result<std::string> protect_secret(std::string_view field, std::string_view plain) {
  if (auto started = start_sodium(); !started) return started.take_error();
  SecretKey key;
  if (auto loaded = load_key(key, true); !loaded) return loaded.take_error();

  // Holds nonce, ciphertext and tag in that order: a text of 5 bytes takes 24 + 5 + 16 = 45.
  std::vector<unsigned char> sealed(nonce_bytes + plain.size() + tag_bytes);
  // The nonce must not repeat under one key; at 24 random bytes a repeat is practically
  // impossible. It also makes the same text encrypt differently each time.
  randombytes_buf(sealed.data(), nonce_bytes);
  unsigned long long sealed_size = 0;
  // The field name is associated data: covered by the tag but not stored, so a value moved to
  // another field does not decrypt.
  crypto_aead_xchacha20poly1305_ietf_encrypt(
      sealed.data() + nonce_bytes, &sealed_size,
      reinterpret_cast<const unsigned char*>(plain.data()), plain.size(),
      reinterpret_cast<const unsigned char*>(field.data()), field.size(), nullptr, sealed.data(),
      key.bytes.data());

  // The length macro counts an ending zero byte: 45 sealed bytes give 60 characters and a size of
  // 61, which the resize below cuts back to 60.
  std::string encoded(sodium_base64_ENCODED_LEN(sealed.size(), base64_variant), '\0');
  sodium_bin2base64(encoded.data(), encoded.size(), sealed.data(), sealed.size(), base64_variant);
  encoded.resize(std::strlen(encoded.c_str()));
  return std::string(protected_secret_prefix) + encoded;
}

Result<std::string> unprotect_secret(std::string_view field, std::string_view stored) {
  if (!stored.starts_with(protected_secret_prefix)) return std::string(stored);
  if (auto started = start_sodium(); !started) return started.take_error();
  const std::string_view encoded = stored.substr(protected_secret_prefix.size());

  // Enough for the whole decoded value: 60 characters give 60 / 4 * 3 + 3 = 48 bytes of room for
  // the 45 needed.
  std::vector<unsigned char> sealed(encoded.size() / 4 * 3 + 3);
  std::size_t sealed_size = 0;
  const char* end = nullptr;
  // Given `end`, the decoder may stop at a foreign character and still report success, so `end`
  // must match the end of the input. The minimum of 24 + 16 = 40 bytes, the size of a sealed empty
  // text, keeps the subtraction that sizes `plain` from wrapping around.
  if (sodium_base642bin(sealed.data(), sealed.size(), encoded.data(), encoded.size(), nullptr,
                        &sealed_size, &end, base64_variant) != 0 ||
      end != encoded.data() + encoded.size() || sealed_size < nonce_bytes + tag_bytes)
    return fail(unreadable(field));

  // Reading never makes a key: a new one could not decrypt anything saved before.
  auto path = secret_key_path();
  if (!path) return fail("Cannot read the protected `" + std::string(field) + "`: " + path.error());
  // Only a missing file is answered here; load_key() reports other trouble with the path in its
  // own words.
  if (::access(path->c_str(), F_OK) != 0 && errno == ENOENT) return fail(unreadable(field));
  SecretKey key;
  if (auto loaded = load_key(key, false); !loaded)
    return fail("Cannot read the protected `" + std::string(field) + "`: " + loaded.error());
  std::string plain(sealed_size - nonce_bytes - tag_bytes, '\0');
  unsigned long long plain_size = 0;
  // The tag is checked against ciphertext and field name, so a wrong key, another field and a
  // changed byte all end in this same failure.
  if (crypto_aead_xchacha20poly1305_ietf_decrypt(
          reinterpret_cast<unsigned char*>(plain.data()), &plain_size, nullptr,
          sealed.data() + nonce_bytes, sealed_size - nonce_bytes,
          reinterpret_cast<const unsigned char*>(field.data()), field.size(), sealed.data(),
          key.bytes.data()) != 0)
    return fail(unreadable(field));
  plain.resize(plain_size);
  return plain;
}

}  // namespace velkora::platform
