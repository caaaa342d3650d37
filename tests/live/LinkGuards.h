#pragma once
// The device link's program-wide values for the length of a test: the
// protocol's timings and the port enumeration (dsfix::ProtocolDefaults put
// them back to the program's defaults) and the port map, into which a link
// over a pseudo-terminal enters its port.
#include <map>
#include <string>

#include "comm/PortDiscovery.h"
#include "tests/comm/DataSourceFixture.h"

namespace stateguard {

class LinkDefaults : public dsfix::ProtocolDefaults {
 public:
  LinkDefaults() : portMap_(GetPortMap()) {}
  ~LinkDefaults() { SetPortMap(portMap_); }
  LinkDefaults(const LinkDefaults&) = delete;
  LinkDefaults& operator=(const LinkDefaults&) = delete;

 private:
  std::map<int, std::string> portMap_;
};

}  // namespace stateguard
