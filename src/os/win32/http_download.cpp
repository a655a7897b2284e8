#include <windows.h>
// After windows.h, which they need.
#include <shlwapi.h>
#include <winhttp.h>

#include <memory>
#include <string>
#include <string_view>

#include "os/http_body.hpp"
#include "os/win32/wide_text.hpp"

namespace vemra::os {
namespace {

constexpr int kMaxRedirects = 5;
constexpr int kConnectMilliseconds = 15'000;
constexpr int kStallMilliseconds = 30'000;
constexpr std::size_t kMaxUrlLength = 8192;

struct HandleCloser {
  void operator()(HINTERNET handle) const { WinHttpCloseHandle(handle); }
};
using Handle = std::unique_ptr<void, HandleCloser>;

std::string last_error_text() {
  const DWORD code = GetLastError();
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_FROM_HMODULE |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      GetModuleHandleW(L"winhttp.dll"), code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::wstring message = length > 0 ? std::wstring(text, length) : std::wstring();
  if (text != nullptr) LocalFree(text);
  while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r')) {
    message.pop_back();
  }
  return message.empty() ? "error " + std::to_string(code) : win32::narrow(message);
}

bool is_loopback_host(std::wstring_view host) {
  if (host == L"localhost" || host == L"[::1]") return true;
  // A dotted IPv4 address of 127.0.0.0/8.
  unsigned parts[4] = {};
  int part = 0;
  bool digit = false;
  for (wchar_t c : host) {
    if (c >= L'0' && c <= L'9') {
      parts[part] = parts[part] * 10 + static_cast<unsigned>(c - L'0');
      if (parts[part] > 255) return false;
      digit = true;
    } else if (c == L'.' && digit && part < 3) {
      ++part;
      digit = false;
    } else {
      return false;
    }
  }
  return part == 3 && digit && parts[0] == 127;
}

struct Address {
  std::wstring host;
  std::wstring path;  // with its query
  INTERNET_PORT port = 0;
  bool secure = false;
};

// The first request may go to https, or to plain http on this computer;
// a redirect only to https.
Result<Address> parse(const std::wstring& url, bool redirected) {
  URL_COMPONENTS parts{};
  parts.dwStructSize = sizeof parts;
  parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength =
      static_cast<DWORD>(-1);
  const std::string shown = win32::narrow(url);
  if (!WinHttpCrackUrl(url.c_str(), static_cast<DWORD>(url.size()), 0, &parts)) {
    return Error{"refused address (not a valid address): " + shown};
  }
  Address address;
  address.host.assign(parts.lpszHostName, parts.dwHostNameLength);
  address.path.assign(parts.lpszUrlPath, parts.dwUrlPathLength);
  address.path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
  if (address.path.empty()) address.path = L"/";
  address.port = parts.nPort;
  address.secure = parts.nScheme == INTERNET_SCHEME_HTTPS;
  if (address.host.empty()) return Error{"refused address (not a valid address): " + shown};
  if (address.secure) return address;
  if (redirected) return Error{"refused redirect (HTTPS only): " + shown};
  if (parts.nScheme == INTERNET_SCHEME_HTTP && is_loopback_host(address.host)) return address;
  return Error{"refused address (HTTPS only, plain http only to this computer): " + shown};
}

DWORD query_number(HINTERNET request, DWORD what) {
  DWORD value = 0, size = sizeof value;
  if (!WinHttpQueryHeaders(request, what | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                           &value, &size, WINHTTP_NO_HEADER_INDEX)) {
    return 0;
  }
  return value;
}

std::wstring query_text(HINTERNET request, DWORD what) {
  DWORD size = 0;
  WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &size,
                      WINHTTP_NO_HEADER_INDEX);
  if (size == 0) return {};
  std::wstring text(size / sizeof(wchar_t), L'\0');
  if (!WinHttpQueryHeaders(request, what, WINHTTP_HEADER_NAME_BY_INDEX, text.data(), &size,
                           WINHTTP_NO_HEADER_INDEX)) {
    return {};
  }
  text.resize(size / sizeof(wchar_t));
  return text;
}

// `location` read against the address it came from.
std::wstring resolve(const std::wstring& base, const std::wstring& location) {
  std::wstring combined(kMaxUrlLength, L'\0');
  DWORD length = static_cast<DWORD>(combined.size());
  if (FAILED(UrlCombineW(base.c_str(), location.c_str(), combined.data(), &length, 0))) {
    return location;
  }
  combined.resize(length);
  return combined;
}

bool is_redirect(DWORD status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

Status read_body(HINTERNET request, const std::string& url, HttpBody& sink) {
  const DWORD declared = query_number(request, WINHTTP_QUERY_CONTENT_LENGTH);
  if (declared > sink.limit) return Error{"the download from " + url + " is larger than its limit"};
  char buffer[16384];
  for (;;) {
    DWORD read = 0;
    if (!WinHttpReadData(request, buffer, sizeof buffer, &read)) {
      return Error{"cannot download " + url + ": " + last_error_text()};
    }
    if (read == 0) return {};
    if (!sink.take(buffer, read)) {
      return Error{sink.over_limit ? "the download from " + url + " is larger than its limit"
                                   : "cannot keep the download from " + url};
    }
  }
}

}  // namespace

// HTTPS requests verify the peer's certificate and its host name: no
// security flag that would relax it is ever set.
Status http_get(const std::string& first_url, HttpBody& sink, const std::string& agent) {
  Handle session(WinHttpOpen(win32::widen(agent).c_str(), WINHTTP_ACCESS_TYPE_DEFAULT_PROXY,
                             WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0));
  if (!session) return Error{"cannot start an HTTP request: " + last_error_text()};
  WinHttpSetTimeouts(session.get(), kConnectMilliseconds, kConnectMilliseconds, kStallMilliseconds,
                     kStallMilliseconds);
  std::wstring url = win32::widen(first_url);
  for (int redirects = 0;; ++redirects) {
    auto address = parse(url, redirects > 0);
    if (!address) return address.error();
    const std::string shown = win32::narrow(url);
    Handle connection(
        WinHttpConnect(session.get(), address.value().host.c_str(), address.value().port, 0));
    if (!connection) return Error{"cannot download " + shown + ": " + last_error_text()};
    Handle request(WinHttpOpenRequest(connection.get(), L"GET", address.value().path.c_str(),
                                      nullptr, WINHTTP_NO_REFERER, WINHTTP_DEFAULT_ACCEPT_TYPES,
                                      address.value().secure ? WINHTTP_FLAG_SECURE : 0));
    if (!request) return Error{"cannot download " + shown + ": " + last_error_text()};
    // Each redirect is checked here before it is followed.
    DWORD never = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    WinHttpSetOption(request.get(), WINHTTP_OPTION_REDIRECT_POLICY, &never, sizeof never);
    if (!WinHttpSendRequest(request.get(), WINHTTP_NO_ADDITIONAL_HEADERS, 0,
                            WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
        !WinHttpReceiveResponse(request.get(), nullptr)) {
      return Error{"cannot download " + shown + ": " + last_error_text()};
    }
    const DWORD status = query_number(request.get(), WINHTTP_QUERY_STATUS_CODE);
    if (is_redirect(status)) {
      if (redirects == kMaxRedirects) {
        return Error{"cannot download " + first_url + ": more than 5 redirects"};
      }
      const std::wstring location = query_text(request.get(), WINHTTP_QUERY_LOCATION);
      if (location.empty()) {
        return Error{"cannot download " + shown + ": a redirect without a location"};
      }
      url = resolve(url, location);
      continue;
    }
    if (status >= 400 || status < 200) {
      return Error{"cannot download " + shown + ": the server answered " + std::to_string(status)};
    }
    return read_body(request.get(), shown, sink);
  }
}

}  // namespace vemra::os
