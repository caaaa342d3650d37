/*
 * Runs three loopback servers, each with an accept loop on its own thread that starts in the
 * constructor and ends when the destructor sets stop_ and joins. The HTTPS server serves one
 * connection at a time, records the request, then sends the answer stored for its path. Its maps
 * and request heads are shared with the test's thread under mutex_. The proxy gives each
 * connection a worker thread, which checks the credentials and then copies bytes both ways until
 * one side closes.
 */
#include "TestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QByteArray>

#include <cstdlib>

namespace {

// Port 0 lets the kernel pick a free port, and getsockname reads back which one. The socket
// already listens on return, so a client may connect before the accept thread runs; the backlog
// holds it.
int ListenLoopback(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0) std::abort();
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  port = ntohs(a.sin_port);
  return fd;
}

// Waits for a connection, checking the stop flag every 50 ms.
int AcceptOrStop(int listenFd, const std::atomic<bool>& stop) {
  // The 50 ms poll bounds how long a destructor waits for an idle server. A negative result means
  // a stop or a failed accept; callers just go round their loop, which checks the flag again.
  while (!stop) {
    pollfd p{listenFd, POLLIN, 0};
    if (::poll(&p, 1, 50) > 0) return ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
  }
  return -1;
}

bool WriteAll(SSL* ssl, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const int n = SSL_write(ssl, bytes.data() + done, static_cast<int>(bytes.size() - done));
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool WriteAllFd(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a closed
    // peer into an error return; otherwise SIGPIPE would end the whole test process.
    const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

const char* Reason(int status) {
  switch (status) {
    case 200: return "OK";
    case 302: return "Found";
    case 404: return "Not Found";
    case 407: return "Proxy Authentication Required";
    default: return "Error";
  }
}

}  // namespace

bool TestCertificate::Make(const std::string& folder) {
  CertFile = folder + "/cert.pem";
  KeyFile = folder + "/key.pem";
  // -nodes leaves the key unencrypted, so loading it asks for no passphrase. The two alternative
  // names cover direct connections by address and tunnelled ones by host name.
  const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 2 "
                              "-subj /CN=127.0.0.1 -addext subjectAltName=IP:127.0.0.1,DNS:updates.invalid -keyout '" +
                              KeyFile + "' -out '" + CertFile + "' >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

TestHttpsServer::TestHttpsServer(const TestCertificate& certificate) {
  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  if (SSL_CTX_use_certificate_file(ctx, certificate.CertFile.c_str(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_use_PrivateKey_file(ctx, certificate.KeyFile.c_str(), SSL_FILETYPE_PEM) != 1)
    std::abort();
  // ctx_, listen_ and port_ are set before the thread starts, because Run uses them without a
  // lock.
  ctx_ = ctx;
  listen_ = ListenLoopback(port_);
  thread_ = std::thread([this] { Run(); });
}

TestHttpsServer::~TestHttpsServer() {
  stop_ = true;
  // Join before closing and freeing: Run may still be serving a connection with this socket and
  // context.
  thread_.join();
  ::close(listen_);
  SSL_CTX_free(static_cast<SSL_CTX*>(ctx_));
}

std::string TestHttpsServer::Base() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }

void TestHttpsServer::Set(const std::string& path, TestAnswer answer) {
  std::lock_guard lock(mutex_);
  // The path is the request target with its leading slash: Base() + "a.txt" is looked up as
  // "/a.txt". A second Set for a path replaces the first from the next request on.
  answers_[path] = std::move(answer);
}

int TestHttpsServer::Count(const std::string& path) const {
  std::lock_guard lock(mutex_);
  auto it = counts_.find(path);
  // Looking up with find adds no entry, so a path never requested gives 0 and the map stays as it
  // was.
  return it == counts_.end() ? 0 : it->second;
}

int TestHttpsServer::TotalCount() const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (const auto& [path, count] : counts_) n += count;
  return n;
}

std::vector<std::string> TestHttpsServer::Headers() const {
  std::lock_guard lock(mutex_);
  return heads_;
}

void TestHttpsServer::Run() {
  while (!stop_) {
    const int fd = AcceptOrStop(listen_, stop_);
    if (fd < 0) continue;
    Serve(fd);
    ::close(fd);
  }
}

void TestHttpsServer::Serve(int fd) {
  // Limits each wait for data to 10 seconds, so that a silent client can't block the thread, and
  // with it the destructor's join, for good.
  timeval tv{10, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
  SSL* ssl = SSL_new(static_cast<SSL_CTX*>(ctx_));
  SSL_set_fd(ssl, fd);
  // A failed handshake, for instance when the client rejects the certificate, returns before
  // anything is recorded, so no count changes.
  if (SSL_accept(ssl) != 1) {
    SSL_free(ssl);
    return;
  }
  // One request per connection keeps the fault injection simple.
  std::string head;
  char c;
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
    if (SSL_read(ssl, &c, 1) != 1) break;
    head.push_back(c);
  }
  // "GET /a.txt HTTP/1.1" has its spaces at 3 and 10, which gives the 6 characters "/a.txt". A
  // head without two spaces is counted under the empty path.
  const std::size_t sp1 = head.find(' ');
  const std::size_t sp2 = head.find(' ', sp1 + 1);
  const std::string path = sp1 == std::string::npos || sp2 == std::string::npos ? "" : head.substr(sp1 + 1, sp2 - sp1 - 1);
  TestAnswer answer;
  bool known = false;
  {
    // The request is recorded before the answer goes out, so a client that has its answer is
    // already counted. The lock ends with this block, so BeforeAnswer may call Set or Count
    // without a deadlock; a Set there affects later requests, since this answer is a copy.
    std::lock_guard lock(mutex_);
    heads_.push_back(head);
    ++counts_[path];
    auto it = answers_.find(path);
    if (it != answers_.end()) {
      answer = it->second;
      known = true;
    }
  }
  if (!known) answer.Status = 404;
  if (answer.BeforeAnswer) answer.BeforeAnswer();
  std::string out = "HTTP/1.1 " + std::to_string(answer.Status) + " " + Reason(answer.Status) + "\r\n";
  if (!answer.Location.empty()) out += "Location: " + answer.Location + "\r\n";
  out += "Connection: close\r\n";
  if (answer.Chunked) {
    out += "Transfer-Encoding: chunked\r\n\r\n";
    WriteAll(ssl, out);
    // A body of 10000 bytes goes out as 4096, 4096 and 1808 bytes, with the hex sizes 1000, 1000
    // and 710. An empty body goes straight to the closing zero chunk. DropAfter has no effect in
    // this branch.
    for (std::size_t i = 0; i < answer.Body.size(); i += 4096) {
      const std::string chunk = answer.Body.substr(i, 4096);
      char size[32];
      std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
      if (!WriteAll(ssl, size + chunk + "\r\n")) break;
    }
    WriteAll(ssl, "0\r\n\r\n");
  } else {
    out += "Content-Length: " + std::to_string(answer.Body.size()) + "\r\n\r\n";
    // Content-Length still names the full size: with a body of 10 and DropAfter 4 the client is
    // promised 10 bytes and gets 4, so it can tell that the download is incomplete.
    if (answer.DropAfter > 0) {
      WriteAll(ssl, out + answer.Body.substr(0, answer.DropAfter));
      SSL_free(ssl);  // the link drops without a TLS close
      return;
    }
    WriteAll(ssl, out + answer.Body);
  }
  SSL_shutdown(ssl);
  SSL_free(ssl);
}

TestPlainHttpServer::TestPlainHttpServer() {
  listen_ = ListenLoopback(port_);
  thread_ = std::thread([this] {
    while (!stop_) {
      const int fd = AcceptOrStop(listen_, stop_);
      if (fd < 0) continue;
      // Counts on accept, before reading, so even a connection that sends no request is counted.
      ++requests_;
      std::string head;
      char c;
      while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536 && ::recv(fd, &c, 1, 0) == 1)
        head.push_back(c);
      WriteAllFd(fd, "HTTP/1.1 200 OK\r\nContent-Length: 5\r\nConnection: close\r\n\r\nplain");
      ::close(fd);
    }
  });
}

TestPlainHttpServer::~TestPlainHttpServer() {
  stop_ = true;
  thread_.join();
  ::close(listen_);
}

TestTunnelProxy::TestTunnelProxy(std::string user, std::string password) {
  // Built before the thread starts, as workers read it without a lock. User "u" with password "p"
  // gives "Proxy-Authorization: Basic dTpw".
  expected_ = "Proxy-Authorization: Basic " +
              QByteArray::fromStdString(user + ":" + password).toBase64().toStdString();
  listen_ = ListenLoopback(port_);
  thread_ = std::thread([this] { Run(); });
}

TestTunnelProxy::~TestTunnelProxy() {
  stop_ = true;
  thread_.join();
  // The accept thread is joined first, so workers_ can't grow during this loop. A worker that is
  // relaying sees stop_ within about 100 ms.
  for (auto& w : workers_) w.join();
  ::close(listen_);
}

void TestTunnelProxy::Run() {
  while (!stop_) {
    const int fd = AcceptOrStop(listen_, stop_);
    if (fd < 0) continue;
    std::lock_guard lock(mutex_);
    workers_.emplace_back([this, fd] {
      Serve(fd);
      ::close(fd);
    });
  }
}

void TestTunnelProxy::Serve(int fd) {
  std::string head;
  char c;
  while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536) {
    if (::recv(fd, &c, 1, 0) != 1) return;
    head.push_back(c);
  }
  // "CONNECT updates.invalid:<port> HTTP/1.1"
  const std::string prefix = "CONNECT updates.invalid:";
  // rfind with position 0 matches only at the start of the head. The line end after expected_
  // keeps longer credentials with the same beginning from matching. Another host or method gets
  // the same 407 and counts as refused.
  if (head.rfind(prefix, 0) != 0 || head.find(expected_ + "\r\n") == std::string::npos) {
    ++refused_;
    WriteAllFd(fd, "HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"test\"\r\n"
                   "Content-Length: 0\r\nConnection: close\r\n\r\n");
    return;
  }
  // atoi stops at the space after the port: "CONNECT updates.invalid:8443 HTTP/1.1" gives 8443.
  // The host name is never resolved.
  const int port = std::atoi(head.c_str() + prefix.size());
  const int up = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  if (::connect(up, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(up);
    return;
  }
  ++tunnels_;
  WriteAllFd(fd, "HTTP/1.1 200 Connection established\r\n\r\n");
  char buffer[16384];
  pollfd p[2] = {{fd, POLLIN, 0}, {up, POLLIN, 0}};
  while (!stop_) {
    if (::poll(p, 2, 100) <= 0) continue;
    bool closed = false;
    for (int i = 0; i < 2; ++i) {
      // Hang-ups and errors also go to recv, whose result of 0 or less then ends the tunnel.
      if (!(p[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = ::recv(p[i].fd, buffer, sizeof buffer, 0);
      // p[1 - i] is the opposite end. The length is tested first, so a negative n never reaches
      // the cast.
      if (n <= 0 || !WriteAllFd(p[1 - i].fd, std::string(buffer, static_cast<std::size_t>(n)))) closed = true;
    }
    if (closed) break;
  }
  ::close(up);
}
