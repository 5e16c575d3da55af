// Build tool: packs the front end's built directory into the executable.
//
//   pack_assets <ui dist dir> <blob out> <assembly out> <table source out>
//
// Every file is gzip-compressed (level 9) and the results are concatenated into the blob; the
// assembly file pulls the blob in with .incbin, so large files never pass through the C++
// compiler; the table source lists each file's path, MIME type, slice of the blob and original
// size, sorted by path. The output depends only on the files: no timestamps, a fixed order. An
// output whose content is unchanged is left untouched, so incremental builds stay quick.

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#define ZLIB_CONST  // lets zlib read from const input
#include <zlib.h>

#include "util/result.h"

namespace fs = std::filesystem;
using velkora::fail;
using velkora::Result;

namespace {

struct PackedFile {
  std::string path;  // relative, forward slashes
  std::size_t size = 0;
  std::size_t offset = 0;  // where its gzip data starts in the blob
  std::size_t gzip_size = 0;
};

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// By extension; anything unknown (e.g. a Live2D .moc3) is served as opaque bytes.
std::string_view mime_type_for(std::string_view path) {
  const auto dot = path.rfind('.');
  const auto slash = path.rfind('/');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return "application/octet-stream";
  }
  const std::string ext = lower(path.substr(dot + 1));
  struct Entry {
    std::string_view ext;
    std::string_view mime;
  };
  static constexpr Entry types[] = {
      {"html", "text/html; charset=utf-8"},
      {"htm", "text/html; charset=utf-8"},
      {"js", "text/javascript; charset=utf-8"},
      {"mjs", "text/javascript; charset=utf-8"},
      {"css", "text/css; charset=utf-8"},
      {"json", "application/json; charset=utf-8"},
      {"map", "application/json; charset=utf-8"},
      {"svg", "image/svg+xml; charset=utf-8"},
      {"txt", "text/plain; charset=utf-8"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"webp", "image/webp"},
      {"ico", "image/x-icon"},
      {"wav", "audio/wav"},
      {"mp3", "audio/mpeg"},
      {"ogg", "audio/ogg"},
      {"woff", "font/woff"},
      {"woff2", "font/woff2"},
      {"ttf", "font/ttf"},
      {"wasm", "application/wasm"},
  };
  for (const auto& entry : types) {
    if (entry.ext == ext) return entry.mime;
  }
  return "application/octet-stream";
}

Result<std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail("cannot open " + path.string());
  std::string data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return fail("cannot read " + path.string());
  return data;
}

// One gzip member at level 9. zlib's default gzip header carries no name and a zero mtime.
Result<std::string> gzip(std::string_view data, const std::string& name) {
  if (data.size() >= std::numeric_limits<uInt>::max()) return fail(name + " is too large to embed");
  z_stream stream{};
  if (deflateInit2(&stream, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
    return fail("cannot start compressing " + name);
  }
  std::string out(deflateBound(&stream, static_cast<uLong>(data.size())), '\0');
  stream.next_in = reinterpret_cast<const Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  const int status = deflate(&stream, Z_FINISH);
  const auto written = stream.total_out;
  deflateEnd(&stream);
  if (status != Z_STREAM_END) return fail("cannot compress " + name);
  out.resize(written);
  return out;
}

// Replaces `path` only when its content differs, through a temporary file so a reader never
// sees half of it.
Result<void> write_if_changed(const fs::path& path, std::string_view content) {
  if (auto existing = read_file(path); existing.ok() && *existing == content) return {};
  const fs::path temporary = path.string() + ".tmp";
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    out.close();
    if (!out) return fail("cannot write " + temporary.string());
  }
  std::error_code error;
  fs::rename(temporary, path, error);
  if (error) return fail("cannot replace " + path.string() + ": " + error.message());
  return {};
}

// A C++ string literal; octal escapes (always three digits) keep any byte unambiguous.
std::string cpp_literal(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\' || byte < 0x20 || byte >= 0x7f) {
      char escaped[5];
      std::snprintf(escaped, sizeof escaped, "\\%03o", byte);
      out += escaped;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

// A GNU assembler string: only quotes and backslashes need escaping in a file name.
std::string asm_literal(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + "\"";
}

Result<std::vector<fs::path>> list_files(const fs::path& root) {
  std::error_code error;
  if (!fs::is_directory(root, error)) return fail(root.string() + " is not a directory");
  std::vector<fs::path> files;
  for (fs::recursive_directory_iterator it(root, error), end; it != end; it.increment(error)) {
    if (error) break;
    if (it->is_regular_file(error)) files.push_back(it->path());
  }
  if (error) return fail("cannot list " + root.string() + ": " + error.message());
  if (files.empty()) return fail(root.string() + " holds no files; was the front end built?");
  return files;
}

std::string assembly_source(const fs::path& blob) {
  return "/* Generated by tools/pack_assets.cpp: the front end's files, gzip-compressed. */\n"
         "  .section .rodata.velkora_assets,\"a\",@progbits\n"
         "  .global velkora_assets_blob\n"
         "  .type velkora_assets_blob, @object\n"
         "  .balign 16\n"
         "velkora_assets_blob:\n"
         "  .incbin " +
         asm_literal(fs::absolute(blob).string()) +
         "\n"
         "  .size velkora_assets_blob, . - velkora_assets_blob\n"
         "  .section .note.GNU-stack,\"\",@progbits\n";
}

std::string table_source(const std::vector<PackedFile>& files, std::size_t blob_size) {
  std::ostringstream out;
  out << "// Generated by tools/pack_assets.cpp from the front end's build; do not edit.\n"
         "#include <cstddef>\n\n"
         "#include \"shell/assets_table.h\"\n\n"
         "extern \"C\" const unsigned char velkora_assets_blob["
      << blob_size
      << "];\n\n"
         "namespace velkora::detail {\n\n"
         "constinit const EmbeddedAsset embedded_asset_table[] = {\n";
  for (const auto& file : files) {
    out << "    {" << cpp_literal(file.path) << ", " << cpp_literal(mime_type_for(file.path))
        << ", {velkora_assets_blob + " << file.offset << ", " << file.gzip_size << "}, "
        << file.size << "},\n";
  }
  out << "};\n\n"
         "constinit const std::size_t embedded_asset_count = "
      << files.size() << ";\n\n}  // namespace velkora::detail\n";
  return out.str();
}

Result<void> pack(const fs::path& root, const fs::path& blob_out, const fs::path& asm_out,
                  const fs::path& table_out) {
  auto listed = list_files(root);
  if (!listed) return listed.take_error();

  std::vector<PackedFile> files;
  for (const auto& file : *listed) {
    std::string relative = file.lexically_relative(root).generic_string();
    if (relative.empty() || relative.starts_with("../")) {
      return fail("cannot name " + file.string() + " relative to " + root.string());
    }
    files.push_back({std::move(relative)});
  }
  // Byte order, the same order the runtime's binary search compares in.
  std::sort(files.begin(), files.end(),
            [](const PackedFile& a, const PackedFile& b) { return a.path < b.path; });

  std::string blob;
  for (auto& file : files) {
    auto data = read_file(root / file.path);
    if (!data) return data.take_error();
    auto packed = gzip(*data, file.path);
    if (!packed) return packed.take_error();
    file.size = data->size();
    file.offset = blob.size();
    file.gzip_size = packed->size();
    blob += *packed;
  }

  // The blob first: the other two outputs refer to it.
  if (auto written = write_if_changed(blob_out, blob); !written) return written;
  if (auto written = write_if_changed(asm_out, assembly_source(blob_out)); !written) return written;
  return write_if_changed(table_out, table_source(files, blob.size()));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s <ui dist dir> <blob out> <assembly out> <table source out>\n",
                 argc > 0 ? argv[0] : "pack_assets");
    return 2;
  }
  // "dist/" and "dist" must name files alike, so the root loses any trailing separator.
  fs::path root = fs::path(argv[1]).lexically_normal();
  if (!root.has_filename() && root.has_parent_path()) root = root.parent_path();
  const auto packed = pack(root, argv[2], argv[3], argv[4]);
  if (!packed) {
    std::fprintf(stderr, "pack_assets: %s\n", packed.error().c_str());
    return 1;
  }
  return 0;
}
