/*
 * Checks that the settings code gets its paths, texts and analyzer flag from the frame once
 * InstallFrameSettingsServices has run. The test writes two ini files and a table, builds the
 * global Translator and ParamHandler, and compares the services' answers with them.
 */
#include "frame/FrameSettingsServices.h"

#include "frame/ParamHandler.h"
#include "frame/Translator.h"
#include "frame/UserProfiles.h"
#include "platform/ProgramFile.h"
#include "settings/TableFiles.h"

#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

namespace FrameSettingsServicesTestFile {

TEST(FrameSettingsServices, TheSettingsModelAsksTheFrame) {
  testsupport::TempHome home;
  platform::SetExecutablePathForTesting(home.Path("prog/telvano"));
  testsupport::WriteFile(home.Path("prog/Mivo.ini"), "[All]\r\nTABLE_DRV=" + home.Path("maps") + "\r\n");
  testsupport::WriteFile(home.Path("prog/Telvano.Ini"), "[Special]\r\nReadFromAnalyzer=1\r\n");
  testsupport::WriteFile(home.Path("maps/GEAR.TBL"), "[400]\r\n1=4,1,8,GEAR,0,0,0,\r\n");
  Translator = new TTranslator("Telvano");
  ParamHandler = new TParamHandler(home.Path("prog/Telvano.Ini"));
  ResetCurrentProfile();

  InstallFrameSettingsServices();
  auto& services = SettingsServices();
  // TABLE_DRV was written without a final slash; the service returns it with one.
  EXPECT_EQ(services.TablePath(), home.Path("maps/"));
  EXPECT_EQ(services.EventPath(), Translator->EventPath());
  EXPECT_TRUE(services.GetReadFromAnalyzer());
  EXPECT_EQ(services.GetUserSettingsDir(), GetUserSettingsDir());
  EXPECT_EQ(services.TranslatorText(4003000), Translator->GetStringConstant(4003000));
  // Lower case and no extension, yet GEAR.TBL must be found.
  std::string name = "gear";
  EXPECT_TRUE(FindTableFile(name));

  // Detach the services before deleting the objects they were installed over.
  SetSettingsServices(nullptr);
  delete ParamHandler;
  ParamHandler = nullptr;
  delete Translator;
  Translator = nullptr;
  platform::SetExecutablePathForTesting("");
  ResetCurrentProfile();
}

}  // namespace FrameSettingsServicesTestFile
