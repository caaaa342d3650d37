/*
 * Runs the process from start to exit code. RunTelvano sets up the services and the instance
 * guard, then either opens the windows and runs the message loop or passes its arguments to the
 * running instance. Exceptions derived from std::exception from that part are logged, and the
 * finalisation still follows. Stop signals travel through a socket pair into the message loop,
 * where the normal close steps can run.
 */
#include "app/ProgramBlock.h"
#include "app/TelvanoApplication.h"

#include "frame/HelperLibraries.h"
#include "frame/ProcessExitCode.h"
#include "app/MarvekMain.h"
#include "app/ProgramStart.h"
#include "app/ProgramWindows.h"
#include "app/SplashScreen.h"
#include "comm/LoggerSystemCollection.h"
#include "settings/LogClient.h"

#include <QApplication>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <stdexcept>

namespace {

// The handler writes to end 1 and the notifier reads end 0; global because a signal handler
// receives no context.
int gSignalPipe[2] = {-1, -1};

void OnStopSignal(int) {
  const char byte = 1;
  // write is one of the few calls allowed inside a signal handler; logging or closing windows here
  // could deadlock.
  [[maybe_unused]] auto n = ::write(gSignalPipe[1], &byte, 1);
}

// A request to stop (the session ends, Ctrl+C in a terminal) ends the
// program with the close steps that apply at that moment.
std::unique_ptr<QSocketNotifier> WatchStopSignals() {
  // Without the pair no handlers are installed, and the signals keep the action they had.
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, gSignalPipe) != 0) return nullptr;
  auto notifier = std::make_unique<QSocketNotifier>(gSignalPipe[0], QSocketNotifier::Read);
  QObject::connect(notifier.get(), &QSocketNotifier::activated, [] {
    char byte;
    // Takes one byte per activation, otherwise the notifier would fire again for the same request.
    [[maybe_unused]] auto n = ::read(gSignalPipe[0], &byte, 1);
    ProtWrite("Stop requested");
    if (fMarvekMain) fMarvekMain->Terminate();
    else QCoreApplication::quit();
  });
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGINT, &action, nullptr);
  ::sigaction(SIGHUP, &action, nullptr);
  return notifier;
}

int RunFullInstance(QApplication& app, const std::vector<std::string>& args) {
  auto stopSignals = WatchStopSignals();
  ProtWrite("Program block: creating the windows");
  auto splash = std::make_unique<TfSplashScreen>();
  splash->ShowNow();
  auto windows = CreateProgramWindows(args);
  TfMarvekMain* main = windows->Main.get();
  splash.reset();
  if (!main->CreatedOk()) {
    main->Terminate();
    return kExitEventFolderMissing;
  }
  main->show();
  if (main->IsClosed()) return ProcessExitCode();  // ended while starting: no loop to end
  ProtWrite("Program block: message loop");
  return app.exec();
}

}  // namespace

int RunTelvano(int argc, char** argv) {
  TTelvanoApplication app(argc, argv);
  InstallProgramServices();

  // Unit initialisation. The guard's name uses the application window's
  // text before the program sets its title.
  InitInstanceGuard();
  MainUnitInitialization();
  // Created before the instance decision because a further start names this window as the sender
  // of its arguments.
  platform::MessageWindow applicationWindow("TApplication", {});
  SetMainApplicationHandle(applicationWindow.Handle());

  const std::vector<std::string> args(argv + 1, argv + argc);
  int exitCode = 0;
  try {
    // "/M" is tested first, so it gives a full start even beside a running instance.
    if (AllowsFurtherInstance(args) || IsFirstInstance()) {
      exitCode = RunFullInstance(app, args);
    } else {
      ProtWrite("Program block: handing over to the running instance");
      ActivatePreviousInstance();
      exitCode = ReportHandOver(HandOverToRunningInstance(args, applicationWindow.Handle()), args);
    }
  } catch (const std::exception& e) {
    ProtError(e.what());
  }

  // By now RunFullInstance has returned and its windows are destroyed, so they cannot outlive the
  // translator and program settings freed here.
  MainUnitFinalization();
  CloseInstanceGuard();
  return exitCode;
}
