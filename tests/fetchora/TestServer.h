#pragma once
// A small HTTPS server on 127.0.0.1 for the downloader's tests, with a
// self-signed certificate made by the openssl command at test time, answers
// given per path, faults injected on purpose and requests counted; and a
// tunnelling proxy that demands basic authentication.
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A certificate and key made for 127.0.0.1 and "updates.invalid".
struct TestCertificate {
  std::string CertFile;
  std::string KeyFile;
  // Makes both in `folder` with the openssl command; false when it failed.
  bool Make(const std::string& folder);
};

struct TestAnswer {
  TestAnswer() = default;
  TestAnswer(int status, std::string body) : Status(status), Body(std::move(body)) {}
  static TestAnswer Redirect(std::string location) {
    TestAnswer a(302, "");
    a.Location = std::move(location);
    return a;
  }
  int Status = 200;
  std::string Body;
  bool Chunked = false;            // no Content-Length; the body in chunks
  std::size_t DropAfter = 0;       // close the link after this many body bytes (0: never)
  std::string Location;            // a redirect target
  std::function<void()> BeforeAnswer;  // runs in the server thread before the answer is sent
};

class TestHttpsServer {
 public:
  TestHttpsServer(const TestCertificate& certificate);
  ~TestHttpsServer();
  int Port() const { return port_; }
  std::string Base() const;  // "https://127.0.0.1:<port>/"
  void Set(const std::string& path, TestAnswer answer);
  int Count(const std::string& path) const;
  int TotalCount() const;
  std::vector<std::string> Headers() const;  // request heads, in order

 private:
  void Run();
  void Serve(int fd);

  int listen_ = -1;
  int port_ = 0;
  void* ctx_ = nullptr;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::map<std::string, TestAnswer> answers_;
  std::map<std::string, int> counts_;
  std::vector<std::string> heads_;
  std::thread thread_;
};

// A plain HTTP server (no TLS) answering every request with 200 and a
// body; it counts the requests it got.
class TestPlainHttpServer {
 public:
  TestPlainHttpServer();
  ~TestPlainHttpServer();
  int Port() const { return port_; }
  int Requests() const { return requests_; }

 private:
  int listen_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> requests_{0};
  std::thread thread_;
};

// An HTTP proxy that tunnels CONNECT requests for "updates.invalid:<port>"
// to 127.0.0.1:<port> when the request carries the expected basic
// credentials.
class TestTunnelProxy {
 public:
  TestTunnelProxy(std::string user, std::string password);
  ~TestTunnelProxy();
  int Port() const { return port_; }
  int Tunnels() const { return tunnels_; }
  int Refused() const { return refused_; }

 private:
  void Run();
  void Serve(int fd);
  int listen_ = -1;
  int port_ = 0;
  std::string expected_;
  std::atomic<bool> stop_{false};
  std::atomic<int> tunnels_{0};
  std::atomic<int> refused_{0};
  std::thread thread_;
  std::vector<std::thread> workers_;
  std::mutex mutex_;
};
