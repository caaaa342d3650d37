// The serial-to-CAN connection matrix: grid texts and cell states, clicks
// that connect and disconnect, refused identifiers, the stream-to-text
// lists, and the window's lines drawn offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "comm/BasicLogger.h"
#include "comm/LoggerSystem.h"
#include "editors/interface/ConnectionMatrix.h"
#include "editors/interface/ConnectionMatrixForm.h"
#include "frame/ParamHandler.h"
#include "frame/widgets/OfferedText.h"
#include "settings/Setting.h"
#include "tests/settings/TestSettingsServices.h"
#include "tests/support/TestSupport.h"
#include "tests/editors/WidgetSuite.h"

namespace ConnectionMatrixTestFile {

class MatrixTest : public WidgetSuite {
 protected:
  // A converter with its routing serial interface (after a CAN interface).
  void AddConverter(const char* name, int address, std::int32_t send, std::int32_t receive, bool routing = true) {
    auto l = std::make_unique<TBasicLogger>(nullptr, address, false);
    l->Setting.LoggerSetting.Name = name;
    l->Setting.LoggerSetting.Version.SerienNr = address;
    l->Setting.LoggerSetting.Version.HW_Typ = 10;
    l->Setting.LoggerSetting.Version.HardwareNr = 8;
    AddInterface(l->Setting.InterfaceSetting, 1);
    TInterface& s = AddInterface(l->Setting.InterfaceSetting, 2);
    s.SubTyp = routing ? 0x1000 : 0;
    s.Baudrate = 115200;
    std::get<TSerialInterface>(s.Additional).SioToCanId = send;
    std::get<TSerialInterface>(s.Additional).CanToSioId = receive;
    ASSERT_TRUE(system.AddLogger(l));
  }
  void AddOther(int address) {
    auto l = std::make_unique<TBasicLogger>(nullptr, address, false);
    l->Setting.LoggerSetting.Version.SerienNr = address;
    system.AddLogger(l);
  }
  TSerialInterface& Serial(int k) {
    return std::get<TSerialInterface>(system.GetLogger(k)->Setting.InterfaceSetting[1].Data.Additional);
  }

  TestSettingsServices services;
  TLoggerSystem system{1};
  std::vector<std::string> messages;
  TConnectionMatrix Matrix() {
    TConnectionMatrix m;
    m.SetData(system);
    m.Message = [this](const std::string& t) { messages.push_back(t); };
    return m;
  }
};

TEST_F(MatrixTest, TextsAndStatesOfTwoCrossedConverters) {
  AddConverter("A", 1, 0x101, 0x102);
  AddOther(2);  // not a converter
  AddConverter("B", 3, 0x102, 0x101);
  TConnectionMatrix m = Matrix();
  ASSERT_EQ(m.Count(), 2);
  EXPECT_EQ(m.RowCount(), 4);
  EXPECT_EQ(m.ColumnCount(), 5);
  struct Cell {
    int Col, Row;
    const char* Text;
  } cells[] = {{2, 0, "Destination"}, {3, 0, "A"},     {4, 0, "B"},      {0, 1, "Source"}, {1, 1, "Baud"},
               {2, 1, "CAN IDs"},     {3, 1, "0x102"}, {4, 1, "0x101"},  {0, 2, "A"},      {1, 2, "115200"},
               {2, 2, "0x101"},       {0, 3, "B"},     {2, 3, "0x102"},  {0, 0, ""},       {3, 2, ""}};
  for (const Cell& c : cells) EXPECT_EQ(m.CellText(c.Col, c.Row), c.Text) << c.Col << "," << c.Row;
  EXPECT_EQ(m.CellState(3, 2), -1);  // own cell
  EXPECT_EQ(m.CellState(4, 2), 1);   // B listens to A
  EXPECT_EQ(m.CellState(3, 3), 1);   // A listens to B
  EXPECT_EQ(m.CellState(4, 3), -1);
  EXPECT_EQ(m.CellState(2, 2), -2);
  const TStreamTextIds t = StreamTextIds(m);
  EXPECT_EQ(t.Ids, "0x101, 0x102, ");
  EXPECT_EQ(t.Pairs, "0x101-0x102, ");
  EXPECT_EQ(t.Names, (std::vector<std::pair<std::uint32_t, std::string>>{{0x101, "A"}, {0x102, "B"}}));
}

TEST_F(MatrixTest, ClicksConnectAndDisconnect) {
  AddConverter("A", 1, 0x101, 0x102);
  AddConverter("B", 2, 0x102, 0x101);
  AddConverter("C", 3, 0, 0x7);  // sends nothing
  TConnectionMatrix m = Matrix();
  int reports = 0;
  m.Report = [&](std::int64_t) { ++reports; };
  EXPECT_FALSE(m.ApplyEnabled);
  m.ToggleConnection(4, 2);  // disconnect B from A
  EXPECT_EQ(Serial(2).CanToSioId, 0);
  EXPECT_EQ(m.CellState(4, 2), 0);
  EXPECT_TRUE(m.ApplyEnabled);
  EXPECT_EQ(reports, 1);
  m.ToggleConnection(5, 2);  // C listens to A: replaces its earlier source
  EXPECT_EQ(Serial(3).CanToSioId, 0x101);
  m.ToggleConnection(3, 4);  // source C sends 0: refused
  EXPECT_EQ(messages, (std::vector<std::string>{"Connecting to ID 0x00 not possible!"}));
  EXPECT_EQ(Serial(1).CanToSioId, 0x102);
  m.ToggleConnection(3, 2);  // own cell: nothing
  EXPECT_EQ(reports, 2);
  EXPECT_EQ(StreamTextIds(m).Pairs, "");
}

TEST_F(MatrixTest, OneConverterAndOneWithoutRoutingInterface) {
  AddConverter("A", 1, 0x101, 0x102);
  TConnectionMatrix one = Matrix();
  EXPECT_EQ(one.RowCount(), 3);
  EXPECT_EQ(one.ColumnCount(), 4);
  EXPECT_EQ(one.CellState(3, 2), -1);
  AddConverter("N", 2, 0x55, 0x66, false);
  TConnectionMatrix m = Matrix();
  EXPECT_EQ(m.GetSendId(1), 0);
  EXPECT_EQ(m.GetBaudRate(1), 0);
  m.ToggleConnection(4, 2);  // N cannot take a receive identifier
  EXPECT_EQ(Serial(2).CanToSioId, 0x66);
  EXPECT_FALSE(m.ApplyEnabled);
  EXPECT_EQ(m.GetSendId(7), 0);
  m.SetSendId(7, 1);  // outside the list: nothing
}

TEST_F(MatrixTest, DuplicateSendIdentifierRefused) {
  AddConverter("A", 1, 0x101, 0);
  AddConverter("B", 2, 0x102, 0);
  TConnectionMatrix m = Matrix();
  Serial(1).SioToCanId = 0x102;  // what the dialog stored
  m.SendIdEdited(0, 0x101, 0x102);
  EXPECT_EQ(messages, (std::vector<std::string>{"Identifier already used in B"}));
  EXPECT_EQ(Serial(1).SioToCanId, 0x101);
  Serial(1).SioToCanId = 0x150;
  m.SendIdEdited(0, 0x101, 0x150);
  EXPECT_EQ(Serial(1).SioToCanId, 0x150);
  EXPECT_EQ(messages.size(), 1u);
}

TEST_F(MatrixTest, StreamTextIdsInTheProgramSettings) {
  AddConverter("A", 1, 0x101, 0x102);
  AddConverter("B", 2, 0x102, 0x101);
  AddConverter("C", 3, 0x101, 0);  // the same identifier again is listed once
  testsupport::TempHome home;
  for (bool autoDetect : {true, false}) {
    SCOPED_TRACE(autoDetect);
    const std::string file = home.Path(autoDetect ? "a/Telvano.Ini" : "b/Telvano.Ini");
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    if (!autoDetect) testsupport::WriteFile(file, "[Sio2CAN]\nAutoDetect=0\n");
    ParamHandler = new TParamHandler(file);
    TConnectionMatrix m = Matrix();
    WriteStreamTextIds(m);
    delete ParamHandler;
    ParamHandler = nullptr;
    const std::string s2t = std::filesystem::path(file).parent_path().string() + "/Stream2Text.Ini";
    if (!autoDetect) {
      EXPECT_FALSE(std::filesystem::exists(s2t));
      EXPECT_EQ(testsupport::ReadFile(file).find("TextFileIds"), std::string::npos);
      continue;
    }
    const std::string text = testsupport::ReadFile(s2t);
    EXPECT_NE(text.find("TextFileIds=0x101, 0x102,"), std::string::npos) << text;
    EXPECT_EQ(StreamTextIds(m).Ids, "0x101, 0x102, ");
    EXPECT_NE(text.find("Pairing=0x101-0x102, "), std::string::npos) << text;
    EXPECT_NE(text.find("101=A"), std::string::npos) << text;
    EXPECT_NE(testsupport::ReadFile(file).find("Pairing=0x101-0x102, "), std::string::npos);
  }
}

TEST_F(MatrixTest, WindowDrawsTheLinesAndApplies) {
  AddConverter("A", 1, 0x101, 0);
  AddConverter("B", 2, 0x102, 0x101);  // B listens to A
  auto* w = new TfConnectionMatrix;
  w->SetData(system);
  w->show();
  QApplication::processEvents();
  QTableWidget* g = w->Grid();
  EXPECT_EQ(g->rowCount(), 4);
  EXPECT_EQ(g->columnCount(), 5);
  const QImage img = g->viewport()->grab().toImage();
  const QRect source = g->visualRect(g->model()->index(2, 0));
  const QRect cell = g->visualRect(g->model()->index(2, 4));
  const QRect dest = g->visualRect(g->model()->index(0, 4));
  const int y = source.bottom() - 5;
  const int x = cell.left() + 1 + cell.width() / 2;
  auto isGreen = [&](int px, int py) {
    const QColor c = img.pixelColor(px, py);
    return c.green() > 100 && c.red() < 60 && c.blue() < 60;
  };
  auto isRed = [&](int px, int py) {
    const QColor c = img.pixelColor(px, py);
    return c.red() > 200 && c.green() < 60 && c.blue() < 60;
  };
  // green along the source's row from its name cell, red up to the destination's name
  EXPECT_TRUE(isGreen(source.right() + 10, y));
  EXPECT_TRUE(isGreen(g->visualRect(g->model()->index(2, 3)).center().x(), y));
  EXPECT_TRUE(isRed(x, dest.bottom() + 3));
  EXPECT_TRUE(isRed(x, g->visualRect(g->model()->index(1, 4)).center().y()));
  // no line into the unconnected column of A
  EXPECT_FALSE(isRed(g->visualRect(g->model()->index(1, 3)).center().x(), g->visualRect(g->model()->index(1, 3)).center().y()));

  // A click on the connected cell disconnects and enables Apply; Apply asks the main window.
  EXPECT_FALSE(w->ApplyButton()->isEnabled());
  w->CellPressed(2, 4);
  EXPECT_EQ(Serial(2).CanToSioId, 0);
  EXPECT_TRUE(w->ApplyButton()->isEnabled());
  services.Posted.clear();
  w->Apply();  // no program settings: the lists are not written
  EXPECT_EQ(services.Posted, (std::vector<std::tuple<std::uint32_t, std::int64_t, std::int64_t>>{{1046u, 4, 0}}));
  delete w;
}

TEST_F(MatrixTest, DoubleClickEditsThroughTheDialogs) {
  AddConverter("A", 1, 0x101, 0);
  AddConverter("B", 2, 0x102, 0x101);
  TfConnectionMatrix w;
  w.SetData(system);
  w.AskSendId = [&](QWidget*, TBasicLogger* c) {
    std::get<TSerialInterface>(c->Setting.InterfaceSetting[1].Data.Additional).SioToCanId = 0x102;
    return true;
  };
  w.EditSendId(0);  // a duplicate: refused, the old one back
  EXPECT_EQ(Serial(1).SioToCanId, 0x101);
  w.AskBaudRate = [&](QWidget*, TBasicLogger* c) {
    c->Setting.InterfaceSetting[1].Data.Baudrate = 9600;
    return true;
  };
  services.Posted.clear();
  w.EditBaudRate(1);
  EXPECT_EQ(w.Grid()->item(3, 1)->text().toStdString(), "9600");
  EXPECT_EQ(services.Posted.size(), 1u);
  EXPECT_TRUE(w.ApplyButton()->isEnabled());
}

// The converter's own dialogs, opened by double clicks and closed with OK
// as they opened: the rate and the identifier stay, nothing is reported
// and Apply stays off.
TEST_F(MatrixTest, TheDialogsClosedWithOkAsTheyOpenedChangeNothing) {
  AddConverter("A", 1, 0x101, 0);
  AddConverter("B", 2, 0x102, 0x101);
  TfConnectionMatrix w;
  w.SetData(system);
  services.Posted.clear();
  for (const char* dialog : {"fGetNewBaudRateForSioToCan", "fGetNewSendIdForSioToCan"}) {
    std::string shown;
    WhenOpen([&](QWidget* d) {
      shown = d->objectName().toStdString();
      for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->text() == "&OK") b->click();
    });
    if (std::string(dialog) == "fGetNewBaudRateForSioToCan") w.EditBaudRate(0);
    else w.EditSendId(0);
    EXPECT_EQ(shown, dialog);
  }
  EXPECT_EQ(system.GetLogger(1)->Setting.InterfaceSetting[1].Data.Baudrate, 115200);
  EXPECT_EQ(Serial(1).SioToCanId, 0x101);
  EXPECT_TRUE(services.Posted.empty());
  EXPECT_FALSE(w.ApplyButton()->isEnabled());
}

// The send identifier dialog offers the identifier selected, as the
// program's dialogs do: the keys typed replace it (three digits at most:
// added to it, they would be refused).
TEST_F(MatrixTest, TheSendIdentifierTypedReplacesTheOfferedOne) {
  AddConverter("A", 1, 0x101, 0);
  TfConnectionMatrix w;
  w.SetData(system);
  InstallOfferedTextSelection();
  std::string shown;
  WhenOpen([&](QWidget* d) {
    auto* e = d->findChild<QLineEdit*>("CanIdEdit");
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(testsupport::ProcessEventsUntil([&] { return e->hasFocus(); }, 5000));
    QTest::keyClicks(e, "1F");
    shown = e->text().toStdString();
    for (QPushButton* b : d->findChildren<QPushButton*>())
      if (b->text() == "&OK") b->click();
  });
  w.EditSendId(0);
  RemoveOfferedTextSelection();
  EXPECT_EQ(shown, "1F");
  EXPECT_EQ(Serial(1).SioToCanId, 0x1F);
}

}  // namespace ConnectionMatrixTestFile
