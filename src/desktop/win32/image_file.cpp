/*
 * Decodes the first frame of an image file into an RGBA Image through WIC. It creates a factory,
 * opens a decoder, takes frame 0, converts it to 32-bit RGBA, then copies it once into the buffer.
 * Each ComPtr releases its object on every early return. Every failure becomes an Error that names
 * the path.
 */
#include "desktop/win32/image_file.hpp"

#include <wincodec.h>
#include <windows.h>

#include <limits>
#include <string>

#include "desktop/win32/com_ptr.hpp"
#include "desktop/win32/hresult_text.hpp"
#include "os/win32/wide_text.hpp"

namespace vemra::desktop::win32 {
namespace {

std::string utf8_of(const std::filesystem::path& path) {
  return os::win32::narrow(path.native());
}

Error load_failure(const std::filesystem::path& path, HRESULT result) {
  std::string reason;
  // These three codes mean WIC has no decoder for the file or cannot recognise it, so they get one
  // plain reason instead of the system's text.
  if (result == WINCODEC_ERR_COMPONENTNOTFOUND || result == WINCODEC_ERR_BADHEADER ||
      result == WINCODEC_ERR_UNKNOWNIMAGEFORMAT) {
    reason = "not an image this system can decode";
  } else {
    reason = hresult_text(result);
  }
  return Error{"cannot load the image " + utf8_of(path) + ": " + reason};
}

}  // namespace

Result<Image> read_image_file(const std::filesystem::path& path) {
  ComPtr<IWICImagingFactory> factory;
  HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(factory.put()));
  if (FAILED(hr)) return load_failure(path, hr);

  ComPtr<IWICBitmapDecoder> decoder;
  hr = factory->CreateDecoderFromFilename(path.c_str(), nullptr, GENERIC_READ,
                                          WICDecodeMetadataCacheOnDemand, decoder.put());
  if (FAILED(hr)) return load_failure(path, hr);
  ComPtr<IWICBitmapFrameDecode> frame;
  // Only frame 0 is read, so a multi-frame GIF or ICO yields its first image.
  hr = decoder->GetFrame(0, frame.put());
  if (FAILED(hr)) return load_failure(path, hr);

  ComPtr<IWICFormatConverter> converter;
  hr = factory->CreateFormatConverter(converter.put());
  if (SUCCEEDED(hr)) {
    hr = converter->Initialize(frame.get(), GUID_WICPixelFormat32bppRGBA, WICBitmapDitherTypeNone,
                               nullptr, 0.0, WICBitmapPaletteTypeCustom);
  }
  if (FAILED(hr)) return load_failure(path, hr);

  UINT width = 0, height = 0;
  hr = converter->GetSize(&width, &height);
  if (FAILED(hr)) return load_failure(path, hr);
  const std::size_t stride = std::size_t{width} * 4;
  const std::size_t bytes = stride * height;
  // CopyPixels takes the buffer size as a UINT. A 40000 by 30000 image needs 4.8 billion bytes,
  // above UINT's 4294967295, and is refused.
  if (width == 0 || height == 0 || bytes > std::numeric_limits<UINT>::max()) {
    return Error{"cannot load the image " + utf8_of(path) + ": unusable size"};
  }
  Image image;
  image.width = width;
  image.height = height;
  image.rgba.resize(bytes);
  // A null rectangle copies the whole image; the stride is exactly four bytes per pixel with no
  // row padding.
  hr = converter->CopyPixels(nullptr, static_cast<UINT>(stride), static_cast<UINT>(bytes),
                             image.rgba.data());
  if (FAILED(hr)) return load_failure(path, hr);
  return image;
}

}  // namespace vemra::desktop::win32
