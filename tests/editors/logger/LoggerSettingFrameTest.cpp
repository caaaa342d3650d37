// The logger setting frame filled from a rich setting: filling reports
// nothing, a user change reports 1046/1000 once, GetData writes back what
// SetData showed, and a calibration file is never written back.
#include "editors/logger/LoggerSettingFrame.h"
#include "frame/widgets/PictureEdit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTableWidget>
#include <QButtonGroup>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <system_error>
#include <tuple>

#include "frame/widgets/NumEdit.h"
#include "comm/BasicLogger.h"
#include "comm/CommEvents.h"
#include "comm/LoggerDataSource.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "settings/SettingTextReader.h"
#include "settings/SettingTextWriter.h"
#include "tests/comm/SettingFixtures.h"
#include "tests/settings/TestSettingsServices.h"

namespace LoggerSettingFrameTestFile {

class CalibrationSource : public TLoggerDataSource {
 public:
  bool IsCalibrationFile() override { return true; }
};

class LoggerFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    logger = std::make_unique<TBasicLogger>(&source, 0x11, false);
    logger->Setting = setfix::RichSetting(12);
    logger->Setting.LoggerSetting.Debug = {1, 2, 3, 4, 5, 6, 7, 8, 0x1234};
    logger->Setting.LoggerSetting.AdditionalOpModes[5] = {"Launch", 1, "Off,On", true};
    logger->fConnected = TConnected::Via_File;
    frame = std::make_unique<TLoggerSettingFrame>();
    frame->resize(900, 700);
  }
  void TearDown() override { frame.reset(); }
  std::vector<std::int64_t> Codes() {
    std::vector<std::int64_t> c;
    for (const auto& [msg, w, l] : services.Posted)
      if (msg == kMsgCommEvent) c.push_back(w);
    return c;
  }

  TestSettingsServices services;
  platform::ScriptedUi ui;
  platform::ScopedUi scope{ui};
  TLoggerDataSource source;
  std::unique_ptr<TBasicLogger> logger;
  std::unique_ptr<TLoggerSettingFrame> frame;
};

TEST_F(LoggerFrame, FillingPostsNothingAndAUserChangePostsOnce) {
  frame->SetData(logger.get(), true);
  EXPECT_TRUE(services.Posted.empty());
  EXPECT_FALSE(frame->CodedChange());
  frame->NameEdit->setText("Kart 2");
  emit frame->NameEdit->textEdited("Kart 2");
  EXPECT_EQ(Codes(), (std::vector<std::int64_t>{1000}));
  EXPECT_TRUE(frame->ChangeSent);
  frame->SetCodedChange(true);
  frame->NameEditChange();
  EXPECT_EQ(Codes().size(), 1u);
  frame->SetCodedChange(false);
  frame->NameEditExit();
  EXPECT_EQ(Codes(), (std::vector<std::int64_t>{1000, 1003}));
}

TEST_F(LoggerFrame, OnlyTheUsersPageChangesAreReported) {
  std::vector<bool> reported;
  frame->UserPageChanged = [&](bool led) { reported.push_back(led); };
  // Filling turns to the first page: nothing is reported.
  frame->LoggerPageControl->setCurrentIndex(kMemoryPage);
  reported.clear();
  frame->SetData(logger.get(), true);
  EXPECT_EQ(frame->LoggerPageControl->currentIndex(), kGeneralPage);
  EXPECT_TRUE(reported.empty());
  frame->LoggerPageControl->setCurrentIndex(kMemoryPage);
  frame->LoggerPageControl->setCurrentIndex(kLedPage);
  EXPECT_EQ(reported, (std::vector<bool>{false, true}));
  // Without a logger there is nothing to read.
  frame->Logger = nullptr;
  frame->LoggerPageControl->setCurrentIndex(kGeneralPage);
  EXPECT_EQ(reported.size(), 2u);
}

TEST_F(LoggerFrame, ShowsThePagesTheSettingHas) {
  frame->SetData(logger.get(), true);
  QTabWidget* pages = frame->LoggerPageControl;
  for (int p : {kGeneralPage, kChannelsPage, kStatusPage, kMemoryPage, kVersionPage, kCommPage, kOpModePage,
                kDebugPage, kClockPage, kMountPosPage, kAddOpModePage, kLedPage})
    EXPECT_TRUE(pages->isTabVisible(p)) << p;
  // The channels are read and there is no GAP table: no gap page.
  for (int p : {kDashboardPage, kDDDPage, kGapPage}) EXPECT_FALSE(pages->isTabVisible(p)) << p;
  EXPECT_EQ(frame->DebugGrid->rowCount(), 9);
  EXPECT_EQ(frame->DebugGrid->item(8, 1)->text(), "00001234");
  EXPECT_EQ(frame->VersionValues["Seriennr."]->text(), "00001A2B");
  EXPECT_EQ(frame->CommValues["Adress"]->text(), "0x11");
  EXPECT_FALSE(frame->ModeGroup->isEnabled());  // RoutingChangeable is off
  EXPECT_FALSE(frame->OpModeFrames[5]->isHidden());
  EXPECT_TRUE(frame->OpModeFrames[4]->isHidden());
  EXPECT_EQ(frame->OpModeCombos[5]->currentText(), "Off");

  logger->Setting.LoggerSetting.Debug.resize(8);
  frame->SetData(logger.get(), false);
  EXPECT_FALSE(pages->isTabVisible(kDebugPage));
}

TEST_F(LoggerFrame, TheDebugGridIsAsHighAsItsRowsAndItsColumnsFitTheDigits) {
  QTableWidget* grid = frame->DebugGrid;
  const QFontMetrics fm(grid->font());
  // CI compares this line between runs with different fonts.
  std::cout << "XXX width: " << fm.horizontalAdvance("XXX") << " px" << std::endl;
  // A column is as wide as its digits need, or as the header allows if
  // that is more (the header's least section size depends on the font).
  const int least = grid->horizontalHeader()->minimumSectionSize();
  for (int entries : {9, 12}) {
    SCOPED_TRACE(entries);
    logger->Setting.LoggerSetting.Debug.assign(static_cast<std::size_t>(entries), 7);
    frame->SetData(logger.get(), false);
    ASSERT_EQ(grid->rowCount(), entries);
    EXPECT_EQ(grid->columnWidth(0), std::max(fm.horizontalAdvance("XXX"), least));
    EXPECT_EQ(grid->columnWidth(1), std::max(fm.horizontalAdvance("XXXXXXXXX"), least));
    EXPECT_EQ(grid->columnWidth(2), std::max(fm.horizontalAdvance("XXXXXXXXX"), least));
    int rows = 0;
    for (int r = 0; r < entries; ++r) rows += grid->rowHeight(r);
    EXPECT_EQ(grid->height(), grid->horizontalHeader()->sizeHint().height() + rows + 2 * grid->frameWidth());
    EXPECT_EQ(grid->minimumHeight(), grid->maximumHeight());
  }
}

TEST_F(LoggerFrame, SamplingListWithoutPossibleRates) {
  logger->Setting.LoggerSetting.GotPossibleRates = false;
  logger->Setting.LoggerSetting.SamplingRate = 50;
  frame->SetData(logger.get(), true);
  QStringList items;
  for (int i = 0; i < frame->SamplingCombo->count(); ++i) items << frame->SamplingCombo->itemText(i);
  EXPECT_EQ(items, (QStringList{"200", "100", "50", "25"}));
  EXPECT_EQ(frame->SamplingCombo->currentText(), "50");
}

// A master logger as its settings text gives it: sampling at 1000 Hz,
// which is not among the rates it offers (100, 200, 400, 800), two rate
// lists with the second selected, and starting conditions on "TRIGGER"
// measured at "Rpm".
const char* const kRateLoggerText =
    "[200]\r\n1=Rate Logger,3E8,5,0,0,0,0,\r\n2=1,0,0,0,0,0,0,1,\r\n5=11,2D00,2D00,100,0,\r\n"
    "11=64,C8,190,320,\r\n110=1,2,\r\n111=1,4,\r\n"
    "[300]\r\n1=1,0,0,0,1,10,64,0,0,0,\r\n4=Speed,V,,0,\"\",0,,\r\n"
    "[301]\r\n1=1,0,0,0,1,10,64,0,0,0,\r\n4=Rpm,V,,0,\"\",0,,\r\n"
    "[302]\r\n1=1,0,0,0,1,10,64,0,0,0,\r\n4=Temp,V,,0,\"\",0,,\r\n"
    "[303]\r\n1=1,0,0,0,1,10,64,0,0,0,\r\n4=Flag,V,,0,\"\",0,,\r\n"
    "[304]\r\n1=1,0,0,0,1,10,64,0,0,0,\r\n2=0,0,1,0,0,0,0,\r\n4=TRIGGER,V,,0,\"\",0,,\r\n";

class RateLoggerFrame : public LoggerFrame {
 protected:
  void SetUp() override {
    LoggerFrame::SetUp();
    logger->Setting = TSetting{};
    ASSERT_TRUE(ReadSettingText(kRateLoggerText, logger->Setting));
    ASSERT_EQ(logger->Setting.LoggerSetting.SamplingRate, 1000);
    frame->show();
  }
  T_Channel* Trigger() {
    T_Channels& channels = *logger->Setting.ChannelSetting;
    return channels.GetObject(channels.Count() - 1);
  }
  std::string LoggerText() { return BuildSettingText(logger->Setting, "2", -1); }
};

// The device's rate is shown as the text and stays, stored and sent, until
// the user picks one of the offered rates.
TEST_F(RateLoggerFrame, ARateTheDeviceDoesNotOfferStaysUntilAnotherIsPicked) {
  frame->SetData(logger.get(), true);
  QStringList items;
  for (int i = 0; i < frame->SamplingCombo->count(); ++i) items << frame->SamplingCombo->itemText(i);
  EXPECT_EQ(items, (QStringList{"100", "200", "400", "800"})) << "the device's rate is not offered";
  EXPECT_EQ(frame->SamplingCombo->currentText(), "1000");
  EXPECT_TRUE(services.Posted.empty());
  frame->GetData(logger.get());
  EXPECT_EQ(logger->Setting.LoggerSetting.SamplingRate, 1000);
  EXPECT_NE(LoggerText().find("1=Rate Logger,3E8,"), std::string::npos) << LoggerText();
  frame->SetData(logger.get(), true);  // shown once more: still the device's rate
  frame->GetData(logger.get());
  EXPECT_EQ(logger->Setting.LoggerSetting.SamplingRate, 1000);

  frame->LoggerPageControl->setCurrentIndex(kChannelsPage);
  frame->SamplingCombo->setFocus();
  QTest::keyClick(frame->SamplingCombo, Qt::Key_Down);  // the first offered rate
  EXPECT_EQ(frame->SamplingCombo->currentText(), "100");
  frame->GetData(logger.get());
  EXPECT_EQ(logger->Setting.LoggerSetting.SamplingRate, 100);
  EXPECT_NE(LoggerText().find("1=Rate Logger,64,"), std::string::npos) << LoggerText();
}

// Starting conditions and the rate list are edited on their pages and kept
// when another page is in front as the frame writes back.
TEST_F(RateLoggerFrame, StartConditionsAndRateListAreStoredFromAPageBehind) {
  frame->SetData(logger.get(), true);
  ASSERT_EQ(frame->LoggerPageControl->currentIndex(), kGeneralPage);
  ASSERT_FALSE(frame->StartCondBox->isHidden());
  QTest::mouseClick(frame->UserButton, Qt::LeftButton);
  ASSERT_EQ(frame->ChannelNrBox->currentIndex(), 1) << "measured at Rpm";
  frame->ChannelNrBox->setFocus();
  QTest::keyClick(frame->ChannelNrBox, Qt::Key_Down);  // Temp
  QTest::keyClick(frame->AutomaticModeBox, Qt::Key_Space);  // the box ticked from the keyboard
  frame->LoggerPageControl->setCurrentIndex(kChannelsPage);
  ASSERT_NE(frame->RateButtons->button(0), nullptr);
  ASSERT_TRUE(frame->RateButtons->button(1)->isChecked());
  QTest::mouseClick(frame->RateButtons->button(0), Qt::LeftButton);
  frame->LoggerPageControl->setCurrentIndex(kMemoryPage);
  frame->GetData(logger.get());
  EXPECT_EQ(Trigger()->Data.Params.P3, 2) << "measured at Temp";
  EXPECT_EQ(logger->Setting.LoggerSetting.Status.Mode & 0x80, 0x80) << "automatic mode";
  EXPECT_EQ(logger->Setting.LoggerSetting.Status.RateDivSelection, 0);
  EXPECT_NE(LoggerText().find("2=1,0,80,0,0,0,0,0,"), std::string::npos) << LoggerText();
}

TEST_F(LoggerFrame, GetDataWritesBackWhatSetDataShowed) {
  logger->Setting.LoggerSetting.SamplingRate = 200;  // one of the rates the device offers
  const TLoggerSetting before = logger->Setting.LoggerSetting;
  frame->SetData(logger.get(), true);
  frame->GetData(logger.get());
  EXPECT_EQ(logger->Setting.LoggerSetting, before);
}

TEST_F(LoggerFrame, EditsReachTheSetting) {
  frame->SetData(logger.get(), true);
  frame->NameEdit->setText("New");
  frame->ClockEdits[0]->setText("20x1");  // a letter: not stored
  frame->ClockEdits[1]->setText("");      // empty: stored empty
  frame->ModeBoxes[0]->setChecked(true);
  frame->OpModeCombos[5]->setCurrentIndex(1);
  frame->AngleEdits[0]->SetAsDouble(-1.5);
  frame->GetData(logger.get());
  const TLoggerSetting& s = logger->Setting.LoggerSetting;
  EXPECT_EQ(s.Name, "New");
  EXPECT_EQ(s.TimeRec.YearStr, "2020");
  EXPECT_EQ(s.TimeRec.MonthStr, "");
  EXPECT_EQ(s.Status.Mode & 0x2, 0x2);
  EXPECT_EQ(s.AdditionalOpModes[5].CurrentOpMode, 2);
  EXPECT_EQ(s.MountPos.AngleX, -150);
}

TEST_F(LoggerFrame, StoreLoggerWritesOnlyAChangeNotYetStored) {
  LoggerFrameFilled = false;
  frame->ShowLogger(logger.get());
  EXPECT_TRUE(LoggerFrameFilled);
  // A command changed the setting behind the page: the page the user left
  // alone does not write its old fields over it.
  logger->Setting.LoggerSetting.Name = "ByCommand";
  frame->StoreLogger();
  EXPECT_FALSE(LoggerFrameFilled);
  EXPECT_EQ(logger->Setting.LoggerSetting.Name, "ByCommand");
  // A key whose change event the main window has not handled yet is
  // secured by the store before the selection moves.
  frame->ShowLogger(logger.get());
  frame->NameEdit->setFocus();
  QTest::keyClick(frame->NameEdit, Qt::Key_End);
  QTest::keyClick(frame->NameEdit, Qt::Key_X);
  frame->StoreLogger();
  EXPECT_EQ(logger->Setting.LoggerSetting.Name, "ByCommandx");
  frame->SetData(nullptr, false);
  EXPECT_EQ(frame->Logger, nullptr);
}

TEST_F(LoggerFrame, EveryChangeIsStoredAndTheFrameStaysFilled) {
  frame->ShowLogger(logger.get());
  const std::string before = logger->Setting.LoggerSetting.Name;
  frame->NameEdit->setFocus();
  QTest::keyClick(frame->NameEdit, Qt::Key_End);
  for (char key : std::string("xy")) {
    QTest::keyClick(frame->NameEdit, key);
    frame->StoreChange();  // what the main window does on each 1000
  }
  EXPECT_TRUE(LoggerFrameFilled);
  EXPECT_EQ(logger->Setting.LoggerSetting.Name, before + "xy");
}

TEST_F(LoggerFrame, ACalibrationFileShowsItsPageAndIsNeverWrittenBack) {
  CalibrationSource cal;
  logger->SetLoggerDataSource(&cal);
  frame->SetData(logger.get(), true);
  EXPECT_TRUE(frame->LoggerPageControl->isTabVisible(kDDDPage));
  EXPECT_EQ(frame->LoggerPageControl->currentIndex(), kDDDPage);
  EXPECT_FALSE(frame->LoggerPageControl->isTabVisible(kGeneralPage));
  EXPECT_EQ(frame->DDDValues["Number of channels"]->text(), "12");
  frame->NameEdit->setText("Changed");
  frame->GetData(logger.get());
  EXPECT_NE(logger->Setting.LoggerSetting.Name, "Changed");
  logger->SetLoggerDataSource(&source);
}

TEST_F(LoggerFrame, TheUploadFilePrompt) {
  ui.ExpectPrompt(platform::PromptKind::OpenFile, "/data/run.LDD", "Select the logger setting file of the download!");
  EXPECT_EQ(frame->UploadOpenDialog(), "/data/run.LDD");
  ui.ExpectPrompt(platform::PromptKind::OpenFile, std::nullopt);
  EXPECT_EQ(frame->UploadOpenDialog(), std::nullopt);
  EXPECT_TRUE(ui.Unexpected().empty());
}

// Pictures for a person to look at go to a folder of the build, never
// beside the programs or into the sources.
std::string ReviewPictureFolder() {
  const std::string folder = std::string(TELVANO_BIN_DIR) + "/../test-pictures/";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  return folder;
}

TEST_F(LoggerFrame, PictureForReview) {
  // A display module's setting file, as a device would send it.
  ASSERT_TRUE(source.LoadSettingFromFile(logger->Setting, std::string(TELVANO_FIXTURES) + "/loggersim/display.LDD", true));
  logger->Setting.LoggerSetting.Debug = {1, 2, 3, 4, 5, 6, 7, 8, 0x1234};
  frame->SetData(logger.get(), true);
  frame->show();
  for (int p : {kGeneralPage, kStatusPage, kVersionPage, kDashboardPage, kDebugPage}) {
    frame->LoggerPageControl->setCurrentIndex(p);
    const QPixmap shot = frame->grab();
    EXPECT_FALSE(shot.isNull());
    shot.save(QString::fromStdString(ReviewPictureFolder()) + "logger-frame-" + QString::number(p) + ".png");
  }
}

TEST_F(LoggerFrame, TheInfoLineStandsFivePixelsBelowTheModuleListOrInItsPlace) {
  TLoggerSetting& l = logger->Setting.LoggerSetting;
  l.GotInfoLine = true;
  l.InfoLine = "Workshop car";
  frame->show();
  frame->LoggerPageControl->setCurrentIndex(kVersionPage);
  int listTop = -1;
  for (bool list : {true, false}) {
    SCOPED_TRACE(list);
    l.FirmwareModuleList.GotFirmwareModuleList = list;
    l.FirmwareModuleList.ModuleList = {"CAN 1.2", "GPS 3.0"};
    frame->SetData(logger.get(), false);
    for (int pass = 0; pass < 3; ++pass) QApplication::processEvents();
    ASSERT_FALSE(frame->InfoLineGroup->isHidden());
    EXPECT_EQ(frame->ModuleListGroup->isHidden(), !list);
    if (list) {
      listTop = frame->ModuleListGroup->y();
      EXPECT_EQ(frame->InfoLineGroup->y(), frame->ModuleListGroup->geometry().bottom() + 1 + 5);
    } else {
      EXPECT_EQ(frame->InfoLineGroup->y(), listTop);
    }
  }
}

TEST_F(LoggerFrame, TheScreenBoxEndsTenPixelsBelowTheLowestBarShown) {
  TLoggerSetting& l = logger->Setting.LoggerSetting;
  l.Version.Typ = 255;  // a display
  l.Display.Line9Received = true;
  frame->show();
  const struct Row {
    const char* what;
    int typ, hardware, revision, hwTyp;
    QSlider* TLoggerSettingFrame::*lowest;
  } rows[] = {
      {"segment display: the segment contrast", 0, 9, 5, 0, &TLoggerSettingFrame::ContrastSegmentBar},
      {"single contrast: the brightness", 255, 9, 6, 0, &TLoggerSettingFrame::BrightnessBar},
      {"no backlight: the brightness", 0, 9, 11, 1, &TLoggerSettingFrame::BrightnessBar},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    l.Status.Typ = r.typ;
    l.Status.SubTyp = 2;
    l.Version.HardwareNr = r.hardware;
    l.Version.RevisionsNr = r.revision;
    l.Version.HW_Typ = r.hwTyp;
    frame->SetData(logger.get(), false);
    frame->LoggerPageControl->setCurrentIndex(kDashboardPage);
    for (int pass = 0; pass < 3; ++pass) QApplication::processEvents();
    QSlider* lowest = (*frame).*r.lowest;
    ASSERT_FALSE(lowest->isHidden());
    QWidget* box = lowest->parentWidget();
    EXPECT_EQ(box->height() - (lowest->geometry().bottom() + 1), 10);
  }
}

// The boxes' real places against the rules, worked out from their sizes
// here: at two frame widths, with the wrap-around box beside the panel and
// without it, and on the Version page.
TEST_F(LoggerFrame, TheBoxesStandWhereTheRulesPlaceThemAtTwoWidths) {
  TLoggerSetting& l = logger->Setting.LoggerSetting;
  l.Status.SubTyp |= 0x400 | 0x8000;  // replay group, wrap-around memory
  l.Status.Mode |= 0x8000;            // wrap-around active
  l.Memory.StopAdresse = 2;
  (*logger->Setting.ChannelSetting)[11]->Data.Name.Name = "TRIGGER";  // starting conditions shown
  l.GotInfoLine = true;
  l.FirmwareModuleList.GotFirmwareModuleList = true;
  l.FirmwareModuleList.ModuleList = {"CAN 1.2", "GPS 3.0"};
  frame->show();
  frame->SetData(logger.get(), true);
  auto settle = [] {
    for (int pass = 0; pass < 3; ++pass) QApplication::processEvents();
  };
  std::map<int, int> memoryLeft;  // by page width
  for (int width : {1000, 1400}) {
    SCOPED_TRACE(width);
    frame->resize(width, 700);
    for (bool wrap : {true, false}) {
      SCOPED_TRACE(wrap);
      if (frame->WrapCheckBox->isChecked() != wrap) frame->WrapCheckBox->click();
      frame->LoggerPageControl->setCurrentIndex(kGeneralPage);
      settle();
      const QWidget* page = frame->Pages[kGeneralPage];
      const QRect name = frame->NameRow->geometry(), memory = frame->MemoryBarBox->geometry(),
                  start = frame->StartCondBox->geometry(), replay = frame->ReplayGroup->geometry(),
                  box = frame->WrapAroundBox->geometry();
      ASSERT_FALSE(frame->StartCondBox->isHidden());
      ASSERT_FALSE(frame->ReplayGroup->isHidden());
      ASSERT_EQ(frame->WrapAroundBox->isHidden(), !wrap);
      // Each box at its designed size.
      EXPECT_EQ(memory.size(), frame->MemoryBarBox->sizeHint());
      EXPECT_EQ(start.size(), frame->StartCondBox->sizeHint());
      // The panel as wide as its widest box; alone or with the box 10
      // pixels beside it, centred in the page.
      const int panel = std::max({name.width(), memory.width(), start.width(), replay.width()});
      const int together = wrap ? panel + 10 + box.width() : panel;
      ASSERT_LE(together, page->width());
      const int left = (page->width() - together) / 2;
      EXPECT_EQ(name.x(), left + (panel - name.width()) / 2);
      EXPECT_EQ(memory.x(), left + (panel - memory.width()) / 2);
      EXPECT_EQ(start.x(), left + (panel - start.width()) / 2);
      EXPECT_EQ(replay.x(), left + (panel - replay.width()) / 2);
      // Stacked 10 pixels apart from the top.
      EXPECT_EQ(name.y(), 10);
      EXPECT_EQ(memory.y(), name.y() + name.height() + 10);
      EXPECT_EQ(start.y(), memory.y() + memory.height() + 10);
      EXPECT_EQ(replay.y(), start.y() + start.height() + 10);
      if (wrap) {
        EXPECT_EQ(box.x(), left + panel + 10);
        EXPECT_EQ(box.y(), memory.y());
        memoryLeft[width] = memory.x();
      }
    }
    frame->LoggerPageControl->setCurrentIndex(kVersionPage);
    settle();
    const QWidget* page = frame->Pages[kVersionPage];
    const QRect hw = frame->HardwareBox->geometry(), fw = frame->FirmwareBox->geometry(),
                boot = frame->BootBox->geometry(), list = frame->ModuleListGroup->geometry(),
                info = frame->InfoLineGroup->geometry();
    EXPECT_EQ(hw.x(), (page->width() - (hw.width() + 10 + fw.width())) / 2);
    EXPECT_EQ(fw.x(), hw.x() + hw.width() + 10);
    EXPECT_EQ(fw.y(), hw.y());
    for (const QRect& under : {boot, list, info}) EXPECT_EQ(under.x(), hw.x());
    EXPECT_EQ(boot.y(), hw.y() + hw.height() + 10);
    EXPECT_EQ(list.y(), boot.y() + boot.height() + 10);
    EXPECT_EQ(info.y(), list.y() + list.height() + 5);
    // A plain page: its boxes centred, stacked 10 pixels apart.
    frame->LoggerPageControl->setCurrentIndex(kStatusPage);
    settle();
    const int statusWidth = frame->Pages[kStatusPage]->width();
    const QWidget* values = frame->StatusValues["Typ"]->parentWidget();
    const QWidget* buttons = frame->FactoryButton->parentWidget();
    EXPECT_EQ(values->y(), 10);
    EXPECT_EQ(frame->ModeGroup->y(), values->y() + values->height() + 10);
    EXPECT_EQ(buttons->y(), frame->ModeGroup->y() + frame->ModeGroup->height() + 10);
    for (const QWidget* box : {values, static_cast<const QWidget*>(frame->ModeGroup), buttons})
      EXPECT_EQ(box->x(), (statusWidth - box->width()) / 2);
  }
  // 400 pixels more page moved the centred pair 200 to the right.
  EXPECT_EQ(memoryLeft[1400] - memoryLeft[1000], 200);
}

// Nine additional operation modes in a frame narrower than two columns:
// the page keeps room for both, the ninth stands right of the middle at row 0.
TEST_F(LoggerFrame, TheAdditionalOperationModesKeepTheirTwoColumnsInANarrowFrame) {
  TLoggerSetting& l = logger->Setting.LoggerSetting;
  for (int g = 0; g < 9; ++g) l.AdditionalOpModes[static_cast<std::size_t>(g)] = {"Mode", 1, "Off,On", true};
  frame->resize(300, 500);
  frame->show();
  frame->SetData(logger.get(), false);
  frame->LoggerPageControl->setCurrentIndex(kAddOpModePage);
  for (int pass = 0; pass < 3; ++pass) QApplication::processEvents();
  const QWidget* page = frame->Pages[kAddOpModePage];
  const QWidget* first = frame->OpModeFrames[0];
  const QWidget* ninth = frame->OpModeFrames[8];
  EXPECT_EQ(page->minimumWidth(), 2 * (first->width() + 10));
  EXPECT_GE(page->width(), page->minimumWidth());
  EXPECT_EQ(first->x(), page->width() / 2 - first->width() - 10);
  EXPECT_GE(first->x(), 0);
  EXPECT_EQ(ninth->x(), page->width() / 2 + 10);
  EXPECT_EQ(ninth->y(), 0);
}

}  // namespace LoggerSettingFrameTestFile
