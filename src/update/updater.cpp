#include "update/updater.hpp"

#include <random>
#include <sstream>

#include "os/http_download.hpp"
#include "update/minisign.hpp"
#include "update/version.hpp"

namespace vemra::desktop::update {
namespace {

namespace fs = std::filesystem;
constexpr std::uintmax_t kManifestLimit = std::uintmax_t{1024} * 1024;
constexpr std::uintmax_t kPackageLimit = 512ull * 1024 * 1024;

// A fresh folder of its own for one download, removed with what it holds.
class DownloadFolder {
 public:
  static Result<DownloadFolder> create(const fs::path& parent) {
    std::random_device random;
    std::error_code ec;
    fs::create_directories(parent, ec);
    for (int attempt = 0; attempt < 16; ++attempt) {
      std::ostringstream name;
      name << "vemra-update-" << std::hex << random() << random();
      fs::path path = parent / name.str();
      if (fs::create_directory(path, ec)) return DownloadFolder(path);
    }
    return Error{"cannot create a download folder in " + parent.string()};
  }
  DownloadFolder(DownloadFolder&& other) noexcept : path_(std::move(other.path_)) {
    other.path_.clear();
  }
  DownloadFolder(const DownloadFolder&) = delete;
  DownloadFolder& operator=(const DownloadFolder&) = delete;
  DownloadFolder& operator=(DownloadFolder&&) = delete;
  ~DownloadFolder() {
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }
  // Leaves the folder and what it holds in place.
  void keep() { path_.clear(); }

 private:
  explicit DownloadFolder(fs::path path) : path_(std::move(path)) {}
  fs::path path_;
};

// The package's file name: the last part of its address's path, if it is a
// plain name, else a fixed one.
std::string package_file_name(const std::string& url) {
  std::string path = url.substr(0, url.find_first_of("?#"));
  std::string name = path.substr(path.find_last_of('/') + 1);
  if (name.empty() || name == "." || name == ".." || name.find('\\') != std::string::npos) {
    return "package";
  }
  return name;
}

// The updater's transport allows plain http to this computer; a release
// build takes HTTPS alone.
Status check_address(const std::string& url, const UpdaterSettings& settings) {
  if (settings.plain_http_to_loopback || url.rfind("https://", 0) == 0) return {};
  return Error{"refused address (HTTPS only in this build): " + url};
}

Result<Version> version_of(const std::string& text, const std::string& what) {
  auto version = parse_version(text);
  if (!version) return Error{what + " \"" + text + "\" is not a semantic version"};
  return *version;
}

}  // namespace

std::optional<std::string> signed_version(const std::string& trusted_comment) {
  std::istringstream words(trusted_comment);
  std::string word;
  constexpr std::string_view kKey = "version:";
  while (words >> word) {
    if (word.compare(0, kKey.size(), kKey) == 0) return word.substr(kKey.size());
  }
  return std::nullopt;
}

Result<std::optional<Release>> Updater::check() const {
  if (settings_.endpoints.empty()) return Error{"no update endpoint"};
  if (auto allowed = check_address(settings_.endpoints.front(), settings_); !allowed) {
    return allowed.error();
  }
  auto text = os::http_get_text(settings_.endpoints.front(), kManifestLimit, settings_.agent);
  if (!text) return text.error();
  auto manifest = parse_manifest(text.value());
  if (!manifest) return manifest.error();
  auto offered = version_of(manifest.value().version, "release manifest: version");
  if (!offered) return offered.error();
  auto running = version_of(settings_.running_version, "running version");
  if (!running) return running.error();
  auto entry = platform_entry(manifest.value(), settings_.platform);
  if (!entry) return entry.error();
  if (!is_newer(offered.value(), running.value())) return std::optional<Release>();
  const Manifest& m = manifest.value();
  return std::optional<Release>(Release{m.version, m.notes, m.pub_date, entry.value()});
}

Result<AfterInstall> Updater::download_and_install(const Release& release) const {
  auto key = parse_public_key(settings_.pubkey);
  if (!key) return key.error();
  auto running = version_of(settings_.running_version, "running version");
  if (!running) return running.error();

  if (auto updatable = can_install_for(settings_.executable); !updatable) return updatable.error();
  if (auto allowed = check_address(release.package.url, settings_); !allowed) {
    return allowed.error();
  }

  auto folder = DownloadFolder::create(settings_.download_dir);
  if (!folder) return folder.error();
  const fs::path package = folder.value().path() / package_file_name(release.package.url);
  if (auto downloaded =
          os::http_download_file(release.package.url, package, kPackageLimit, settings_.agent);
      !downloaded) {
    return downloaded.error();
  }
  auto verified = verify_file_signature(package, release.package.signature, key.value());
  if (!verified) return verified.error();

  auto named = signed_version(verified.value().trusted_comment);
  if (!named) return Error{"signature: the trusted comment names no version"};
  auto package_version = version_of(*named, "signed version");
  if (!package_version) return package_version.error();
  if (*named != release.version) {
    return Error{"signature: the package is version " + *named + ", the manifest offers " +
                 release.version};
  }
  if (!is_newer(package_version.value(), running.value())) {
    return Error{"the package's version " + *named + " is not newer than the running " +
                 settings_.running_version};
  }
  auto installed = install_package(package, release.version, settings_.executable);
  // A started installer runs from the folder: it is not taken from under it.
  if (installed && installed.value() == AfterInstall::exit_now) folder.value().keep();
  return installed;
}

}  // namespace vemra::desktop::update
