#pragma once
// The ping watch of the non-modal message window: every 2 s the TCP logger
// being downloaded is pinged; after OK has become visible, the fourth failed
// ping in a row presses OK. The address is looked up on the GUI thread under
// the collection's lock; only the echo runs off it.
#include <functional>
#include <string>

class TPingWatch {
 public:
  // The TCP address of the main logger of DownloadSystem in the running
  // collection; empty when there is none or it is not on TCP.
  static std::string DownloadTargetAddress();

  // A ping's result; true when OK is to be pressed. A failed ping is logged
  // ("No ping") and counted only while OK is visible.
  bool Result(bool Replied, bool OkVisible);
  int PingCount = 0;
};
