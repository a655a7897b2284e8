#include "update/minisign.hpp"

#include <sodium.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

namespace vemra::desktop::update {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";
// The largest file the legacy form is checked for: it signs the bytes
// themselves, so the whole file is read into memory.
constexpr std::uintmax_t kLegacyFileLimit = 512ull * 1024 * 1024;

std::optional<std::vector<std::uint8_t>> base64_decode(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::vector<std::uint8_t> bytes(text.size());
  std::size_t length = 0;
  const char* end = nullptr;
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length,
                        &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  bytes.resize(length);
  return bytes;
}

std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t at = text.find('\n');
    std::string_view line = text.substr(0, at);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (at == std::string_view::npos) break;
    text.remove_prefix(at + 1);
  }
  return lines;
}

// The text itself when it starts as a minisign file does, else its Base64 decoding.
std::optional<std::string> minisign_text(std::string_view text) {
  if (text.substr(0, kUntrustedPrefix.size()) == kUntrustedPrefix) return std::string(text);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.remove_suffix(1);
  auto decoded = base64_decode(text);
  if (!decoded) return std::nullopt;
  std::string result(decoded->begin(), decoded->end());
  if (result.substr(0, kUntrustedPrefix.size()) != kUntrustedPrefix) return std::nullopt;
  return result;
}

bool ensure_sodium() {
  return sodium_init() >= 0;
}

Result<std::array<std::uint8_t, crypto_generichash_BYTES_MAX>> blake2b_of_file(
    const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return Error{"cannot read " + path.string()};
  crypto_generichash_state state;
  crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
  std::vector<char> buffer(1 << 16);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    crypto_generichash_update(&state, reinterpret_cast<const unsigned char*>(buffer.data()),
                              static_cast<unsigned long long>(in.gcount()));
  }
  if (in.bad()) return Error{"cannot read " + path.string()};
  std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
  crypto_generichash_final(&state, digest.data(), digest.size());
  return digest;
}

Result<std::vector<std::uint8_t>> bytes_of_file(const std::filesystem::path& path) {
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec) return Error{"cannot read " + path.string() + ": " + ec.message()};
  if (size > kLegacyFileLimit) return Error{"file too large for a legacy signature"};
  std::ifstream in(path, std::ios::binary);
  std::vector<std::uint8_t> bytes(size);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
    return Error{"cannot read " + path.string()};
  }
  return bytes;
}

}  // namespace

Result<PublicKey> parse_public_key(std::string_view text) {
  if (!ensure_sodium()) return Error{"the cryptography library cannot start"};
  auto key_text = minisign_text(text);
  if (!key_text) return Error{"public key: not a minisign public key"};
  auto lines = lines_of(*key_text);
  if (lines.size() < 2) return Error{"public key: no key line"};
  auto bytes = base64_decode(lines[1]);
  if (!bytes || bytes->size() != 42 || (*bytes)[0] != 'E' || (*bytes)[1] != 'd') {
    return Error{"public key: not an Ed25519 minisign key"};
  }
  PublicKey key;
  std::memcpy(key.key_id.data(), bytes->data() + 2, key.key_id.size());
  std::memcpy(key.key.data(), bytes->data() + 10, key.key.size());
  return key;
}

Result<VerifiedSignature> verify_file_signature(const std::filesystem::path& path,
                                                std::string_view signature_text,
                                                const PublicKey& key) {
  if (!ensure_sodium()) return Error{"the cryptography library cannot start"};
  auto text = minisign_text(signature_text);
  if (!text) return Error{"signature: not a minisign signature"};
  auto lines = lines_of(*text);
  if (lines.size() < 4 || lines[2].substr(0, kTrustedPrefix.size()) != kTrustedPrefix) {
    return Error{"signature: incomplete"};
  }
  auto signature = base64_decode(lines[1]);
  if (!signature || signature->size() != 74) return Error{"signature: malformed signature line"};
  auto global_signature = base64_decode(lines[3]);
  if (!global_signature || global_signature->size() != crypto_sign_BYTES) {
    return Error{"signature: malformed global signature"};
  }
  const bool prehashed = (*signature)[0] == 'E' && (*signature)[1] == 'D';
  const bool legacy = (*signature)[0] == 'E' && (*signature)[1] == 'd';
  if (!prehashed && !legacy) return Error{"signature: unknown algorithm"};
  if (std::memcmp(signature->data() + 2, key.key_id.data(), key.key_id.size()) != 0) {
    return Error{"signature: made with another key"};
  }
  const std::uint8_t* file_signature = signature->data() + 10;

  int verified = -1;
  if (prehashed) {
    auto digest = blake2b_of_file(path);
    if (!digest) return digest.error();
    verified = crypto_sign_verify_detached(file_signature, digest.value().data(),
                                           digest.value().size(), key.key.data());
  } else {
    auto bytes = bytes_of_file(path);
    if (!bytes) return bytes.error();
    verified = crypto_sign_verify_detached(file_signature, bytes.value().data(),
                                           bytes.value().size(), key.key.data());
  }
  if (verified != 0) return Error{"signature: does not match the file"};

  std::string_view trusted = lines[2].substr(kTrustedPrefix.size());
  std::vector<std::uint8_t> global_message(file_signature, file_signature + crypto_sign_BYTES);
  global_message.insert(global_message.end(), trusted.begin(), trusted.end());
  if (crypto_sign_verify_detached(global_signature->data(), global_message.data(),
                                  global_message.size(), key.key.data()) != 0) {
    return Error{"signature: the trusted comment does not match"};
  }
  return VerifiedSignature{std::string(trusted)};
}

}  // namespace vemra::desktop::update
