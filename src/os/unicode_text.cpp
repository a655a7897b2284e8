#include "os/unicode_text.hpp"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>

namespace vemra::os {
namespace {

struct LowerCaseSingle {
  char32_t code_point;
  char32_t lower;
};

struct LowerCaseMultiple {
  char32_t code_point;
  char32_t lower[3];
  int count;
};

#include "os/lower_case_table.inc"

struct Decoded {
  char32_t code_point;
  std::size_t length;
};

struct Prefix {
  std::size_t length;  // bytes that belong to the (possibly cut) sequence, at least 1
  bool complete;
  char32_t code_point;
};

// Reads the UTF-8 sequence at the start of non-empty bytes. When the bytes do
// not hold a well-formed sequence there, `length` is the maximal ill-formed
// piece that U+FFFD replaces: the lead byte and the continuation bytes that
// could still have led to a well-formed sequence.
Prefix read_prefix(std::string_view bytes) {
  const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
  const std::uint8_t lead = byte(0);
  if (lead < 0x80) return {1, true, lead};
  std::size_t length = 0;
  char32_t code_point = 0;
  std::uint8_t low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return {1, false, 0};
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i >= bytes.size()) return {i, false, 0};
    const std::uint8_t next = byte(i);
    if (next < (i == 1 ? low : 0x80) || next > (i == 1 ? high : 0xBF)) return {i, false, 0};
    code_point = (code_point << 6) | (next & 0x3F);
  }
  return {length, true, code_point};
}

std::optional<Decoded> decode_one(std::string_view bytes) {
  const Prefix prefix = read_prefix(bytes);
  if (!prefix.complete) return std::nullopt;
  return Decoded{prefix.code_point, prefix.length};
}

}  // namespace

void append_utf8(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string lower_case(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const auto decoded = decode_one(text);
    if (!decoded) {
      out.push_back(text.front());
      text.remove_prefix(1);
      continue;
    }
    const char32_t cp = decoded->code_point;
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp >= 'A' && cp <= 'Z' ? cp + ('a' - 'A') : cp));
    } else if (const auto single = std::lower_bound(
                   std::begin(kLowerCaseSingles), std::end(kLowerCaseSingles), cp,
                   [](const LowerCaseSingle& row, char32_t c) { return row.code_point < c; });
               single != std::end(kLowerCaseSingles) && single->code_point == cp) {
      append_utf8(out, single->lower);
    } else if (const auto multiple = std::find_if(
                   std::begin(kLowerCaseMultiples), std::end(kLowerCaseMultiples),
                   [cp](const LowerCaseMultiple& row) { return row.code_point == cp; });
               multiple != std::end(kLowerCaseMultiples)) {
      for (int i = 0; i < multiple->count; ++i) append_utf8(out, multiple->lower[i]);
    } else {
      out.append(text.substr(0, decoded->length));
    }
    text.remove_prefix(decoded->length);
  }
  return out;
}

bool is_white_space(char32_t cp) {
  switch (cp) {
    case 0x0009:
    case 0x000A:
    case 0x000B:
    case 0x000C:
    case 0x000D:
    case 0x0020:
    case 0x0085:
    case 0x00A0:
    case 0x1680:
    case 0x2000:
    case 0x2001:
    case 0x2002:
    case 0x2003:
    case 0x2004:
    case 0x2005:
    case 0x2006:
    case 0x2007:
    case 0x2008:
    case 0x2009:
    case 0x200A:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
      return true;
    default:
      return false;
  }
}

std::string_view trim_white_space(std::string_view text) {
  while (!text.empty()) {
    const auto decoded = decode_one(text);
    if (!decoded || !is_white_space(decoded->code_point)) break;
    text.remove_prefix(decoded->length);
  }
  while (!text.empty()) {
    // Step back to the start of the last code point (at most four bytes).
    std::size_t start = text.size() - 1;
    while (start > 0 && text.size() - start < 4 &&
           (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80) {
      --start;
    }
    const auto decoded = decode_one(text.substr(start));
    if (!decoded || start + decoded->length != text.size() ||
        !is_white_space(decoded->code_point)) {
      break;
    }
    text.remove_suffix(decoded->length);
  }
  return text;
}

bool is_valid_utf8(std::string_view bytes) {
  while (!bytes.empty()) {
    if (static_cast<std::uint8_t>(bytes.front()) < 0x80) {
      bytes.remove_prefix(1);
      continue;
    }
    const auto decoded = decode_one(bytes);
    if (!decoded) return false;
    bytes.remove_prefix(decoded->length);
  }
  return true;
}

std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  while (!bytes.empty()) {
    if (const auto decoded = decode_one(bytes)) {
      out.append(bytes.substr(0, decoded->length));
      bytes.remove_prefix(decoded->length);
    } else {
      append_utf8(out, 0xFFFD);
      bytes.remove_prefix(read_prefix(bytes).length);
    }
  }
  return out;
}

}  // namespace vemra::os
