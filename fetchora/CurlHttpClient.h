#pragma once
// The HTTP client over libcurl: HTTPS only (redirects too, at most 5),
// peer and host checked against the system's certificate store or one
// given authority certificate, failure on an error status, cookies kept in
// memory, a tunnelling proxy with basic authentication.
#include <memory>
#include <string>

#include "fetchora/HttpClient.h"

class TCurlHttpClient : public THttpClient {
 public:
  // `caFile` (when not empty) replaces the system's certificate store.
  explicit TCurlHttpClient(std::string caFile = {});
  ~TCurlHttpClient() override;
  TCurlHttpClient(const TCurlHttpClient&) = delete;
  TCurlHttpClient& operator=(const TCurlHttpClient&) = delete;

  bool Get(const std::string& url, const Sink& sink, std::int64_t maxBytes, std::string& error) override;
  void SetProxy(const THttpProxy& proxy) override;
  void SetProgress(Progress progress) override { progress_ = std::move(progress); }
  bool LastBodyTooLarge() const override { return tooLarge_; }
  std::int64_t LastDeclaredSize() const override { return declaredSize_; }

  static const char kUserAgent[];
  static const char kAccept[];

 private:
  void* curl_ = nullptr;
  std::string caFile_;
  THttpProxy proxy_;
  bool proxySet_ = false;
  Progress progress_;
  bool tooLarge_ = false;
  std::int64_t declaredSize_ = -1;
};
