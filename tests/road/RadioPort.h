#pragma once
// The radio modem's port of the telemetry server: a pseudo-terminal whose
// other side is the modem; what the test writes there is what the radio
// received.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace road {

class RadioPort {
 public:
  RadioPort() {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    ::grantpt(master_);
    ::unlockpt(master_);
    char name[128] = {};
    ::ptsname_r(master_, name, sizeof name);
    path_ = name;
    hold_ = ::open(name, O_RDWR | O_NOCTTY);
    termios t{};
    ::tcgetattr(hold_, &t);
    ::cfmakeraw(&t);
    ::tcsetattr(hold_, TCSANOW, &t);
  }
  ~RadioPort() {
    ::close(hold_);
    ::close(master_);
  }
  RadioPort(const RadioPort&) = delete;
  RadioPort& operator=(const RadioPort&) = delete;
  const std::string& Path() const { return path_; }
  // Bytes the modem hands to the program, all of them.
  bool Send(const std::string& bytes) {
    std::size_t at = 0;
    while (at < bytes.size()) {
      const ssize_t n = ::write(master_, bytes.data() + at, bytes.size() - at);
      if (n <= 0) return false;
      at += static_cast<std::size_t>(n);
    }
    return true;
  }

 private:
  int master_ = -1, hold_ = -1;
  std::string path_;
};

}  // namespace road
