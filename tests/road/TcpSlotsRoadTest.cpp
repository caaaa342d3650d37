// The TCP address slots as the program settings hold them ("TCP IP
// Adresses", "TCP Usage", "TCP Port"), as the options window shows them
// (Device, Settings, page "Communication TCP": eight rows of address, port
// and "Use") and as the search connects to them: the search opens a link
// to exactly the rows shown with "Use" ticked, at the row's address and
// port, and finds the simulated logger only there. The fault: the search
// counted the words of the use and port lists, so an empty field gave its
// slot's use mark or port to the slot before it, and it connected to a
// ninth field that no row shows.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>

#include "comm/LDataSourceComm.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/TcpCom.h"
#include "editors/logger/ReSearch.h"
#include "tests/road/RoadSteps.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace TcpSlotsRoadTestFile {

// The [COM] lists of one case ("@PORT@": the simulated logger's port), the
// rows the options window then shows with an address and "Use" ticked
// (row number, "address:port") and whether the search finds the logger.
struct Slots {
  const char* name;
  const char* addresses;
  const char* usage;
  const char* ports;
  std::set<std::string> shown;
  bool found;
};

void PrintTo(const Slots& s, std::ostream* os) { *os << s.name; }

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The program settings file of the private home the window starts in.
std::string SettingsFile() { return std::string(std::getenv("XDG_DATA_HOME")) + "/Telvano/telvano.Ini"; }

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The value of a key line of the settings text.
std::string KeyValue(const std::string& text, const std::string& key) {
  const auto at = text.find(key + "=");
  if (at == std::string::npos) return {};
  const auto from = at + key.size() + 1;
  return text.substr(from, text.find("\r\n", from) - from);
}

class TcpSlotsRoad : public ::testing::TestWithParam<Slots> {
 protected:
  void TearDown() override {
    if (program) {
      EXPECT_EQ(program->Unexpected(), "");
    }
    program.reset();
  }
  std::unique_ptr<testsupport::ProgramWindow> program;
  std::string port;
  bool nothingFound = false;
};

TEST_P(TcpSlotsRoad, TheSearchConnectsToTheRowsTheOptionsWindowShowsInUse) {
  const Slots& s = GetParam();
  testsupport::ProgramWindowOptions options;
  // The window's settings name the simulated logger's port in the slot of
  // the case.
  options.BeforeStart = [&] {
    const std::string path = SettingsFile();
    std::string text = ReadText(path);
    port = KeyValue(text, "TCP Port");
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"TCP IP Adresses", s.addresses},
                                     {"TCP Usage", s.usage}, {"TCP Port", s.ports}})
      text = Replaced(text, key + "=" + KeyValue(text, key), key + "=" + Replaced(value, "@PORT@", port));
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    // A search that finds nothing asks "Nothing found": where no row is in
    // use, that is the end of the search.
    SetReSearchWindow([&](QWidget*, TReSearch&) {
      if (s.found) ADD_FAILURE() << "the search found no logger";
      nothingFound = true;
      return TReSearch::TResult::Cancel;
    });
  };
  program = std::make_unique<testsupport::ProgramWindow>(options);
  ASSERT_FALSE(port.empty());
  std::set<std::string> expected;
  for (const std::string& row : s.shown) expected.insert(Replaced(row, "@PORT@", port));

  // What the search connected to, slot by slot.
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program->Start().Comm.Systems() != nullptr; }, 30000));
  std::set<std::string> links;
  TLoggerSystemCollection* systems = program->Start().Comm.Systems();
  for (int i = 1; i <= systems->DataSourceCount(); ++i) {
    auto* source = dynamic_cast<TLDataSourceComm*>(systems->GetLoggerDataSource(i));
    auto* tcp = source ? dynamic_cast<TTcpCom*>(source->Comm()) : nullptr;
    if (tcp) links.insert(tcp->IPAdress + ":" + tcp->Port);
  }
  if (s.found) {
    EXPECT_TRUE(program->WaitForLogger());
  } else {
    EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return nothingFound; }, 60000)) << "the search went on";
    EXPECT_EQ(program->Item("Simkart"), nullptr) << "the logger was found over a row not in use";
  }

  // What the options window shows: the rows in use, numbered; a link can
  // be opened only to those with a port.
  std::set<std::string> shown, rowsInUse;
  road::WhenShown window(road::Named("FEditCommParams"), [&](QWidget* w) {
    for (int row = 1; row <= 8; ++row) {
      auto* address = w->findChild<QLineEdit*>(QStringLiteral("TCPIPAdressEdit%1").arg(row));
      auto* rowPort = w->findChild<QLineEdit*>(QStringLiteral("TCPPortEdit%1").arg(row));
      auto* use = w->findChild<QCheckBox*>(QStringLiteral("TCPUseBox%1").arg(row));
      if (!address || !rowPort || !use) {
        ADD_FAILURE() << "row " << row << " of the TCP page is missing";
        continue;
      }
      if (!use->isChecked() || address->text().trimmed().isEmpty()) continue;
      const std::string link = address->text().trimmed().toStdString() + ":" + rowPort->text().toStdString();
      shown.insert(std::to_string(row) + " " + link);
      if (!rowPort->text().isEmpty()) rowsInUse.insert(link);
    }
    EXPECT_EQ(w->findChild<QLineEdit*>("TCPIPAdressEdit9"), nullptr) << "a ninth row";
    road::ClickButton(road::ButtonOf(w, "&Cancel"));
  });
  road::ClickMenuBar(&program->Main(), {"&Device", "&Settings"});
  ASSERT_TRUE(window.Done());
  EXPECT_EQ(shown, expected);
  EXPECT_EQ(links, rowsInUse) << "the search connected to other slots than the rows in use";
}

const Slots kSlots[] = {
    // The logger in the second row; the first row's fields are empty.
    {"SecondRowAfterEmptyFields", ",127.0.0.1,,,,,,,", ",1,,,,,,,", ",@PORT@,,,,,,,", {"2 127.0.0.1:@PORT@"}, true},
    // The first row's use mark is empty (not in use); the second row has
    // no address.
    {"UseMarkOfAnEmptyRow", "127.0.0.1,,,,,,,,", ",1,0,0,0,0,0,0,", "@PORT@,5890,5890,5890,5890,5890,5890,5890,", {},
     false},
    // The first row has no port; the logger's port is the second row's.
    {"PortOfTheNextRow", "127.0.0.1,,,,,,,,", "1,0,0,0,0,0,0,0,", ",@PORT@,5890,5890,5890,5890,5890,5890,",
     {"1 127.0.0.1:"}, false},
    // Eight rows, the logger after the eighth comma: no row shows it.
    {"AfterTheEighthRow", ",,,,,,,,127.0.0.1,", "0,0,0,0,0,0,0,0,1,", "5890,5890,5890,5890,5890,5890,5890,5890,@PORT@,",
     {}, false},
    // A port list of one field: the second row shows the default port and
    // the search connects there too.
    {"PortPastAShortList", "127.0.0.1,127.0.0.2,,,,,,,", "1,1,0,0,0,0,0,0,", "@PORT@,",
     {"1 127.0.0.1:@PORT@", "2 127.0.0.2:5890"}, true},
    // The logger in the last row.
    {"EighthRow", ",,,,,,,127.0.0.1,", "0,0,0,0,0,0,0,1,", "5890,5890,5890,5890,5890,5890,5890,@PORT@,",
     {"8 127.0.0.1:@PORT@"}, true},
};

INSTANTIATE_TEST_SUITE_P(Rows, TcpSlotsRoad, ::testing::ValuesIn(kSlots),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace TcpSlotsRoadTestFile
