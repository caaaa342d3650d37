// Fetchora, the update downloader. Started as "Fetchora" or "Downloader";
// the name it was started under names its proxy settings and its log.
#include <QApplication>

#include "frame/widgets/WidgetServices.h"
#include "fetchora/Downloader.h"
#include "fetchora/forms/FetchoraRun.h"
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

  // Telvano learns a check's result through its message; the exit code
  // says whether the run did what it was asked.
  const int rc = RunFetchora(std::move(env), widgets);
  TDownloader::EndOfProgram(appData);
  delete Translator;
  Translator = nullptr;
  return rc;
}
