/*
 * Listens to udev for tty devices through a context and a monitor that are both kept, or both null
 * when any setup step failed.
 */
#include "comm/TtyDeviceMonitor.h"

#include <libudev.h>

#include <string_view>

#include "settings/LogClient.h"

TTtyDeviceMonitor::TTtyDeviceMonitor() {
  udev* u = udev_new();
  if (!u) {
    ProtWarning("No device monitor: serial ports that come and go are not noticed!");
    return;
  }
  // The "udev" source delivers events after the udev daemon has handled them.
  udev_monitor* m = udev_monitor_new_from_netlink(u, "udev");
  if (!m || udev_monitor_filter_add_match_subsystem_devtype(m, "tty", nullptr) < 0 ||
      udev_monitor_enable_receiving(m) < 0) {
    if (m) udev_monitor_unref(m);
    udev_unref(u);
    ProtWarning("No device monitor: serial ports that come and go are not noticed!");
    return;
  }
  // Members are set only after full success, so a null monitor_ is the one test Drain needs.
  udev_ = u;
  monitor_ = m;
  fd_ = udev_monitor_get_fd(m);
}

TTtyDeviceMonitor::~TTtyDeviceMonitor() {
  if (monitor_) udev_monitor_unref(static_cast<udev_monitor*>(monitor_));
  if (udev_) udev_unref(static_cast<udev*>(udev_));
}

bool TTtyDeviceMonitor::Drain() {
  if (!monitor_) return false;
  bool changed = false;
  // Returns null once nothing is pending, which ends the loop; each device received must be
  // released.
  while (udev_device* d = udev_monitor_receive_device(static_cast<udev_monitor*>(monitor_))) {
    const char* action = udev_device_get_action(d);
    if (action && (std::string_view(action) == "add" || std::string_view(action) == "remove")) changed = true;
    udev_device_unref(d);
  }
  return changed;
}
