/*
 * Wraps the tty ioctls for an open descriptor. The setters read the current termios2 block, change
 * their own bits and write it back, so ConfigureRaw and SetRate leave each other's settings alone.
 */
#include "comm/SerialLine.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace serialline {

bool ConfigureRaw(int fd) {
  struct termios2 tio {};
  if (ioctl(fd, TCGETS2, &tio) != 0) return false;
  tio.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF | IXANY);
  tio.c_oflag &= ~OPOST;
  tio.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  tio.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
  tio.c_cflag |= CS8 | CREAD | CLOCAL;
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  return ioctl(fd, TCSETS2, &tio) == 0;
}

bool SetRate(int fd, int baud) {
  if (baud <= 0) return false;
  struct termios2 tio {};
  if (ioctl(fd, TCGETS2, &tio) != 0) return false;
  // The old rate codes of both directions must go first, or their bits would mix with BOTHER. With
  // BOTHER set, the kernel takes the numbers in c_ispeed and c_ospeed.
  tio.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
  tio.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
  tio.c_ispeed = static_cast<speed_t>(baud);
  tio.c_ospeed = static_cast<speed_t>(baud);
  return ioctl(fd, TCSETS2, &tio) == 0;
}

int GetRate(int fd) {
  struct termios2 tio {};
  if (ioctl(fd, TCGETS2, &tio) != 0) return 0;
  return static_cast<int>(tio.c_ospeed);
}

bool SetExclusive(int fd) { return ioctl(fd, TIOCEXCL) == 0; }

void CloseExclusive(int fd) {
  // Needs the open descriptor, so it comes before close.
  ioctl(fd, TIOCNXCL);
  close(fd);
}

bool FlushBoth(int fd) { return ioctl(fd, TCFLSH, TCIOFLUSH) == 0; }

bool FlushInput(int fd) { return ioctl(fd, TCFLSH, TCIFLUSH) == 0; }

int InputQueued(int fd) {
  int n = 0;
  return ioctl(fd, FIONREAD, &n) == 0 ? n : -1;
}

int OutputQueued(int fd) {
  int n = 0;
  return ioctl(fd, TIOCOUTQ, &n) == 0 ? n : -1;
}

}  // namespace serialline
