// The bus addresses the window searches and downloads, by the start type of
// the command line and by the settings.
#include <gtest/gtest.h>

#include "comm/LoggerSearchThread.h"
#include "frame/ParamHandler.h"
#include "tests/settings/LogCapture.h"
#include "tests/support/TempFolder.h"

namespace DownloadAdressesTestFile {


// Table-driven check of GetDownloadAdresses. Each Row supplies the start type, the download flag
// and the [COM] lines, and the test body turns them into an ini file and process-wide globals
// before making the call. The returned set must equal the row's set exactly, and a row may also
// name a piece of text that has to appear in the log. Set and Range build the expected sets.
TAdressenSet Set(std::initializer_list<int> a) {
  TAdressenSet s;
  for (int x : a) s.set(static_cast<std::size_t>(x));
  return s;
}

// Both ends are inclusive, and the numbers are added to the set passed in, so calls can nest:
// Range(34, 47, Range(18, 31)) gives 14 + 14 = 28 addresses.
TAdressenSet Range(int from, int to, TAdressenSet s = {}) {
  for (int x = from; x <= to; ++x) s.set(static_cast<std::size_t>(x));
  return s;
}

struct Row {
  const char* name;
  int startType;
  bool download;
  const char* ini;  // [COM] lines
  TAdressenSet expected;
  const char* logLine;  // "" none
};

class DownloadAdresses : public ::testing::TestWithParam<Row> {
 protected:
  // ParamHandler, StartType and AutoDownloadMode are globals that outlive a test, so they are put
  // back here; otherwise one row's settings would reach the next.
  void TearDown() override {
    delete ParamHandler;
    ParamHandler = nullptr;
    StartType = 0;
    AutoDownloadMode = false;
  }
  TempFolder home;
};


TEST_P(DownloadAdresses, FollowTheStartTypeAndTheSettings) {
  const Row& r = GetParam();
  WriteBytes(home.File("Telvano.Ini"), std::string("[COM]\r\n") + r.ini);
  ParamHandler = new TParamHandler(home.File("Telvano.Ini"));
  StartType = r.startType;
  AutoDownloadMode = r.download;
  LogCapture log;
  TAdressenSet got = Set({99});  // the set starts empty
  GetDownloadAdresses(got);
  EXPECT_EQ(got, r.expected);
  if (*r.logLine) {
    bool seen = false;
    // A substring match is enough, so the log line may carry other text around the expected part.
    for (const auto& line : log.Lines()) seen = seen || line.find(r.logLine) != std::string::npos;
    EXPECT_TRUE(seen) << r.logLine;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, DownloadAdresses,
    ::testing::Values(
        Row{"All", 1, false, "SearchAdress=5,\r\n", Set({0}), "Start type: All"},
        Row{"Recording", 2, false, "", Set({17, 33, 49, 65, 81}), "Start type: Recording"},
        Row{"Nodes", 3, true, "", Range(34, 47, Range(18, 31)), "Start type: Nodes"},
        Row{"Displays", 4, false, "", Range(241, 255), "Start type: Displays"},
        Row{"SearchDefault", 0, false, "", Set({0}), ""},
        Row{"SearchList", 0, false, "SearchAdress=0, 17,33,\r\nDownloadAdress=65,\r\n", Set({0, 17, 33}), ""},
        Row{"DownloadList", 0, true, "SearchAdress=0,\r\nDownloadAdress=65,81\r\n", Set({65, 81}), ""},
        Row{"NoNumberIsZero", 0, false, "SearchAdress=x,17,\r\n", Set({0, 17}), ""},
        Row{"OutOfRangeSkipped", 0, false, "SearchAdress=300,17,-1,255,\r\n", Set({17, 255}),
            "Address 300 of [COM] SearchAdress is not a bus address (0..255), skipped!"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace DownloadAdressesTestFile
