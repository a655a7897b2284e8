#include "os/credential_store.hpp"

namespace vemra::os {
namespace {

CredentialError too_long(const std::string& attribute, std::size_t length, std::size_t limit) {
  return {CredentialErrorKind::too_long, "Attribute '" + attribute + "' is longer than the " +
                                             std::to_string(limit) + " the platform allows (" +
                                             std::to_string(length) + ")"};
}

CredentialError invalid(const std::string& attribute, const std::string& reason) {
  return {CredentialErrorKind::invalid_attribute,
          "Attribute '" + attribute + "' is invalid: " + reason};
}

// A name the store keeps as a NUL-terminated wide string.
std::optional<CredentialError> check_name(const std::string& attribute, const std::string& value,
                                          std::size_t limit) {
  if (value.size() > limit) return too_long(attribute, value.size(), limit);
  if (!utf8_to_utf16le(value)) return invalid(attribute, "not valid UTF-8 text");
  if (value.find('\0') != std::string::npos) return invalid(attribute, "contains a NUL character");
  return std::nullopt;
}

void put_unit(std::vector<std::uint8_t>& out, std::uint32_t unit) {
  out.push_back(static_cast<std::uint8_t>(unit & 0xFF));
  out.push_back(static_cast<std::uint8_t>(unit >> 8));
}

void put_utf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

CredentialError no_entry_error() {
  return {CredentialErrorKind::no_entry, "No matching entry found in secure storage"};
}

std::optional<std::vector<std::uint8_t>> utf8_to_utf16le(std::string_view text) {
  std::vector<std::uint8_t> out;
  out.reserve(text.size() * 2);
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::uint32_t cp = 0;
    std::size_t extra = 0;
    std::uint32_t min = 0;
    if (lead < 0x80) {
      cp = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      cp = lead & 0x1F, extra = 1, min = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      cp = lead & 0x0F, extra = 2, min = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      cp = lead & 0x07, extra = 3, min = 0x10000;
    } else {
      return std::nullopt;
    }
    if (i + extra >= text.size() && extra > 0) return std::nullopt;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return std::nullopt;
      cp = (cp << 6) | (next & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
    i += extra + 1;
    if (cp >= 0x10000) {
      cp -= 0x10000;
      put_unit(out, 0xD800 + (cp >> 10));
      put_unit(out, 0xDC00 + (cp & 0x3FF));
    } else {
      put_unit(out, cp);
    }
  }
  return out;
}

std::optional<std::string> utf16le_to_utf8(const std::vector<std::uint8_t>& bytes) {
  if (bytes.size() % 2 != 0) return std::nullopt;
  std::string out;
  out.reserve(bytes.size());
  const std::size_t units = bytes.size() / 2;
  auto unit_at = [&](std::size_t k) {
    return static_cast<std::uint32_t>(bytes[2 * k]) |
           (static_cast<std::uint32_t>(bytes[2 * k + 1]) << 8);
  };
  for (std::size_t k = 0; k < units; ++k) {
    std::uint32_t unit = unit_at(k);
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      if (k + 1 >= units) return std::nullopt;
      std::uint32_t low = unit_at(k + 1);
      if (low < 0xDC00 || low > 0xDFFF) return std::nullopt;
      put_utf8(out, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
      ++k;
    } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
      return std::nullopt;
    } else {
      put_utf8(out, unit);
    }
  }
  return out;
}

CredentialResult<CredentialEntry> CredentialEntry::open(std::shared_ptr<CredentialBackend> backend,
                                                        const std::string& service,
                                                        const std::string& account,
                                                        const std::string& comment) {
  CredentialEntry entry;
  entry.backend_ = std::move(backend);
  entry.user_name_ = account;
  entry.target_name_ = account + "." + service;
  entry.comment_ = comment;
  if (auto error = check_name("user", entry.user_name_, CRED_MAX_USERNAME_LENGTH)) return *error;
  if (auto error = check_name("target", entry.target_name_, CRED_MAX_GENERIC_TARGET_NAME_LENGTH)) {
    return *error;
  }
  if (auto error = check_name("comment", entry.comment_, CRED_MAX_STRING_LENGTH)) return *error;
  if (!entry.backend_) {
    return CredentialError{CredentialErrorKind::no_access, "No credential store is available"};
  }
  return entry;
}

CredentialResult<std::string> CredentialEntry::read_text() {
  auto blob = backend_->read(target_name_);
  if (!blob) return blob.error();
  auto text = utf16le_to_utf8(blob.value());
  if (!text) {
    return CredentialError{CredentialErrorKind::bad_encoding,
                           "The stored credential is not UTF-16 text"};
  }
  return std::move(*text);
}

CredentialStatus CredentialEntry::write_text(const std::string& text) {
  auto blob = utf8_to_utf16le(text);
  if (!blob) return invalid("secret", "not valid UTF-8 text");
  if (blob->size() > CRED_MAX_CREDENTIAL_BLOB_SIZE) {
    return too_long("secret", blob->size(), CRED_MAX_CREDENTIAL_BLOB_SIZE);
  }
  GenericCredential credential{target_name_, user_name_, comment_, "", std::move(*blob)};
  return backend_->write(credential);
}

CredentialStatus CredentialEntry::remove() {
  return backend_->remove(target_name_);
}

}  // namespace vemra::os
