#pragma once
// Guards for the program-wide values a test changes. Each keeps what it
// found and puts it back when the test ends, also when a failed assertion
// ends the test early: the test programs run whole and shuffled, so the
// next test, whichever it is, must find the process as it was.
#include <atomic>
#include <string>
#include <utility>

#include "frame/ParamHandler.h"
#include "frame/Translator.h"
#include "settings/SettingsServices.h"
#include "tests/support/Kept.h"

namespace stateguard {

using testsupport::Kept;

// The settings services for the length of a scope.
class ScopedServices {
 public:
  explicit ScopedServices(TSettingsServices& services) : previous_(&SettingsServices()) {
    SetSettingsServices(&services);
  }
  ~ScopedServices() { SetSettingsServices(previous_); }
  ScopedServices(const ScopedServices&) = delete;
  ScopedServices& operator=(const ScopedServices&) = delete;

 private:
  TSettingsServices* previous_;
};

// Program settings read from (and written to) a file of the test, in place
// of whatever settings object was installed.
class ScopedProgramSettings {
 public:
  explicit ScopedProgramSettings(const std::string& iniFile) : previous_(ParamHandler) {
    ParamHandler = new TParamHandler(iniFile);
  }
  ~ScopedProgramSettings() {
    delete ParamHandler;
    ParamHandler = previous_;
  }
  ScopedProgramSettings(const ScopedProgramSettings&) = delete;
  ScopedProgramSettings& operator=(const ScopedProgramSettings&) = delete;
  TParamHandler& operator*() const { return *ParamHandler; }
  TParamHandler* operator->() const { return ParamHandler; }

 private:
  TParamHandler* previous_;
};

// The program's translator (its folders and texts) made from the folders
// the environment names now; the name of the folder file it opens is put
// back too, so no later test reads a file of a folder that is gone.
class ScopedTranslator {
 public:
  explicit ScopedTranslator(const std::string& program = "Telvano")
      : previous_(Translator), mivoIni_(MivoIniFileName) {
    Translator = new TTranslator(program);
  }
  ~ScopedTranslator() {
    delete Translator;
    Translator = previous_;
  }
  ScopedTranslator(const ScopedTranslator&) = delete;
  ScopedTranslator& operator=(const ScopedTranslator&) = delete;
  TTranslator& operator*() const { return *Translator; }
  TTranslator* operator->() const { return Translator; }

 private:
  TTranslator* previous_;
  Kept<std::string> mivoIni_;
};

}  // namespace stateguard
