#pragma once
// What the three stand-in helper libraries share: the handle handshake and
// a parent for their windows.
#include <QApplication>
#include <QWidget>

#include <atomic>
#include <cstdint>

#define TELVANO_HELPER_HANDSHAKE                                                             \
  namespace {                                                                               \
  std::atomic<std::int32_t> gHostMainForm{0};                                               \
  std::atomic<std::int32_t> gHostApplication{0};                                            \
  }                                                                                         \
  extern "C" __attribute__((visibility("default"))) void SetMainFormHandle(std::int32_t h) { \
    gHostMainForm = h;                                                                      \
  }                                                                                         \
  extern "C" __attribute__((visibility("default"))) void SetMainApplicationHandle(std::int32_t h) { \
    gHostApplication = h;                                                                   \
  }

namespace helperlib {

// Windows are only shown inside a program that runs widgets.
inline bool HasWidgets() { return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr; }

inline QWidget* HostWindow() { return HasWidgets() ? QApplication::activeWindow() : nullptr; }

}  // namespace helperlib
