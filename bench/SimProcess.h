#pragma once
// The simulated logger as a process of its own (the loggersim program beside
// the benchmark), so that the CPU time the benchmark process spends is the
// program's alone.
#include <signal.h>
#include <stdio.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace benchsim {

inline std::string ProgramFolder() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

// One logger of the bus: its .LDD text, address and serial number.
struct Device {
  std::string Ldd;
  int Address = 0x11;
  unsigned Serial = 1;
};

class SimProcess {
 public:
  // Starts loggersim on a pseudo-terminal with the devices; Path() is empty
  // when that failed.
  explicit SimProcess(const std::vector<Device>& devices) {
    char tmpl[] = "/tmp/benchsimXXXXXX";
    if (!mkdtemp(tmpl)) return;
    dir_ = tmpl;
    std::vector<std::string> args{ProgramFolder() + "/loggersim", "--pty"};
    for (std::size_t i = 0; i < devices.size(); ++i) {
      const std::string file = dir_ + "/d" + std::to_string(i) + ".LDD";
      std::ofstream(file, std::ios::binary) << devices[i].Ldd;
      char serial[16];
      std::snprintf(serial, sizeof serial, "%X", devices[i].Serial);
      args.insert(args.end(), {"--ldd", file, "--address", std::to_string(devices[i].Address), "--serial", serial});
    }
    int out[2];
    if (pipe(out) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(out[1], 1);
      close(out[0]);
      std::vector<char*> argv;
      for (auto& a : args) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    close(out[1]);
    FILE* f = fdopen(out[0], "r");
    char line[256] = {};
    if (f && fgets(line, sizeof line, f)) {
      std::string s(line);
      if (s.rfind("PTY ", 0) == 0) path_ = s.substr(4, s.find_last_not_of("\r\n") - 3);
    }
    if (f) fclose(f);
  }
  ~SimProcess() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  const std::string& Path() const { return path_; }

 private:
  pid_t pid_ = -1;
  std::string dir_;
  std::string path_;
};

// A logger setting: kind, bank size and line rate code in the logger part.
inline std::string LoggerLdd(int kind, int bankSize, const char* rateCode) {
  char key3[96];
  std::snprintf(key3, sizeof key3, "3=0,0,0,0,0,%X,10,%X,0,0,\r\n", static_cast<unsigned>(bankSize),
                static_cast<unsigned>(kind));
  return std::string("[200]\r\n1=Bench,64,4,0,0,0,2,\r\n2=1,0,0,0,0,0,0,0,\r\n") + key3 +
         "4=01.01.24,12:00,1,1,3,0,1,0,0,0,0,\r\n5=11," + rateCode +
         ",2D00,100,0,\r\n"
         "[300]\r\n1=1,0,0,0,1,10,64,0,0,0,\r\n2=0,0,0,0,0,0,0,\r\n3=1,1,0,3F800000,0,0,3F800000,\r\n"
         "4=Speed,V,,0,\"\",0,,\r\n5=0,0,0,0,0,0,\r\n6=2,0,,001,,1,\r\n7=0,0,0,0,0,\r\n";
}

}  // namespace benchsim
