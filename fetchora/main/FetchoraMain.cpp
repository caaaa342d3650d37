// Fetchora, the update downloader. Started as "Fetchora" or "Downloader";
// the name it was started under names its proxy settings and its log.
#include <QApplication>
#include <QTimer>

#include "frame/widgets/WidgetServices.h"
#include "fetchora/Downloader.h"
#include "fetchora/forms/Downloader.h"
#include "fetchora/forms/GetProxySettings.h"
#include "fetchora/forms/ProgressMeter.h"
#include "frame/SettingsHelpers.h"
#include "frame/Translator.h"
#include "platform/PathNames.h"
#include "platform/ProgramFile.h"
#include "settings/LogClient.h"
#include "settings/TextHelpers.h"

namespace {

std::string BaseName(const std::string& path) {
  std::string name = path.substr(path.find_last_of('/') + 1);
  const std::size_t dot = name.find_last_of('.');
  return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

int main(int argc, char** argv) {
  // The update checks run without a desktop too.
  QApplication app(argc, argv);
  Translator = new TTranslator("Downloader");
  const std::string programPath = platform::ExecutablePath();
  ProtOpen(BaseName(programPath));
  TQtFrameWidgets& widgets = InstallWidgetServices();

  TDownloaderEnvironment env;
  env.Folders.AppPath = Translator->AppPath();
  env.Folders.AppDataPath = Translator->AppDataPath();
  env.Folders.UserDataPath = Translator->UserDataPath();
  env.Folders.DataPath = Translator->DataPath();
  env.Folders.EventPath = Translator->EventPath();
  const std::string mes = Translator->IniFile->ReadString("Start", "Data", "");
  env.Folders.MesDir = mes.empty() ? std::string() : AddBackslash(platform::PathFromText(mes));
  env.SystemPath = Translator->SystemPath();
  env.ProgramPath = programPath;
  for (int i = 1; i < argc; ++i) env.Arguments.emplace_back(argv[i]);
  env.AskPassword = [](const std::string& caption, const std::string& prompt, std::string& text) {
    return AskPassword(caption, prompt, text);
  };
  const std::string appData = env.Folders.AppDataPath;

  // 0 when the run did what it was asked (also "nothing to update"), 1
  // when the update description or a selected file could not be fetched
  // or installed; Telvano learns the check's result through its message.
  int rc = 0;
  {
    TDownloader core(std::move(env));
    if (core.Start()) {
      TfProgressMeter meter;
      TfDownloader window(core);
      TfGetProxySettings proxy(&window);
      core.ProxyDialog = &proxy;
      core.OnArchiveProgress = [&meter](bool visible, int done, int count) { meter.Report(visible, done, count); };
      core.OnTerminate = [] { QCoreApplication::exit(0); };
      widgets.SetMainForm(&window);
      Translator->TranslateForm(&window);
      window.PrepareShow();
      // A check run stays invisible; the show steps still run.
      if (!core.CommandLine().CheckMode) window.show();
      QTimer::singleShot(0, &window, [&core] { core.Show(); });
      app.exec();
      if (!core.Closing() && !core.Terminated()) {
        core.CloseQuery();
        core.Closed();
      }
      widgets.SetMainForm(nullptr);
      core.ProxyDialog = nullptr;
    }
    core.SaveRunLog();
    rc = core.Failed() ? 1 : 0;
  }
  TDownloader::EndOfProgram(appData);
  delete Translator;
  Translator = nullptr;
  return rc;
}
