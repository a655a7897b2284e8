// Minisign keys and signatures as a manifest or the settings carry them,
// checked against a key and two real signatures of one file (prehashed and
// legacy) made with minisign. An input starting with "k" is a public key text,
// any other a signature text after its first byte.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "update/minisign.hpp"

using namespace vemra::desktop::update;
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFileContent = "vemra-tandem 0.4.3 linux-x86_64 package\n";
constexpr std::string_view kKeyText =
    "untrusted comment: minisign public key 55710348087526F1\n"
    "RWTxJnUISANxVeKkt1UeH54+ZRl8ykOZjqG9+ZZwEX8Xfof1Pif54WmC\n";
constexpr std::string_view kPrehashedSignature =
    "untrusted comment: signature from minisign secret key\n"
    "RUTxJnUISANxVR1Xk+auoEuu8+i9XX3E1QKANBB01+T6y7VIDvOypL9XZjwuHNlS6FS2Vlfv4xdYRKZizelf5fJ/"
    "LdGIv28Pygk=\n"
    "trusted comment: timestamp:1765900000\tfile:package.bin\thashed\n"
    "BOZZkXb2yOMHvKWINh8gNyhNQomtLcNMg7ByzzEl37j+ghvlmDDM+5VxtukTY2LoODAm4UvHiMAjNlHHfhy5DA==\n";
constexpr std::string_view kPrehashedComment = "timestamp:1765900000\tfile:package.bin\thashed";
constexpr std::string_view kLegacyComment = "timestamp:1765900000\tfile:package.bin";

void check(bool condition) {
  if (!condition) __builtin_trap();
}

const fs::path& signed_file() {
  static const fs::path path = [] {
    fs::path file = fs::temp_directory_path() / ("fuzz-minisign-" + std::to_string(getpid()));
    std::ofstream(file, std::ios::binary) << kFileContent;
    return file;
  }();
  return path;
}

const PublicKey& real_key() {
  static const PublicKey key = parse_public_key(kKeyText).value();
  return key;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] == 'k') {
    // Only the real key's id and bytes verify the real signature.
    const auto key = parse_public_key(text);
    if (!key) return 0;
    const bool is_real =
        key.value().key_id == real_key().key_id && key.value().key == real_key().key;
    check(verify_file_signature(signed_file(), kPrehashedSignature, key.value()).ok() == is_real);
    return 0;
  }
  // No signature text verifies but one the key made: its trusted comment is
  // one of the real signatures', which the global signature covers.
  const auto verified = verify_file_signature(signed_file(), text, real_key());
  if (verified) {
    const std::string& comment = verified.value().trusted_comment;
    check(comment == kPrehashedComment || comment == kLegacyComment);
  }
  return 0;
}
