#pragma once
// Base of every settings object of the instruments: a write stores a value
// only when it differs and then notifies the owner through OnChange.
#include <stdexcept>
#include <string>
#include <typeinfo>

#include "gauges/AbObject.h"

class TAbPersistent : public TAbObject {
 public:
  TNotifyEvent OnChange;

  virtual void Change() {
    if (OnChange) OnChange(this);
  }
  virtual void ChangeObject(TAbObject* Sender) {
    if (OnChange) OnChange(Sender);
  }

 protected:
  template <class T, class V>
  void SetProp(T& field, const V& value) {
    if (field == value) return;
    field = value;
    Change();
  }
  // The standard assignment error for a source of another class.
  [[noreturn]] static void AssignError(const TAbObject& source, const TAbObject& dest) {
    throw std::invalid_argument(std::string("Cannot assign a ") + typeid(source).name() + " to a " + typeid(dest).name());
  }
};

// Assign(source) for a settings class: copies when the source is of the
// destination's class, else the standard assignment error.
template <class T>
void AssignSame(T& dest, const TAbPersistent& source) {
  const T* s = dynamic_cast<const T*>(&source);
  if (!s) throw std::invalid_argument(std::string("Cannot assign a ") + typeid(source).name() +
                                                               " to a " + typeid(dest).name());
  dest.AssignFrom(*s);
}
