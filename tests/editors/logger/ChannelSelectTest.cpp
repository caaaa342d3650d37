// The channel chooser of the kit frame.
#include "editors/logger/ChannelSelect.h"

#include <QComboBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comm/BasicLogger.h"
#include "comm/LoggerDataSource.h"
#include "editors/logger/KitChannels.h"
#include "settings/MyMemIniFile.h"
#include "settings/Channel.h"
#include "settings/Channels.h"

namespace ChannelSelectTestFile {

// Each test works on a device with four channels. ChooseChannel would wait for a user, so Answer
// installs a runner that operates the dialog in the user's place; it has to be set before
// ChooseChannel is called.
class ChannelSelectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    T_Channels& channels = logger.Setting.ChannelSetting.emplace();
    // One channel carries the same name as the dialog's own first entry, and "rpm" is in lower
    // case to show that exclusion ignores case.
    const char* names[] = {"Speed", "None", "Oil", "rpm"};
    channels.SetLength(4);
    for (int i = 0; i < 4; ++i) channels.GetChannel(i)->Data.Name.Name = names[i];
  }
  void TearDown() override { SetChannelSelectRunner(nullptr); }
  // Picks the entry Text and presses OK (or Cancel).
  void Answer(const std::string& text, bool ok) {
    SetChannelSelectRunner([this, text, ok](TfChannelSelect& d) {
      // The entries are added to whatever offered already holds, so a test that opens the dialog
      // more than once has to clear it first. The list and the preselected text are recorded
      // before the choice changes them.
      for (int i = 0; i < d.ComboBox->count(); ++i) offered.push_back(d.ComboBox->itemText(i).toStdString());
      selectedAtStart = d.ComboBox->currentText().toStdString();
      d.ComboBox->setCurrentIndex(d.ComboBox->findText(QString::fromStdString(text)));
      (ok ? d.btnOk : d.btnCancel)->click();
      return d.result() == QDialog::Accepted;
    });
  }
  TBasicLogger logger{nullptr, 0x11, false};
  std::vector<std::string> offered;
  std::string selectedAtStart;
};

using Names = std::vector<std::string>;

TEST_F(ChannelSelectTest, OffersNoneAndTheChannelsNotOnThePage) {
  Answer("Oil", true);
  std::string name;
  // The first "None" is the dialog's own entry, the second is the channel of that name. Speed and
  // rpm drop out although the exclusion spells them differently.
  EXPECT_TRUE(ChooseChannel(&logger, {"SPEED", "RPM"}, name));
  EXPECT_EQ(name, "Oil");
  EXPECT_EQ(offered, (Names{"None", "None", "Oil"}));
  EXPECT_EQ(selectedAtStart, "None");
}

TEST_F(ChannelSelectTest, EveryChannelOnThePageLeavesOnlyNoneAndOkIsNoChoice) {
  Answer("None", true);
  std::string name;
  EXPECT_FALSE(ChooseChannel(&logger, {"NONE", "OIL", "RPM", "SPEED"}, name));
  EXPECT_EQ(offered, Names{"None"});
}

TEST_F(ChannelSelectTest, AChannelNamedNoneCannotBeChosen) {
  Answer("None", true);
  std::string name;
  // findText returns the first match, so "None" selects the dialog's own entry and OK counts as no
  // choice.
  EXPECT_FALSE(ChooseChannel(&logger, {}, name));
  EXPECT_EQ(offered, (Names{"None", "Speed", "None", "Oil", "rpm"}));
}

TEST_F(ChannelSelectTest, CancelChoosesNothing) {
  Answer("Speed", false);
  std::string name;
  EXPECT_FALSE(ChooseChannel(&logger, {}, name));
  EXPECT_TRUE(name.empty());
}

TEST_F(ChannelSelectTest, TheDialogsTexts) {
  TfChannelSelect d;
  EXPECT_EQ(d.objectName(), "fChannelSelect");
  EXPECT_EQ(d.windowTitle(), "Choose a channel");
  EXPECT_EQ(d.btnOk->text(), "&OK");
  EXPECT_EQ(d.btnCancel->text(), "&Cancel");
  // Without a logger there are no channels to add, so only the "None" entry remains.
  d.SetDataAll(nullptr, {});
  EXPECT_EQ(d.ComboBox->count(), 1);
}

// "Hide Channel complete" keeps a channel out of "&Insert channel" however
// its name or the layout file's key is written: the file's keys compare
// without regard to case.
TEST_F(ChannelSelectTest, HiddenChannelsStayOutWhateverTheirCase) {
  TLoggerDataSource source;
  TBasicLogger device(&source, 0x11, false);
  ASSERT_TRUE(source.LoadSettingFromFile(device.Setting, std::string(TELVANO_FIXTURES) + "/loggersim/basic.LDD", true));
  const struct {
    std::vector<std::string> file;  // the layout file as stored
    const char* hide;                // hidden through the kit frame, or none
    Names offered;
  } rows[] = {
      {{}, "Rpm", {"None", "Temp", "Flag"}},
      {{"[DoNotShow]", "temp=1"}, nullptr, {"None", "Rpm", "Flag"}},
      {{"[DoNotShow]", "FLAG=1"}, nullptr, {"None", "Rpm", "Temp"}},
      {{}, nullptr, {"None", "Rpm", "Temp", "Flag"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.hide ? r.hide : r.file.empty() ? "" : r.file[1]);
    // Each row gets its own layout file and kit, so a channel hidden in one row cannot stay hidden
    // in the next.
    TMyMemIniFile ini{"", false};
    ini.SetStrings(r.file);
    TKitChannels kit{ini};
    if (r.hide) kit.HideComplete(0x11, r.hide);
    offered.clear();
    Answer("None", true);
    std::string name;
    // Speed is passed as already on the page, so no row offers it. InsertExclusion adds the hidden
    // channels: "temp=1" in the file removes Temp.
    EXPECT_FALSE(ChooseChannel(&device, kit.InsertExclusion({"Speed"}), name));
    EXPECT_EQ(offered, r.offered);
  }
}

}  // namespace ChannelSelectTestFile
