#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "os/result.hpp"

namespace vemra::desktop::update {

// A minisign public key: its 8-byte key id and the Ed25519 key.
struct PublicKey {
  std::array<std::uint8_t, 8> key_id{};
  std::array<std::uint8_t, 32> key{};
};

// Reads the two-line text of a minisign public key ("untrusted comment: ..."
// then the Base64 key line), or that text once more Base64-encoded as the
// updater settings carry it.
Result<PublicKey> parse_public_key(std::string_view text);

// What a verified signature vouches for besides the file: its trusted comment.
struct VerifiedSignature {
  std::string trusted_comment;
};

// Verifies a minisign signature file's text (four lines, or that text Base64-
// encoded as a release manifest carries it) for the file at `path`: the key id
// must be the key's, the signature over the file (prehashed with BLAKE2b-512,
// or over the bytes themselves in the legacy form) and the global signature
// over the signature and the trusted comment must both verify.
Result<VerifiedSignature> verify_file_signature(const std::filesystem::path& path,
                                                std::string_view signature_text,
                                                const PublicKey& key);

}  // namespace vemra::desktop::update
