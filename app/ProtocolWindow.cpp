/*
 * Shows a growing log file in a read-only text view. A one-second timer calls Follow, which
 * appends the bytes added since the last read; offset_ carries the read position from one call to
 * the next. Window messages move the widget into a panel and back out, and docked_ records which
 * state holds. The panels come from a shared map, so one must be registered before message 2023
 * names its handle.
 */
#include "app/ProtocolWindow.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include "app/ProgramStart.h"
#include "platform/PathNames.h"

namespace {
// The map does not own the widgets: a panel must be unregistered before it is deleted, or message
// 2023 would reach a dangling pointer.
std::map<platform::WindowHandle, QWidget*>& Panels() {
  static std::map<platform::WindowHandle, QWidget*> panels;
  return panels;
}
}  // namespace

std::string ProgramLogWorkFile() {
  std::string base;
  // A relative XDG_STATE_HOME is ignored; HOME is held to the same test below.
  if (const char* state = std::getenv("XDG_STATE_HOME"); state && state[0] == '/') {
    base = state;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
      const passwd* pw = ::getpwuid(::getuid());
      home = pw ? pw->pw_dir : "/tmp";
    }
    base = std::string(home) + "/.local/state";
  }
  const std::string name = platform::MakePathComponent(ProgramFileBaseName()).value_or("Protocol");
  return base + "/Telvano/Protocol/" + name + ".log";
}

TfProtZorqMain::TfProtZorqMain(std::string LogFile)
    : TfUniForm("TfProtZorqMain", "fProtZorqMain"), file_(LogFile.empty() ? ProgramLogWorkFile() : std::move(LogFile)) {
  setWindowTitle("Protocol");
  text_ = new QPlainTextEdit(this);
  text_->setReadOnly(true);
  text_->setMaximumBlockCount(20000);
  setCentralWidget(text_);
  timer_ = new QTimer(this);
  timer_->setInterval(1000);
  connect(timer_, &QTimer::timeout, this, [this] { Follow(); });
  timer_->start();
  Follow();
}

TfProtZorqMain::~TfProtZorqMain() = default;

void TfProtZorqMain::Follow() {
  std::ifstream in(file_, std::ios::binary);
  if (!in) return;
  in.seekg(0, std::ios::end);
  const long long size = static_cast<long long>(in.tellg());
  if (size < offset_) {  // a new log began
    text_->clear();
    offset_ = 0;
  }
  if (size == offset_) return;
  in.seekg(offset_);
  std::string bytes(static_cast<std::size_t>(size - offset_), '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // A read may deliver less than asked, so offset_ advances by the bytes received: from 100, with
  // 120 of 150 read, it becomes 220 and the rest follows on the next tick.
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  offset_ += static_cast<long long>(bytes.size());
  // The log is written in Windows-1252; its line ends are CR LF.
  QString text = QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  text.remove('\r');
  // appendPlainText starts a new paragraph itself; a kept final newline would add an empty line.
  if (text.endsWith('\n')) text.chop(1);
  text_->appendPlainText(text);
}

void TfProtZorqMain::RegisterDockPanel(platform::WindowHandle Handle, QWidget* Panel) { Panels()[Handle] = Panel; }
void TfProtZorqMain::UnregisterDockPanel(platform::WindowHandle Handle) { Panels().erase(Handle); }

std::int64_t TfProtZorqMain::HandleMessage(const platform::WindowMessage& m) {
  // Width sits in the low 16 bits, height in the next 16: 0x01900258 gives 600 by 400.
  const int width = static_cast<int>(m.WParam & 0xFFFF);
  const int height = static_cast<int>((m.WParam >> 16) & 0xFFFF);
  switch (m.Msg) {
    case 2023: {
      auto it = Panels().find(static_cast<platform::WindowHandle>(m.LParam));
      if (it == Panels().end() || !it->second) return 0;
      QWidget* panel = it->second;
      setParent(panel, Qt::Widget);
      if (panel->layout()) panel->layout()->addWidget(this);
      resize(width, height);
      // setParent hides the widget, so it has to be shown again.
      show();
      docked_ = true;
      return 0;
    }
    case 2024:
      if (!docked_) return 0;
      if (parentWidget() && parentWidget()->layout()) parentWidget()->layout()->removeWidget(this);
      setParent(nullptr, Qt::Window);
      docked_ = false;
      show();
      return 0;
    case 2025:
      if (docked_) resize(width, height);
      return 0;
    default:
      return TfUniForm::HandleMessage(m);
  }
}
