// A second program for the log client tests, started by them:
//   write <log name> <tag> <count> <go file>  waits until <go file> exists,
//                                            then logs <count> lines
//   hold                                     holds the mutex "Zorq Protocol"
//                                            until killed
//   open <log name>                          opens the log, writes one line,
//                                            prints "open" or "closed"
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/LockFileMutex.h"
#include "settings/LogClient.h"

int main(int argc, char** argv) {
  if (argc >= 6 && std::strcmp(argv[1], "write") == 0) {
    const std::string tag = argv[3];
    const int count = std::atoi(argv[4]);
    while (::access(argv[5], F_OK) != 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ProtOpen(argv[2]);
    for (int i = 0; i < count; ++i) ProtWrite(tag + ":" + std::to_string(i) + ":" + std::string(200, tag[0]));
    ProtClose();
    return 0;
  }
  if (argc >= 2 && std::strcmp(argv[1], "hold") == 0) {
    platform::LockFileMutex mutex("Zorq Protocol");
    if (!mutex.TryWait()) return 1;
    std::printf("held\n");
    std::fflush(stdout);
    for (;;) ::pause();
  }
  if (argc >= 3 && std::strcmp(argv[1], "open") == 0) {
    ProtOpen(argv[2]);
    ProtWrite("a line");
    std::printf(ProtIsOpen() ? "open\n" : "closed\n");
    ProtClose();
    return 0;
  }
  return 2;
}
