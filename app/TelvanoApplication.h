#pragma once
// Telvano's application object: an exception that escapes an event handler
// is caught where the event is dispatched, logged and shown to the user
// (through the UI service), and the program runs on.
#include <QApplication>

class TTelvanoApplication : public QApplication {
 public:
  TTelvanoApplication(int& argc, char** argv) : QApplication(argc, argv) {}
  bool notify(QObject* receiver, QEvent* event) override;
};
