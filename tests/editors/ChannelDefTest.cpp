// The channel initialisation wizard: entries of "FixDef.ini", what each
// step shows, OK without and with a choice, unreadable lines.
#include <gtest/gtest.h>

#include <fstream>

#include "editors/channel/ChannelDef.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "tests/settings/TestSettingsServices.h"
#include "tests/editors/WidgetSuite.h"
#include "tests/editors/logger/FieldKeys.h"
#include "editors/channel/PromptForms.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>

namespace ChannelDefTestFile {


// Checks the path of a predefined formula from an ini line to a channel's data.
// ParseDefinitionLine turns a line into a record or a reason for refusing it, the model computes
// what is shown once Choose has picked a record, and Apply or TryOk hands the shown values to the
// channel. ShowChannelDefFrom ties these together: it reads the entries and passes the model to
// whatever function SetChannelDefWindow installed. That function is shared program-wide, so the
// fixtures remove it again when a test ends.
TEST(ChannelDef, TheExampleEntry) {
  TDefRec r;
  std::string reason;
  // "°C" is one byte in the file's code page.
  ASSERT_TRUE(ParseDefinitionLine("Example=0,5,2,100,1,1,0,\xB0" "C,,5.1", r, reason)) << reason;
  EXPECT_EQ(r.Name, "Example");
  EXPECT_FALSE(r.Signed);
  EXPECT_EQ(r.Multi, 5);
  EXPECT_EQ(r.Divi, 2);
  EXPECT_EQ(r.Offset, 100);
  EXPECT_EQ(r.FixMulti, 1);
  EXPECT_EQ(r.FixDivi, 1);
  EXPECT_EQ(r.FixOffset, 0);
  EXPECT_EQ(r.Dimension, "\xB0" "C");
  EXPECT_EQ(r.Tabelle, "");
  EXPECT_EQ(r.FormatLen, 5);
  EXPECT_EQ(r.FormatPost, 1);

  TChannelDefModel m;
  m.Defs = {r};
  m.Choose(0);
  // The factor is 5 / 2 = 2.5. The file's offset counts in digits and is taken off before scaling,
  // so it shows as -100 * 2.5 = -250.
  EXPECT_FLOAT_EQ(m.NewMultiplicator, 2.5f);
  EXPECT_FLOAT_EQ(m.NewOffset, -250.0f);
  // The length 5 counts the decimal point: three places, the point and one decimal place. A format
  // without decimals, such as 4.0 in a later test, shows as "****" with no point.
  EXPECT_EQ(m.Preview(), "***.*");
  EXPECT_FALSE(m.Signed);
}

struct LineRow {
  const char* line;
  bool ok;
  const char* field;  // name or the start of the reason
};

TEST(ChannelDef, LinesReadOrRefused) {
  // The first row shows that blanks around the name and the values are dropped. The last one shows
  // that fields missing at the end of a line read as empty, so the first missing one is named.
  const LineRow rows[] = {
      {" Signed one = 1 , -3 , 4 , 0 , 2 , 3 , -7 , bar , T1 , 6.2", true, "Signed one"},
      {"A=0,x,2,100,1,1,0,V,,5.1", false, "\"x\" is not a valid multiplicator"},
      {"A=0,5,,100,1,1,0,V,,5.1", false, "\"\" is not a valid divisor"},
      {"A=0,5,2,100,1,1,0,V,,5", false, "\"5\" is not a valid number format"},
      {"A=0,5,2,100,1,1,0,V,,5.", false, "\"5.\" is not a valid number format"},
      {"A=0,5,2,100", false, "\"\" is not a valid fix multiplicator"},
  };
  for (const auto& r : rows) {
    TDefRec rec;
    std::string reason;
    EXPECT_EQ(ParseDefinitionLine(r.line, rec, reason), r.ok) << r.line;
    if (r.ok) EXPECT_EQ(rec.Name, r.field);
    else EXPECT_EQ(reason.rfind(r.field, 0), 0u) << reason;
  }
  TDefRec rec;
  std::string reason;
  // Both texts have 17 characters, one more than is kept. An overlong text is shortened and does
  // not get the line refused.
  ASSERT_TRUE(ParseDefinitionLine("Long=1,1,1,0,1,1,0,abcdefghijklmnopq,abcdefghijklmnopq,5.1", rec, reason));
  EXPECT_EQ(rec.Dimension, "abcdefghijklmnop") << "cut to 16 characters";
  EXPECT_EQ(rec.Tabelle, "abcdefghijklmnop");
  ASSERT_TRUE(ParseDefinitionLine(" Sgn=1,1,1,0,1,1,0,,,5.0", rec, reason));
  EXPECT_TRUE(rec.Signed);
}

// A divisor of 0 is readable and must not lead to a division: multiplicator and offset both show
// 0, while Apply still passes the 0 on to the channel.
TEST(ChannelDef, DivisorZeroShowsZeroAndIsStored) {
  TChannelDefModel m;
  TDefRec r;
  std::string reason;
  ASSERT_TRUE(ParseDefinitionLine("Z=0,5,0,3,1,1,0,V,,4.0", r, reason));
  m.Defs = {r};
  m.Choose(0);
  EXPECT_EQ(m.NewMultiplicator, 0);
  EXPECT_EQ(m.NewOffset, 0);
  EXPECT_EQ(m.Preview(), "****");
  T_Channel ch;
  m.Apply(ch);
  EXPECT_EQ(ch.Data.Calc.Divi, 0);
}

class ChannelDefWizard : public ::testing::Test {
 protected:
  // The installed lambdas capture locals of the test body by reference, so they must not outlive
  // the test.
  ~ChannelDefWizard() override { SetChannelDefWindow(nullptr); }
  std::string Write(const std::string& text) {
    const std::string path = services.Root.File("fixdef.INI");
    // Binary mode keeps the line ends exactly as written. The stream is a temporary, so the file
    // is flushed and closed before the path is returned to the reader.
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  TestSettingsServices services;
  platform::ScriptedUi ui;
  platform::ScopedUi scope{ui};
};

TEST_F(ChannelDefWizard, MalformedLineKeepsTheWizardClosedAndNamesTheLine) {
  // One good entry stands before the bad one, whose divisor is "q". A single unreadable line is
  // enough to stop the whole wizard.
  const std::string path = Write("[Definitions]\r\nGood=0,1,1,0,1,1,0,V,,5.1\r\nBad=0,1,q,0,1,1,0,V,,5.1\r\n");
  bool opened = false;
  // The assignment yields true, so a window opened by mistake would also count as confirmed and
  // fail the checks below.
  SetChannelDefWindow([&](TChannelDefModel&) { return opened = true; });
  ui.ExpectMessage("Bad=0,1,q,0,1,1,0,V,,5.1");
  T_Channel ch;
  const TLoggerChannel before = ch.Data;
  EXPECT_FALSE(ShowChannelDefFrom(path, ch));
  EXPECT_FALSE(opened);
  EXPECT_TRUE(ch.Data == before);
  EXPECT_TRUE(ui.Unexpected().empty());
}

TEST_F(ChannelDefWizard, OkWithoutChoiceStaysAndOkAfterEditingStoresWhatIsShown) {
  const std::string path = Write(
      "[Other]\r\nX=1\r\n[DEFINITIONS]\r\nFirst=0,1,1,0,1,1,0,V,,5.1\r\nSecond=1,5,2,100,3,4,-5,bar,,6.2\r\n");
  std::vector<std::string> names;
  ui.ExpectMessage("Choose a predefined formula first!");
  // Runs in place of the window. The first TryOk has no choice behind it and uses up the expected
  // message; the second one accepts, with the edited texts taking precedence over those of the
  // entry.
  SetChannelDefWindow([&](TChannelDefModel& m) {
    for (const auto& d : m.Defs) names.push_back(d.Name);
    EXPECT_FALSE(m.TryOk());
    // The index counts from 0, so this is "Second". Its "[DEFINITIONS]" heading is in capitals and
    // is found all the same.
    m.Choose(1);
    m.Dimension = "mbar";
    m.Length = 7;
    m.Post = 3;
    EXPECT_EQ(m.Preview(), "***.***");
    return m.TryOk();
  });
  T_Channel ch;
  ASSERT_TRUE(ShowChannelDefFrom(path, ch));
  EXPECT_EQ(names, (std::vector<std::string>{"First", "Second"}));
  const TLoggerChannel& d = ch.Data;
  // The lowest bit of the data type carries the sign flag, set here by the leading 1 of the entry.
  EXPECT_EQ(d.Calc.DataType & 1, 1);
  EXPECT_EQ(d.Calc.Multi, 5);
  EXPECT_EQ(d.Calc.Divi, 2);
  EXPECT_EQ(d.Calc.Offset, 100);
  EXPECT_EQ(d.FixFormula.TempFixMulti, 3);
  EXPECT_EQ(d.FixFormula.TempFixDivi, 4);
  EXPECT_EQ(d.FixFormula.TempFixOffset, -5);
  EXPECT_EQ(d.Name.Dimension.str(), "mbar");
  EXPECT_EQ(d.Format.Format.Pre, 7);
  EXPECT_EQ(d.Format.Format.Post, 3);
  // The calibration stays in whole numbers: factor 5, offset -100 * 5 = -500, divisor 2. The fix
  // formula 3, 4, -5 is stored separately and does not enter it.
  EXPECT_EQ(d.Calc.Calibration, (TCalibration{5, -500, 0, 2}));
  EXPECT_EQ(ui.Pending(), 0u);
}

TEST_F(ChannelDefWizard, CancelChangesNothing) {
  const std::string path = Write("[Definitions]\r\nFirst=0,1,1,0,1,1,0,V,,5.1\r\n");
  // Choosing an entry changes the model alone; without a confirmed OK the channel keeps its data.
  SetChannelDefWindow([](TChannelDefModel& m) {
    m.Choose(0);
    return false;
  });
  T_Channel ch;
  const TLoggerChannel before = ch.Data;
  EXPECT_FALSE(ShowChannelDefFrom(path, ch));
  EXPECT_TRUE(ch.Data == before);
}

// The wizard's own window: a length of one digit counts as entered, an
// emptied field shows the 0 it stores; OK stores what the fields show.
class ChannelDefWindow : public WidgetSuite {
 protected:
  ~ChannelDefWindow() override { SetChannelDefWindow(nullptr); }
  TestSettingsServices services;
  platform::ScriptedUi ui;
  platform::ScopedUi scope{ui};
};

TEST_F(ChannelDefWindow, TheFormatFieldsShowWhatOkStores) {
  const std::string path = services.Root.File("fixdef.INI");
  std::ofstream(path, std::ios::binary) << "[Definitions]\r\nSecond=1,5,2,100,3,4,-5,bar,,6.2\r\n";
  // Installs the real window function here, where the other tests use a lambda.
  SetChannelDefWindow(RunChannelDef);
  std::string length, post;
  // The steps must be registered before ShowChannelDefFrom is called, because that call returns
  // only after the window has been answered.
  WhenOpen([&](QWidget* w) {
    w->findChild<QComboBox*>()->setCurrentIndex(0);
    std::vector<QLineEdit*> fields;
    // Read-only fields merely display computed values. Leaving them out makes the indexes below
    // count the editable fields.
    for (QLineEdit* e : w->findChildren<QLineEdit*>())
      if (!e->isReadOnly()) fields.push_back(e);
    ASSERT_EQ(fields.size(), 3u);  // dimension, length, post
    fieldkeys::TypeOverAndLeave(fields[1], "8");
    fieldkeys::TypeOverAndLeave(fields[2], "");
    // The texts are copied before OK is clicked, since the fields belong to the window and it
    // closes then.
    length = fields[1]->text().toStdString();
    post = fields[2]->text().toStdString();
    for (QPushButton* b : w->findChildren<QPushButton*>())
      if (b->text() == "&OK") b->click();
  });
  T_Channel ch;
  ASSERT_TRUE(ShowChannelDefFrom(path, ch));
  EXPECT_EQ(length, "8");
  EXPECT_EQ(post, "0");
  // The entry's own format is 6.2, so 8 and 0 can only come from the typing.
  EXPECT_EQ(ch.Data.Format.Format.Pre, 8);
  EXPECT_EQ(ch.Data.Format.Format.Post, 0);
}

}  // namespace ChannelDefTestFile
