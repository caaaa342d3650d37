#pragma once
// The common root of the instruments' settings objects and controls, so that
// an event can name its sender whichever of them it is.
#include <functional>

class TAbObject {
 public:
  virtual ~TAbObject() = default;
};

using TNotifyEvent = std::function<void(TAbObject* Sender)>;
