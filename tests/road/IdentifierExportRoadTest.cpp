// File > Export > Receive identifiers, as a user runs it in the main window
// against the simulated logger: "All" leaves out the raw CAN words a DBC
// import made, and "Selection in channel grid" with one CAN row selected
// takes that row and the CAN channels after it on its port.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/road/GridInput.h"
#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"
#include "tests/support/TempFolder.h"

namespace IdentifierExportRoadTestFile {

using testsupport::SimLink;

// Three CAN inputs on port 0 after the fixture logger's channels, in this
// order: Rpm on 100h, the raw word CAN_DB_00000200_0 on 200h (what the DBC
// import records when it cannot cut a signal), Water on 300h; each reads
// 16 bits from byte 0 in Intel order (P2 1000h), factor 1, offset 0.
std::string LoggerWithCanInputs() {
  struct In {
    const char* name;
    const char* id;
  } inputs[] = {{"Rpm", "100"}, {"CAN_DB_00000200_0", "200"}, {"Water", "300"}};
  std::string sections;
  for (int i = 0; i < 3; ++i) {
    const std::string n = std::to_string(4 + i);
    sections += "[30" + n + "]\r\n1=4,8900,C0,0,1,10,64,0,0,0,\r\n2=" + inputs[i].id + ",1000,0,0,0,0,0,\r\n" +
                "3=1,1,0,3F800000,0,0,3F800000,\r\n4=" + inputs[i].name + ",,,0,\"\",0,,\r\n" +
                "5=0,0,0,0,0,0,\r\n6=2,0,,00" + std::to_string(5 + i) + ",," + std::to_string(5 + i) +
                ",\r\n7=0,0,0,0,0,\r\n";
  }
  loggersim::SettingStore s;
  s.Load(testsupport::SimkartLogger() + sections);
  s.SetField("200", "1", 2, "7");
  // Names as long as a raw CAN word's (17 characters).
  for (int i = 0; i < 5; ++i) s.SetField("200", "C", i, std::vector<const char*>{"20", "10", "3", "40", "10"}[i]);
  return s.PartText(0);
}

// The message and signal lines of a DBC file, in file order.
std::vector<std::string> MessageLines(const std::string& file) {
  std::vector<std::string> out;
  const std::string text = testsupport::ReadFile(file);
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    if (line.rfind("BO_ ", 0) == 0 || line.rfind(" SG_ ", 0) == 0) out.push_back(line);
    start = end + 2;
  }
  return out;
}

const std::string kRpm[] = {"BO_ 256 ID0x100: 8 Vector_XXX", " SG_ Rpm : 0|16@1+ (1,0) [0|0] \"\" Vector_XXX"};
const std::string kRaw[] = {"BO_ 512 ID0x200: 8 Vector_XXX",
                            " SG_ CAN_DB_00000200_0 : 0|16@1+ (1,0) [0|0] \"\" Vector_XXX"};
const std::string kWater[] = {"BO_ 768 ID0x300: 8 Vector_XXX", " SG_ Water : 0|16@1+ (1,0) [0|0] \"\" Vector_XXX"};

std::vector<std::string> Lines(std::initializer_list<const std::string*> messages) {
  std::vector<std::string> out;
  for (const std::string* m : messages) out.insert(out.end(), {m[0], m[1]});
  return out;
}

class ReceiveIdentifierExport : public road::RoadTest {};

TEST_P(ReceiveIdentifierExport, AllLeavesOutRawCanWordsAndOneGridRowTakesTheFollowingChannelsOfItsPort) {
  OpenOn(LoggerWithCanInputs());
  TempFolder out;

  // All, from the logger node: Rpm and Water, not the raw word.
  Click("Simkart");
  program->Ui().ExpectPrompt(platform::PromptKind::SaveFile, out.File("all.dbc"), "Save exported setting in DBC file");
  road::ClickMenuBar(&program->Main(), {"&File", "Ex&port", "Receive identifiers", "All"});
  road::Settle();
  EXPECT_EQ(MessageLines(out.File("all.dbc")), Lines({kRpm, kWater}));

  // One grid row, the raw word: it and Water after it, not Rpm before it.
  Click("CAN-In");
  ASSERT_EQ(program->Start().ActivePage, "KanalGruppenSeite");
  ASSERT_FALSE(road::ClickGridChannel(program->Main().ChannelGridFrame(), "CAN_DB_00000200_0").isNull());
  road::Settle();
  program->Ui().ExpectPrompt(platform::PromptKind::SaveFile, out.File("row.dbc"), "Save exported setting in DBC file");
  road::ClickMenuBar(&program->Main(), {"&File", "Ex&port", "Receive identifiers", "Selection in channel grid"});
  road::Settle();
  EXPECT_EQ(MessageLines(out.File("row.dbc")), Lines({kRaw, kWater}));
}

INSTANTIATE_TEST_SUITE_P(Roads, ReceiveIdentifierExport, ::testing::Values(SimLink::Tcp),
                         [](const auto& info) { return road::LinkName(info.param); });

}  // namespace IdentifierExportRoadTestFile
