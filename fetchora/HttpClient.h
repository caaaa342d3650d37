#pragma once
// What the downloader needs of an HTTP client: GET an address into a sink,
// with an optional proxy and a progress report. The program uses libcurl
// (CurlHttpClient.h); tests may put a double in its place.
#include <cstdint>
#include <functional>
#include <string>

struct THttpProxy {
  std::string Server;
  std::int32_t Port = 0;
  std::string User;
  std::string Password;  // held for this run only, never stored or logged
};

class THttpClient {
 public:
  // Receives the body in chunks; false aborts the transfer.
  using Sink = std::function<bool(const char* data, std::size_t size)>;
  // Expected byte count (0 when unknown) and bytes so far.
  using Progress = std::function<void(std::int64_t total, std::int64_t now)>;

  virtual ~THttpClient() = default;
  // True after a complete transfer with a success status. `maxBytes`
  // (when not 0) aborts a body that grows past it. On failure `error`
  // says why.
  virtual bool Get(const std::string& url, const Sink& sink, std::int64_t maxBytes, std::string& error) = 0;
  // Of the last Get: whether its body was stopped for growing past
  // `maxBytes` (or for a declared size past it), and the size the server
  // declared for the body (-1 when it declared none).
  virtual bool LastBodyTooLarge() const = 0;
  virtual std::int64_t LastDeclaredSize() const = 0;
  virtual void SetProxy(const THttpProxy& proxy) = 0;
  virtual void SetProgress(Progress progress) = 0;
};

// Body limit of the update description and of a preview.
constexpr std::int64_t kTextBodyLimit = 1 << 20;

// GETs a whole body into `text`.
bool HttpGetText(THttpClient& client, const std::string& url, std::string& text, std::string& error);
