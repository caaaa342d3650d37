#pragma once
// What a program with widgets lends the widget-free frame services: the
// status window on screen, the wait cursor and placed message dialogs.
// The frame's widgets (frame/widgets) install theirs at program start; without
// one, the status window only keeps its state and message boxes go to the
// UI service (platform/UiService.h) alone.
#include <memory>
#include <string>

#include "frame/MessageBoxes.h"
#include "frame/StatusWindow.h"

class QWidget;

class TFrameWidgets {
 public:
  virtual ~TFrameWidgets() = default;
  virtual std::unique_ptr<TStatusWindowView> CreateStatusWindow(QWidget* owner) = 0;
  virtual void SetWaitCursor(bool busy) = 0;
  // The form the next dialog is centred over (nullptr: the main form).
  virtual void SetDialogOwner(QWidget* form) = 0;
  virtual QWidget* MainForm() = 0;
  // The modal password prompt (echo "*"); true when OK closed it.
  virtual bool AskPassword(const std::string& caption, const std::string& prompt, std::string& text) = 0;
};

// Installs (nullptr: removes) the widgets; the caller keeps ownership.
void InstallFrameWidgets(TFrameWidgets* widgets);
TFrameWidgets* FrameWidgets();
