#include "fetchora/forms/FetchoraRun.h"

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include "fetchora/forms/Downloader.h"
#include "fetchora/forms/GetProxySettings.h"
#include "fetchora/forms/ProgressMeter.h"
#include "frame/Translator.h"
#include "frame/widgets/WidgetServices.h"

int RunFetchora(TDownloaderEnvironment env, TQtFrameWidgets& widgets) {
  // Every box of the run carries the program's own name, also those of the
  // shared helpers that give no caption.
  struct TCaption {
    std::string before = TQtUiService::DefaultCaption();
    TCaption() { TQtUiService::SetDefaultCaption("Fetchora"); }
    ~TCaption() { TQtUiService::SetDefaultCaption(before); }
  } caption;
  TDownloader core(std::move(env));
  if (core.Start()) {
    TfProgressMeter meter;
    TfDownloader window(core);
    TfGetProxySettings proxy(&window);
    core.ProxyDialog = &proxy;
    core.OnArchiveProgress = [&meter](bool visible, int done, int count) { meter.Report(visible, done, count); };
    // The program ends through its closed main window, and only once
    // everything the closing brought (notices, the replacer's start and its
    // error) is done: the loop below ends when control comes back to it.
    // The application's own quit on the last closed window would end the
    // loops of those notices too, or, when it came while one was open,
    // never end the program.
    const bool quitOnLastWindow = QGuiApplication::quitOnLastWindowClosed();
    QGuiApplication::setQuitOnLastWindowClosed(false);
    QEventLoop loop;
    core.OnTerminate = [&loop] { loop.exit(0); };
    window.OnClosed = [&loop] { loop.exit(0); };
    widgets.SetMainForm(&window);
    if (Translator) Translator->TranslateForm(&window);
    window.PrepareShow();
    // A check run stays invisible; the show steps still run.
    if (!core.CommandLine().CheckMode) window.show();
    QTimer::singleShot(0, &window, [&core] { core.Show(); });
    loop.exec();
    QGuiApplication::setQuitOnLastWindowClosed(quitOnLastWindow);
    if (!core.Closing() && !core.Terminated()) {
      core.CloseQuery();
      core.Closed();
    }
    widgets.SetMainForm(nullptr);
    core.ProxyDialog = nullptr;
  }
  core.SaveRunLog();
  return core.Failed() ? 1 : 0;
}
