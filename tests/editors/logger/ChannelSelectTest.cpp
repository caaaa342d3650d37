// The channel chooser of the kit frame.
#include "editors/logger/ChannelSelect.h"

#include <QComboBox>
#include <QPushButton>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "comm/BasicLogger.h"
#include "settings/Channel.h"
#include "settings/Channels.h"

namespace ChannelSelectTestFile {

class ChannelSelectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    T_Channels& channels = logger.Setting.ChannelSetting.emplace();
    const char* names[] = {"Speed", "None", "Oil", "rpm"};
    channels.SetLength(4);
    for (int i = 0; i < 4; ++i) channels.GetChannel(i)->Data.Name.Name = names[i];
  }
  void TearDown() override { SetChannelSelectRunner(nullptr); }
  // Picks the entry Text and presses OK (or Cancel).
  void Answer(const std::string& text, bool ok) {
    SetChannelSelectRunner([this, text, ok](TfChannelSelect& d) {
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
  d.SetDataAll(nullptr, {});
  EXPECT_EQ(d.ComboBox->count(), 1);
}

}  // namespace ChannelSelectTestFile
