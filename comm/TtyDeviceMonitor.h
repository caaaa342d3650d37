#pragma once
// Notices serial devices (the tty subsystem) being added or removed, as the
// main window's device-change message wants it. The window watches the
// descriptor and calls Drain when it is readable; every drained batch of
// changes counts as one device-node change.
class TTtyDeviceMonitor {
 public:
  TTtyDeviceMonitor();
  ~TTtyDeviceMonitor();
  TTtyDeviceMonitor(const TTtyDeviceMonitor&) = delete;
  TTtyDeviceMonitor& operator=(const TTtyDeviceMonitor&) = delete;

  // -1 when no monitor could be made (no udev: device changes go unnoticed).
  int Descriptor() const { return fd_; }
  // Reads what is pending; true when a tty device came or went.
  bool Drain();

 private:
  void* udev_ = nullptr;
  void* monitor_ = nullptr;
  int fd_ = -1;
};
