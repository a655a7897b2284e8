#include "desktop/embedded_assets.hpp"

#include <brotli/decode.h>

#include <array>

namespace vemra::desktop {
namespace {

std::optional<std::vector<std::uint8_t>> brotli_decompress(std::span<const std::uint8_t> input) {
  BrotliDecoderState* state = BrotliDecoderCreateInstance(nullptr, nullptr, nullptr);
  if (state == nullptr) return std::nullopt;
  std::vector<std::uint8_t> output;
  std::array<std::uint8_t, std::size_t{64} * 1024> chunk;
  std::size_t available_in = input.size();
  const std::uint8_t* next_in = input.data();
  BrotliDecoderResult result = BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT;
  while (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
    std::size_t available_out = chunk.size();
    std::uint8_t* next_out = chunk.data();
    result = BrotliDecoderDecompressStream(state, &available_in, &next_in, &available_out,
                                           &next_out, nullptr);
    output.insert(output.end(), chunk.data(), next_out);
  }
  BrotliDecoderDestroyInstance(state);
  if (result != BROTLI_DECODER_RESULT_SUCCESS) return std::nullopt;
  return output;
}

}  // namespace

std::string content_type_for_path(std::string_view path) {
  struct Entry {
    std::string_view extension;
    std::string_view type;
  };
  static constexpr Entry kTypes[] = {
      {".html", "text/html"},        {".js", "text/javascript"}, {".mjs", "text/javascript"},
      {".css", "text/css"},          {".svg", "image/svg+xml"},  {".png", "image/png"},
      {".json", "application/json"}, {".ico", "image/x-icon"},   {".woff2", "font/woff2"},
      {".txt", "text/plain"},
  };
  for (const auto& entry : kTypes) {
    if (path.size() >= entry.extension.size() &&
        path.substr(path.size() - entry.extension.size()) == entry.extension) {
      return std::string(entry.type);
    }
  }
  return "application/octet-stream";
}

std::string_view asset_path(std::string_view request_path) {
  return request_path.empty() || request_path == "/" ? std::string_view("/index.html")
                                                     : request_path;
}

std::optional<ServedAsset> serve_embedded_asset(const context::EmbeddedAssets& assets,
                                                std::string_view path) {
  path = asset_path(path);
  const context::EmbeddedAsset* asset = assets.find(path);
  if (asset == nullptr) return std::nullopt;
  auto bytes = brotli_decompress(asset->brotli_bytes);
  if (!bytes) return std::nullopt;
  return ServedAsset{content_type_for_path(path), std::move(*bytes)};
}

}  // namespace vemra::desktop
