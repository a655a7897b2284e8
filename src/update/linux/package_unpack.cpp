/*
 * Extracts a gzip-compressed tar archive into a folder that must not exist yet. Unpacker reads
 * 512-byte blocks through zlib and decodes each ustar header. It collects long names, link targets
 * and pax sizes from extended headers and passes them to write_entry with the next real entry,
 * then clears them. write_entry keeps names, link targets and parent folders inside the
 * destination, rejects duplicates, and counts entries and file bytes against UnpackLimits across
 * the whole archive. The first failure ends the run.
 */
#include "update/package_unpack.hpp"

#include <zlib.h>

#include <array>
#include <charconv>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vemra::desktop::update {
namespace {

namespace fs = std::filesystem;
// Tar stores headers and data in 512-byte blocks, and data is padded to a whole block.
constexpr std::size_t kBlock = 512;
using Block = std::array<char, kBlock>;

// Lets unique_ptr close the gzip stream on every return of unpack_tar_gz.
struct GzCloser {
  void operator()(gzFile_s* file) const { gzclose(file); }
};
using GzFile = std::unique_ptr<gzFile_s, GzCloser>;

// A field of a tar header: its text up to the first NUL.
std::string_view field(const Block& header, std::size_t offset, std::size_t length) {
  std::string_view text(header.data() + offset, length);
  return text.substr(0, text.find('\0'));
}

// Numeric fields are octal text padded with spaces or NULs: "0000644 " gives 420. A field that is
// all padding reads as 0, and any non-octal digit or trailing text gives nothing.
std::optional<std::uint64_t> octal(std::string_view text) {
  while (!text.empty() && (text.front() == ' ')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.remove_suffix(1);
  if (text.empty()) return 0;
  std::uint64_t value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 8);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

bool checksum_matches(const Block& header) {
  auto stored = octal(field(header, 148, 8));
  if (!stored) return false;
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < kBlock; ++i) {
    // Every byte is summed as unsigned, with the checksum field itself counted as eight spaces (8
    // × 32 = 256), as it was when the sum was made.
    sum += (i >= 148 && i < 156) ? static_cast<unsigned char>(' ')
                                 : static_cast<unsigned char>(header[i]);
  }
  return sum == *stored;
}

bool is_zero(const Block& block) {
  for (char c : block) {
    if (c != 0) return false;
  }
  return true;
}

// The entry's name as a relative path inside the folder, or nothing when it
// is absolute or climbs out.
std::optional<fs::path> safe_relative(std::string_view name) {
  // Empty and "." parts are dropped and any ".." rejects the name: "./bin//app" becomes bin/app,
  // "a/../b" gives nothing, and "." gives an empty path.
  if (name.empty() || name.front() == '/') return std::nullopt;
  fs::path result;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t at = name.find('/', start);
    std::string_view part =
        name.substr(start, at == std::string_view::npos ? name.npos : at - start);
    if (part == "..") return std::nullopt;
    if (!part.empty() && part != ".") result /= fs::path(std::string(part));
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return result;
}

// A link's target stays inside when, read from the link's own folder (a real
// folder: no entry lies behind a link), it climbs no higher than the top and
// climbs only before it descends, so no ".." is taken from where another
// link leads.
bool link_stays_inside(const fs::path& link, std::string_view target) {
  if (target.empty() || target.front() == '/') return false;
  // depth counts the folders above the link: for lib/x/so it is 2, so ../../y is allowed, while
  // ../../../y, or a/../b with its ".." after descending, is not.
  std::ptrdiff_t depth = std::distance(link.parent_path().begin(), link.parent_path().end());
  bool descended = false;
  std::size_t start = 0;
  while (start <= target.size()) {
    std::size_t at = target.find('/', start);
    std::string_view part =
        target.substr(start, at == std::string_view::npos ? target.npos : at - start);
    if (part == "..") {
      if (descended || --depth < 0) return false;
    } else if (!part.empty() && part != ".") {
      descended = true;
    }
    if (at == std::string_view::npos) break;
    start = at + 1;
  }
  return true;
}

// The values of a pax extended header that name an entry.
void read_pax(std::string_view records, std::optional<std::string>& path,
              std::optional<std::string>& link, std::uint64_t& size, bool& has_size) {
  // Records read "LEN key=value" plus a newline, with LEN counting the whole record: "20
  // path=bin/app.bin" with its newline is 20 bytes and yields the path bin/app.bin. A malformed
  // length stops reading and keeps what came before; other keys are ignored.
  while (!records.empty()) {
    std::size_t space = records.find(' ');
    std::size_t length = 0;
    if (space == records.npos ||
        std::from_chars(records.data(), records.data() + space, length).ec != std::errc() ||
        length <= space + 1 || length > records.size()) {
      return;
    }
    // length - space - 2 drops the length, its space and the newline: for the record above, 20 - 2
    // - 2 leaves the 16 bytes of path=bin/app.bin.
    std::string_view record = records.substr(space + 1, length - space - 2);  // no newline
    std::size_t equals = record.find('=');
    if (equals != record.npos) {
      std::string_view key = record.substr(0, equals);
      std::string value(record.substr(equals + 1));
      if (key == "path") path = value;
      if (key == "linkpath") link = value;
      if (key == "size") {
        std::uint64_t parsed = 0;
        if (std::from_chars(value.data(), value.data() + value.size(), parsed).ec == std::errc()) {
          size = parsed;
          has_size = true;
        }
      }
    }
    records.remove_prefix(length);
  }
}

class Unpacker {
 public:
  Unpacker(gzFile_s* in, fs::path destination, UnpackLimits limits)
      : in_(in), root_(std::move(destination)), limits_(limits) {}

  Status run() {
    std::error_code ec;
    // Only a fresh folder is filled, so nothing left there earlier can be taken for an entry or
    // followed as a link.
    if (fs::exists(root_, ec)) return Error{"unpack: " + root_.string() + " already exists"};
    if (!fs::create_directories(root_, ec)) {
      return Error{"unpack: cannot create " + root_.string() + ": " + ec.message()};
    }
    // Values from extended headers wait here for the next real entry.
    std::optional<std::string> long_name, long_link;
    std::uint64_t pax_size = 0;
    bool has_pax_size = false;
    while (true) {
      Block header{};
      if (!read_block(header)) return Error{"unpack: the archive ends early"};
      // One zero block ends the archive; a second one after it is never read.
      if (is_zero(header)) return {};
      if (!checksum_matches(header)) return Error{"unpack: a damaged tar header"};
      auto stored_size = octal(field(header, 124, 12));
      if (!stored_size) return Error{"unpack: a damaged entry size"};
      const char type = header[156];

      if (type == 'x' || type == 'L' || type == 'K' || type == 'g') {
        std::string data;
        // Extended data is read into memory, so it is capped at 1 MiB; a 'g' header's data is read
        // only to be skipped.
        if (*stored_size > (1 << 20)) return Error{"unpack: an extended header too large"};
        if (auto read = read_data(*stored_size, data); !read) return read;
        if (type == 'x') read_pax(data, long_name, long_link, pax_size, has_pax_size);
        if (type == 'L') long_name = data.substr(0, data.find('\0'));
        if (type == 'K') long_link = data.substr(0, data.find('\0'));
        continue;
      }

      // A long name replaces both header name fields; otherwise a ustar prefix, when present, goes
      // before the name with a slash.
      std::string name = long_name.value_or(std::string());
      if (!long_name) {
        std::string prefix(field(header, 345, 155));
        name = std::string(field(header, 0, 100));
        if (field(header, 257, 5) == "ustar" && !prefix.empty()) name = prefix.append("/") += name;
      }
      std::string link = long_link.value_or(std::string(field(header, 157, 100)));
      // A pax header's size stands for the entry it precedes.
      std::uint64_t size = *stored_size;
      if (has_pax_size) size = pax_size;
      // Clearing these after each real entry keeps one extended header from applying to the
      // entries after it.
      long_name.reset();
      long_link.reset();
      has_pax_size = false;

      auto mode = octal(field(header, 100, 8));
      if (!mode) return Error{"unpack: a damaged entry mode"};
      if (auto entry = write_entry(name, type, link, size, *mode); !entry) return entry;
    }
  }

 private:
  bool read_block(Block& block) {
    return gzread(in_, block.data(), kBlock) == static_cast<int>(kBlock);
  }

  Status read_data(std::uint64_t size, std::string& out) {
    Block block{};
    for (std::uint64_t left = size; left > 0;) {
      if (!read_block(block)) return Error{"unpack: the archive ends early"};
      // Only size bytes are kept and the rest of the last block is padding, so 700 bytes take 512
      // and then 188.
      std::size_t take = left < kBlock ? static_cast<std::size_t>(left) : kBlock;
      out.append(block.data(), take);
      left -= take;
    }
    return {};
  }

  Status count_bytes(std::uint64_t size) {
    // Written as a subtraction so the sum cannot overflow: with a limit of 100 and 90 written, a
    // 20-byte file fails since 90 > 80.
    if (size > limits_.bytes || written_ > limits_.bytes - size) {
      return Error{"unpack: the package unpacks to more than its limit"};
    }
    written_ += size;
    return {};
  }

  Status count_entry() {
    // Counts every created path, including folders made along the way, against the entry limit.
    if (entries_ >= limits_.entries) {
      return Error{"unpack: the package holds more than " + std::to_string(limits_.entries) +
                   " entries"};
    }
    ++entries_;
    return {};
  }

  // No entry may be written through a link of the archive: every folder on
  // its way must be a real folder.
  Status check_parents(const fs::path& relative) {
    fs::path at = root_;
    for (const auto& part : relative.parent_path()) {
      at /= part;
      std::error_code ec;
      // symlink_status does not follow links, so a link standing where a folder is expected is
      // seen as a link and rejected.
      auto status = fs::symlink_status(at, ec);
      if (status.type() == fs::file_type::not_found) {
        // A folder the archive names only on the way counts as an entry too.
        if (auto counted = count_entry(); !counted) return counted;
        fs::create_directories(at, ec);
        if (ec) return Error{"unpack: cannot create " + at.string() + ": " + ec.message()};
      } else if (status.type() != fs::file_type::directory) {
        return Error{"unpack: " + relative.string() + " lies behind a link or a file"};
      }
    }
    return {};
  }

  Status write_entry(const std::string& name, char type, const std::string& link,
                     std::uint64_t size, std::uint64_t mode) {
    // The checks read the whole text, the system only up to a NUL: a name
    // holding one would be checked as one path and created as another.
    if (name.find('\0') != std::string::npos || link.find('\0') != std::string::npos) {
      // The message uses c_str, so it prints the name only up to its NUL.
      return Error{"unpack: the entry \"" + std::string(name.c_str()) + "\" holds a NUL"};
    }
    auto relative = safe_relative(name);
    if (!relative) return Error{"unpack: the entry \"" + name + "\" leaves the folder"};
    // '0', NUL and '7' are written as plain files; every type other than these, folders and
    // symbolic links is refused below.
    const bool regular = type == '0' || type == '\0' || type == '7';
    if (relative->empty()) {
      if (type == '5') return {};  // the top folder itself
      return Error{"unpack: an entry without a name"};
    }
    if (auto counted = count_entry(); !counted) return counted;
    if (auto parents = check_parents(*relative); !parents) return parents;
    const fs::path target = root_ / *relative;
    std::error_code ec;
    auto existing = fs::symlink_status(target, ec).type();
    // Only the permission bits are kept, so set-id and sticky bits in the header are dropped.
    const auto perms = static_cast<fs::perms>(mode & 0777);

    // A folder may be named twice, or after check_parents made it for a file inside; an existing
    // folder is accepted.
    if (type == '5') {
      if (existing == fs::file_type::not_found)
        fs::create_directory(target, ec);
      else if (existing != fs::file_type::directory)
        ec = std::make_error_code(std::errc::file_exists);
      // Owner permissions are added so later entries can still be created inside, whatever mode
      // the header gives.
      if (!ec) fs::permissions(target, perms | fs::perms::owner_all, ec);
      if (ec) return Error{"unpack: cannot create " + target.string() + ": " + ec.message()};
      return {};
    }
    // Any existing path, including a link made earlier, is refused, so no file or link is written
    // over another entry.
    if (existing != fs::file_type::not_found) {
      return Error{"unpack: the entry \"" + name + "\" comes twice"};
    }
    if (type == '2') {
      if (!link_stays_inside(*relative, link)) {
        return Error{"unpack: the link \"" + name + "\" points outside the folder"};
      }
      // The target text is stored as given, never resolved, once link_stays_inside has accepted
      // it.
      fs::create_symlink(link, target, ec);
      if (ec) return Error{"unpack: cannot create " + target.string() + ": " + ec.message()};
      return {};
    }
    if (!regular) {
      return Error{"unpack: the entry \"" + name + "\" is not a file, folder or link"};
    }
    // Bytes are counted before the file is opened, so an oversized entry creates no file.
    if (auto counted = count_bytes(size); !counted) return counted;
    std::ofstream out(target, std::ios::binary);
    Block block{};
    for (std::uint64_t left = size; left > 0;) {
      if (!read_block(block)) return Error{"unpack: the archive ends early"};
      std::size_t take = left < kBlock ? static_cast<std::size_t>(left) : kBlock;
      out.write(block.data(), static_cast<std::streamsize>(take));
      left -= take;
    }
    out.close();
    if (!out) return Error{"unpack: cannot write " + target.string()};
    fs::permissions(target, perms, ec);
    if (ec) return Error{"unpack: cannot set the mode of " + target.string()};
    return {};
  }

  gzFile_s* in_;
  fs::path root_;
  UnpackLimits limits_;
  // Running totals for the whole archive: bytes of regular files in written_, created paths in
  // entries_.
  std::uintmax_t written_ = 0;
  std::uintmax_t entries_ = 0;
};

}  // namespace

Status unpack_tar_gz(const fs::path& archive, const fs::path& destination, UnpackLimits limits) {
  GzFile in(gzopen(archive.c_str(), "rb"));
  if (!in) return Error{"unpack: cannot open " + archive.string()};
  return Unpacker(in.get(), destination, limits).run();
}

}  // namespace vemra::desktop::update
