/*
 * Fetches one address at a time through a libcurl handle that lives as long as the client, so
 * cookies and open connections carry over between calls. Get sets the options, hands libcurl a
 * Transfer on its own stack and waits; the callbacks pass body data to the caller's sink, note the
 * declared length and report progress through that Transfer. Afterwards Get turns libcurl's result
 * and the flags left by the callbacks into one error text. LastBodyTooLarge and LastDeclaredSize
 * describe the latest transfer.
 */
#include "fetchora/CurlHttpClient.h"

#include <curl/curl.h>

#include <cctype>
#include <cstdlib>
#include <mutex>
#include <string>

const char TCurlHttpClient::kUserAgent[] = "Mozilla/3.0 (compatible; Indy Library)";
const char TCurlHttpClient::kAccept[] = "Accept: text/html, */*";

namespace {

// State of one Get call, shared with the callbacks through their user pointer. The flags record
// why WriteBody stopped, which libcurl's own result code does not tell.
struct Transfer {
  const THttpClient::Sink* sink = nullptr;
  // 0 means no limit.
  std::int64_t maxBytes = 0;
  std::int64_t received = 0;
  bool tooLarge = false;
  bool sinkRefused = false;
  std::int64_t declared = -1;  // Content-Length of the last answer's head
  const THttpClient::Progress* progress = nullptr;
};

std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  // Counted before the sink sees the data, so the sink gets at most maxBytes: with a limit of 100
  // and pieces of 60 and 50, the second makes 110 and is not passed on.
  t->received += static_cast<std::int64_t>(n);
  if (t->maxBytes > 0 && t->received > t->maxBytes) {
    t->tooLarge = true;
    return 0;  // aborts the transfer
  }
  if (!(*t->sink)(data, n)) {
    t->sinkRefused = true;
    return 0;
  }
  return n;
}

// Heads of every answer (redirects too): the last one's Content-Length.
std::size_t ReadHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  const std::string line(data, n);
  // A status line starts a new head; the length noted from a redirect is forgotten here.
  if (line.rfind("HTTP/", 0) == 0) {
    t->declared = -1;
  } else if (line.size() > 15) {
    // "content-length:" has 15 characters; header names are compared without regard to case.
    std::string name = line.substr(0, 15);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "content-length:") {
      char* end = nullptr;
      const long long v = std::strtoll(line.c_str() + 15, &end, 10);
      // Text without digits and negative numbers leave the length unknown.
      if (end != line.c_str() + 15 && v >= 0) t->declared = v;
    }
  }
  return n;
}

int TransferInfo(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  if (t->progress && *t->progress) (*t->progress)(total, now);
  // Any value other than 0 would make libcurl abort the transfer.
  return 0;
}

void GlobalInit() {
  // libcurl's global set-up runs once per process, however many clients are created and from
  // whichever thread.
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace

// Collects a body in memory, bounded by kTextBodyLimit. After a failure text may hold the part
// that had arrived, so the result must be tested before it is used.
bool HttpGetText(THttpClient& client, const std::string& url, std::string& text, std::string& error) {
  text.clear();
  return client.Get(
      url,
      [&text](const char* data, std::size_t size) {
        text.append(data, size);
        return true;
      },
      kTextBodyLimit, error);
}

TCurlHttpClient::TCurlHttpClient(std::string caFile) : caFile_(std::move(caFile)) {
  GlobalInit();
  curl_ = curl_easy_init();
  if (curl_) curl_easy_setopt(static_cast<CURL*>(curl_), CURLOPT_COOKIEFILE, "");  // cookies in memory
}

TCurlHttpClient::~TCurlHttpClient() {
  if (curl_) curl_easy_cleanup(static_cast<CURL*>(curl_));
}

void TCurlHttpClient::SetProxy(const THttpProxy& proxy) {
  proxy_ = proxy;
  // An empty server name means no proxy. The setting takes effect with the next Get.
  proxySet_ = !proxy.Server.empty();
}

bool TCurlHttpClient::Get(const std::string& url, const Sink& sink, std::int64_t maxBytes, std::string& error) {
  CURL* c = static_cast<CURL*>(curl_);
  if (!c) {
    error = "The HTTP client could not be created";
    return false;
  }
  tooLarge_ = false;
  declaredSize_ = -1;
  Transfer t;
  t.sink = &sink;
  t.maxBytes = maxBytes;
  t.progress = &progress_;
  char errorBuffer[CURL_ERROR_SIZE] = {0};

  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
  // First address and redirects have separate settings; without the second line a redirect could
  // follow libcurl's wider default protocols.
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  // 2 demands that the certificate names the host that was asked for.
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!caFile_.empty()) {
    curl_easy_setopt(c, CURLOPT_CAINFO, caFile_.c_str());
    curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
  }
  // Statuses from 400 up become a failure, so an error page is not taken for the wanted file.
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(c, CURLOPT_USERAGENT, kUserAgent);
  curl_slist* headers = curl_slist_append(nullptr, kAccept);
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers);
  // A body whose declared size is too large is refused before it arrives.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBytes > 0 ? maxBytes : 0));
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, ReadHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, WriteBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
  // Progress is off by default in libcurl; without this TransferInfo would not be called.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, TransferInfo);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorBuffer);
  // Keeps libcurl from using signals for its timeouts, which would disturb a program with several
  // threads.
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  // A dead server or link ends the transfer instead of blocking the run.
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 30L);
  // Less than one byte per second over 60 seconds ends the transfer; a slow but living one may
  // take as long as it needs.
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, 60L);
  if (proxySet_) {
    curl_easy_setopt(c, CURLOPT_PROXY, proxy_.Server.c_str());
    curl_easy_setopt(c, CURLOPT_PROXYPORT, static_cast<long>(proxy_.Port));
    curl_easy_setopt(c, CURLOPT_PROXYTYPE, static_cast<long>(CURLPROXY_HTTP));
    // Asks the proxy for a tunnel with CONNECT, so TLS runs between this client and the server.
    curl_easy_setopt(c, CURLOPT_HTTPPROXYTUNNEL, 1L);
    curl_easy_setopt(c, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_BASIC));
    curl_easy_setopt(c, CURLOPT_PROXYUSERNAME, proxy_.User.c_str());
    curl_easy_setopt(c, CURLOPT_PROXYPASSWORD, proxy_.Password.c_str());
  } else {
    curl_easy_setopt(c, CURLOPT_PROXY, "");  // no proxy from the environment either
  }

  if (progress_) progress_(0, 0);
  const CURLcode rc = curl_easy_perform(c);
  // Taken over on failure too: a caller can still learn the declared size of a body that was
  // refused.
  declaredSize_ = t.declared;
  // The handle outlives this call, but the header list and the error buffer do not, so both are
  // detached before they go.
  curl_easy_setopt(c, CURLOPT_HTTPHEADER, nullptr);
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, nullptr);
  curl_slist_free_all(headers);
  if (progress_) progress_(0, 0);

  if (rc == CURLE_OK) return true;
  // Two ways lead here: libcurl refused the declared size, or WriteBody counted past the limit.
  // The flags are tested before libcurl's text, which would only speak of a write error.
  if (t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
    tooLarge_ = true;
    error = "The answer is larger than " + std::to_string(maxBytes) + " bytes";
  } else if (t.sinkRefused) {
    error = "The answer could not be stored";
  } else {
    error = errorBuffer[0] ? std::string(errorBuffer) : std::string(curl_easy_strerror(rc));
  }
  return false;
}
