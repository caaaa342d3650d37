// What a user sees of the channel page, the channel grid, the CAN-DB picker
// and the Options dialog, through the real window: the channel page's tab
// bar holds the pages the channel has, with the captions its load gives
// them, and marks the page shown; a mode box shows a caption or is not
// there; a grid cell shows its whole text (a right-aligned number without
// its blanks) or marks the cut; the picker's buttons show their whole text;
// the Options dialog opened for the first time stands centred over the main
// window.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QHeaderView>
#include <QPaintEngine>
#include <QPainter>
#include <QTableView>
#include <QLineEdit>
#include <QProxyStyle>
#include <QStyleOptionTab>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "editors/channel/ChannelGridFrame.h"
#include "editors/channel/ChannelSettFrame.h"
#include "tests/road/RoadSteps.h"
#include "tests/road/ProgramDialogs.h"
#include "tests/road/UserInput.h"
#include "tests/support/ProgramWindow.h"

namespace WhatAUserSeesRoadTestFile {

using testsupport::SimLink;

// The tabs a style paints, in the order painted, and which it paints as
// the selected one.
class PaintedTabs : public QProxyStyle {
 public:
  using QProxyStyle::QProxyStyle;
  struct Tab {
    QString text;
    QRect rect;
    bool selected;
  };
  mutable std::vector<Tab> painted;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    if (element == CE_TabBarTabShape)
      if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option))
        painted.push_back({tab->text, tab->rect, (tab->state & State_Selected) != 0});
    QProxyStyle::drawControl(element, option, painter, widget);
  }
};

// "01 Speed" as the fixture has it (digital, type 1); "02 Rpm" with its
// parameters hidden (Mode bit 14 and SubTyp bit 14): no Analyse and
// Parameter pages; "03 Temp" analog (type 2).
std::string LoggerOfThreeKinds() {
  loggersim::SettingStore s;
  s.Load(testsupport::SimkartLogger());
  s.SetField("301", "1", 1, "4000");
  s.SetField("301", "1", 2, "4000");
  s.SetField("302", "1", 0, "2");
  return s.PartText(0);
}

TEST(WhatAUserSees, TheChannelPagesTabBarMarksThePageShown) {
  testsupport::ProgramWindowOptions options;
  options.Loggers = {LoggerOfThreeKinds()};
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(program.WaitForLogger());
  QTreeWidget* tree = program.Main().LoggerTree();
  road::ClickItem(tree, program.Item("01 "));
  TChannelSettFrame* frame = program.Main().ChannelSettFrame();
  ASSERT_NE(frame, nullptr);
  QTabWidget* tabs = frame->PageControl();
  QTabBar* bar = tabs->tabBar();
  auto style = std::make_unique<PaintedTabs>(QApplication::style()->name());
  bar->setStyle(style.get());
  struct Restore {
    QTabBar* bar;
    ~Restore() { bar->setStyle(nullptr); }
  } restore{bar};

  // Each step: a channel, then perhaps a tab the user clicks; the page the
  // user then sees (the pages of a channel with hidden parameters lack
  // Analyse and Parameter, so the General page shows).
  struct Step {
    const char* channel;
    const char* tab;  // "" none
    const char* shown;
    std::vector<const char*> bar;
  };
  const std::vector<const char*> all = {"General", "Analyse", "Parameter", "Telemetric System", "Sensor"};
  const std::vector<const char*> hidden = {"General", "Telemetric System", "Sensor"};
  const Step steps[] = {
      {"01 ", "Parameter", "Parameter", all},
      {"02 ", "", "General", hidden},
      {"01 ", "Parameter", "Parameter", all},
      {"01 ", "Sensor", "Sensor", all},
      {"02 ", "", "Sensor", hidden},
      {"03 ", "", "Sensor", all},
      {"02 ", "Telemetric System", "Telemetric System", hidden},
      {"01 ", "", "Telemetric System", all},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.channel) + " " + s.tab);
    road::ClickItem(tree, program.Item(s.channel));
    if (*s.tab) road::ClickTab(tabs, s.tab);
    road::Settle();
    // The bar holds the channel's pages and nothing hidden.
    std::vector<std::string> inBar, expected;
    for (int i = 0; i < bar->count(); ++i)
      inBar.push_back(bar->tabText(i).toStdString() + (bar->isTabVisible(i) ? "" : " (hidden)"));
    for (const char* t : s.bar) expected.push_back(t);
    EXPECT_EQ(inBar, expected);
    // The page shown is the one the tab marks.
    ASSERT_NE(tabs->currentWidget(), nullptr);
    EXPECT_TRUE(tabs->currentWidget()->isVisible());
    EXPECT_EQ(bar->tabText(bar->currentIndex()).toStdString(), s.shown);
    style->painted.clear();
    bar->repaint();
    std::vector<std::string> marked;
    int right = 0;
    for (const auto& t : style->painted) {
      if (t.selected) marked.push_back(t.text.toStdString());
      right = std::max(right, t.rect.right());
    }
    EXPECT_EQ(marked, std::vector<std::string>{s.shown});
    // Each tab painted where the bar has it, side by side.
    std::sort(style->painted.begin(), style->painted.end(),
              [](const auto& a, const auto& b) { return a.rect.left() < b.rect.left(); });
    std::vector<std::string> painted;
    for (const auto& t : style->painted) painted.push_back(t.text.toStdString());
    EXPECT_EQ(painted, expected);
    for (std::size_t i = 1; i < style->painted.size(); ++i)
      EXPECT_LE(style->painted[i - 1].rect.right(), style->painted[i].rect.left() + 2) << painted[i];
  }
  EXPECT_EQ(program.Unexpected(), "");
}

// The caption of the channel page's tab that shows this page; "(none)"
// when the page is not in the tab bar.
std::string TabCaptionOf(TChannelSettFrame* frame, const char* page) {
  QTabWidget* tabs = frame->PageControl();
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->widget(i)->objectName() == page) return tabs->tabText(i).toStdString();
  return "(none)";
}

// The temperature compensation page's tab shows the caption the channel's
// load gives the page from the language file: text 4000500 ("Temperature
// compensation formula") for "01 Speed", which has a temperature
// correction; the main window's form text 508200 ("Multiplex message") for
// "02 Rpm", a calculated multiplex channel (kind 100h, mode bit 400h) with
// the same record; "03 Temp" has none, so the page leaves the bar and comes
// back with the caption the language file gives when Speed is shown again.
// The faults: the tab kept the caption the page was built with
// ("Temperature compensation"), and a tab put back took the caption it
// had before it left.
TEST(WhatAUserSees, ChannelPageTabsShowTheCaptionsTheLanguageFileGives) {
  loggersim::SettingStore s;
  s.Load(testsupport::SimkartLogger());
  for (const char* section : {"300", "301"})
    for (int i = 0; i < 4; ++i) s.SetField(section, "A", i, "0");
  s.SetField("301", "1", 0, "100");
  s.SetField("301", "1", 2, "400");
  testsupport::ProgramWindowOptions options;
  options.Loggers = {s.PartText(0)};
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(program.WaitForLogger());
  TChannelSettFrame* frame = program.Main().ChannelSettFrame();
  ASSERT_NE(frame, nullptr);
  const struct Step {
    const char* channel;
    const char* caption;
  } steps[] = {{"01 ", "Temperature compensation formula"},
               {"02 ", "Multiplex message"},
               {"01 ", "Temperature compensation formula"},
               {"03 ", "(none)"},
               {"01 ", "Temperature compensation formula"}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.channel);
    road::ClickItem(program.Main().LoggerTree(), program.Item(step.channel));
    road::Settle();
    EXPECT_EQ(TabCaptionOf(frame, "TempCompSheet"), step.caption);
  }
  EXPECT_EQ(program.Unexpected(), "");
}

// The captions of the visible check boxes of the channel page's mode group,
// in their order.
std::vector<std::string> ModeBoxCaptions(QWidget* frame) {
  std::vector<std::string> captions;
  QWidget* group = static_cast<TChannelSettFrame*>(frame)->Control("ModeBox");
  if (!group) return {"<no mode group>"};
  for (QCheckBox* box : group->findChildren<QCheckBox*>())
    if (box->isVisibleTo(frame)) captions.push_back(box->text().toStdString());
  return captions;
}

// The captions between two captions (exclusive).
std::vector<std::string> Between(const std::vector<std::string>& all, const std::string& from, const std::string& to) {
  std::vector<std::string> part;
  bool in = false;
  for (const std::string& c : all) {
    if (c == to) break;
    if (in) part.push_back(c);
    if (c == from) in = true;
  }
  return part;
}

TEST(WhatAUserSees, EveryModeBoxOfTheChannelPageHasItsCaption) {
  testsupport::ProgramWindowOptions options;
  options.Loggers = {LoggerOfThreeKinds()};
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(program.WaitForLogger());
  // By type: the last caption of the type boxes 9 to 12, what follows up
  // to "Hide parameters" (boxes 13 to 15 with a caption for the type).
  struct Row {
    const char* channel;
    const char* from;
    std::vector<std::string> then;
  } rows[] = {
      {"01 ", "Frequency", {"Period"}},          // digital: box 14
      {"03 ", "Bipolar", {"Sensor supply on"}},  // analog: box 15
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.channel);
    road::ClickItem(program.Main().LoggerTree(), program.Item(r.channel));
    road::Settle();
    const std::vector<std::string> captions = ModeBoxCaptions(program.Main().ChannelSettFrame());
    for (const std::string& c : captions) EXPECT_FALSE(c.empty()) << "a mode box without caption";
    std::string all;
    for (const std::string& c : captions) all += "|" + c;
    EXPECT_EQ(Between(captions, r.from, "Hide parameters"), r.then) << all;
  }
  EXPECT_EQ(program.Unexpected(), "");
}

// Buttons and boxes under `root` whose text does not show whole: narrower
// than their text, partly under a shown sibling, or beyond their parent.
std::vector<std::string> CutTexts(QWidget* root) {
  std::vector<std::string> cut;
  for (QAbstractButton* b : root->findChildren<QAbstractButton*>()) {
    if (!b->isVisibleTo(root) || b->text().isEmpty() || !b->parentWidget()) continue;
    const std::string name = b->text().toStdString();
    if (b->width() < b->sizeHint().width()) cut.push_back(name + ": narrower than its text");
    if (!b->parentWidget()->rect().contains(b->geometry())) cut.push_back(name + ": beyond its parent");
    for (QObject* o : b->parentWidget()->children()) {
      auto* sibling = qobject_cast<QWidget*>(o);
      if (!sibling || sibling == b || !sibling->isVisibleTo(root) || sibling->isWindow()) continue;
      if (sibling->geometry().intersects(b->geometry()))
        cut.push_back(name + ": under " + sibling->objectName().toStdString());
    }
  }
  return cut;
}

TEST(WhatAUserSees, TheCanDbPickersButtonsShowTheirWholeText) {
  const std::string dbc = std::string(TELVANO_FIXTURES) + "/dbc/Kart.dbc";
  testsupport::ProgramWindowOptions options;
  options.Loggers = {simfix::Ldd("demo.LDD")};
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(program.WaitForLogger());
  road::ClickItem(program.Main().LoggerTree(), program.Item("Demo Logger"));
  road::WhenShown prompt(road::Named("fGetDBCName"), road::TypeDbcName(dbc));
  std::vector<std::string> cut;
  road::WhenShown picker(road::Named("fCanDBSelect"), [&](QWidget* w) {
    road::Settle();
    cut = CutTexts(w);
    road::ClickButton(road::ButtonOf(w, "&Cancel"));
  });
  road::ClickMenuBar(&program.Main(), {"&File", "&Import", "&CAN-DB"});
  ASSERT_TRUE(picker.Done());
  EXPECT_EQ(cut, std::vector<std::string>{});
  EXPECT_EQ(program.Unexpected(), "");
}

// What a widget draws as text: a paint device whose engine keeps the texts
// drawn on it, each with the width the painter's font gives it.
class TextRecorder : public QPaintDevice {
 public:
  struct Drawn {
    QString text;
    int width;
  };
  std::vector<Drawn> Texts;
  QPaintEngine* paintEngine() const override { return &engine_; }

 protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth: return 4000;
      case PdmHeight: return 3000;
      case PdmDpiX: case PdmPhysicalDpiX: case PdmDpiY: case PdmPhysicalDpiY: return 96;
      case PdmDepth: return 32;
      case PdmDevicePixelRatio: return 1;
      case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
      default: return 1;
    }
  }

 private:
  class Engine : public QPaintEngine {
   public:
    explicit Engine(TextRecorder& r) : QPaintEngine(QPaintEngine::AllFeatures), r_(r) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawRects(const QRectF*, int) override {}
    void drawTextItem(const QPointF&, const QTextItem& item) override {
      r_.Texts.push_back({item.text(), QFontMetrics(item.font()).horizontalAdvance(item.text())});
    }
    Type type() const override { return QPaintEngine::User; }

   private:
    TextRecorder& r_;
  };
  mutable Engine engine_{*this};
};

// What the grid's delegate draws in the cell, and its width by the
// painter's font.
struct DrawnCell {
  QString shown;
  int width = 0;
  int room = 0;  // the delegate writes 2 pixels in from the cell's left edge
};

DrawnCell DrawCell(QTableView* view, const QModelIndex& i) {
  QStyleOptionViewItem option;
  option.initFrom(view->viewport());
  option.font = view->font();
  option.fontMetrics = QFontMetrics(view->font());
  option.rect = view->visualRect(i);
  TextRecorder rec;
  {
    QPainter painter(&rec);
    view->itemDelegate()->paint(&painter, option, i);
  }
  DrawnCell d;
  for (const auto& t : rec.Texts) {
    d.shown += t.text;
    d.width += t.width;
  }
  d.room = option.rect.width() - 2;
  return d;
}

// The cells and titles of a grid as drawn, against what their text is and
// what the font says the cell holds: each shows its whole text, or a cut
// marked with "…" that fits. Returns the faults; `cut` counts the marked cuts.
std::vector<std::string> CutWithoutMark(QTableView* view, int& cut) {
  std::vector<std::string> faults;
  const auto judge = [&](const QString& full, const QString& shown, int shownWidth, int room, const std::string& where) {
    // Whole: the text, or the text without the blanks that right-align it.
    if (shown.trimmed() == full.trimmed() && shownWidth <= room) return;
    if (shown.endsWith(QChar(0x2026)) && full.trimmed().startsWith(shown.chopped(1).trimmed()) && shownWidth <= room) {
      ++cut;
      return;
    }
    faults.push_back(where + ": \"" + full.toStdString() + "\" drawn as \"" + shown.toStdString() + "\" in " +
                     std::to_string(room) + " pixels (" + std::to_string(shownWidth) + " drawn)");
  };
  QAbstractItemModel* model = view->model();
  for (int c = 0; c < model->columnCount(); ++c) {
    if (view->isColumnHidden(c) || view->columnWidth(c) <= 0) continue;
    for (int r = 0; r < model->rowCount(); ++r) {
      const QModelIndex i = model->index(r, c);
      const QString full = i.data().toString();
      if (full.trimmed().isEmpty()) continue;
      const DrawnCell d = DrawCell(view, i);
      judge(full, d.shown, d.width, d.room, "row " + std::to_string(r + 1) + " column " + std::to_string(c));
    }
  }
  QHeaderView* header = view->horizontalHeader();
  for (int c = 0; c < model->columnCount(); ++c) {
    if (header->isSectionHidden(c) || header->sectionSize(c) <= 0) continue;
    const QString full = model->headerData(c, Qt::Horizontal).toString();
    if (full.trimmed().isEmpty()) continue;
    // The style draws the title inside the section's margins.
    QStyleOptionHeaderV2 option;
    option.initFrom(header);
    option.rect = QRect(0, 0, header->sectionSize(c), header->height());
    option.section = c;
    option.text = full;
    option.textAlignment = Qt::AlignCenter;
    option.textElideMode = header->textElideMode();
    const QRect label = header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header);
    TextRecorder rec;
    {
      QPainter painter(&rec);
      painter.setFont(header->font());
      QStyleOptionHeaderV2 labelOnly = option;
      labelOnly.rect = label;
      header->style()->drawControl(QStyle::CE_HeaderLabel, &labelOnly, &painter, header);
    }
    QString shown;
    int width = 0;
    for (const auto& d : rec.Texts) {
      shown += d.text;
      width += d.width;
    }
    judge(full, shown, width, label.width(), "title of column " + std::to_string(c));
  }
  return faults;
}

// The channel grid of the main window and the CAN-DB picker's grid: a
// column made narrower than its longest cell and than its title shows
// every text whole or marks the cut. The fault: "0,004" drawn as "0,00".
TEST(WhatAUserSees, GridCellsAndTitlesShowTheirWholeTextOrMarkTheCut) {
  const std::string dbc = std::string(TELVANO_FIXTURES) + "/dbc/Kart.dbc";
  testsupport::ProgramWindowOptions options;
  options.Loggers = {simfix::Ldd("demo.LDD")};
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(program.WaitForLogger());
  // Narrows the name column to half its longest text, as a user drags it.
  const auto narrowNames = [](TChannelGridFrame* grid) {
    QTableView* view = grid->Grid();
    const int col = grid->ColOf(NameCol);
    const QFontMetrics fm(view->font());
    int widest = fm.horizontalAdvance(view->model()->headerData(col, Qt::Horizontal).toString());
    for (int r = 0; r < view->model()->rowCount(); ++r)
      widest = std::max(widest, fm.horizontalAdvance(view->model()->index(r, col).data().toString()));
    view->horizontalHeader()->resizeSection(col, widest / 2);
    road::Settle();
  };
  road::ClickItem(program.Main().LoggerTree(), program.Item("Digital"));
  TChannelGridFrame* grid = program.Main().ChannelGridFrame();
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return grid->isVisible() && grid->Grid()->model()->rowCount() > 0; }));
  narrowNames(grid);
  int cut = 0;
  EXPECT_EQ(CutWithoutMark(grid->Grid(), cut), std::vector<std::string>{}) << "the channel grid";
  EXPECT_GT(cut, 0) << "the narrowed column shows no cut at all";

  road::ClickItem(program.Main().LoggerTree(), program.Item("Demo Logger"));
  road::WhenShown prompt(road::Named("fGetDBCName"), road::TypeDbcName(dbc));
  std::vector<std::string> faults;
  int pickerCut = 0;
  road::WhenShown picker(road::Named("fCanDBSelect"), [&](QWidget* w) {
    road::Settle();
    auto* pickerGrid = w->findChild<TChannelGridFrame*>("ChannelGridFrame");
    if (pickerGrid) {
      narrowNames(pickerGrid);
      faults = CutWithoutMark(pickerGrid->Grid(), pickerCut);
    } else {
      faults = {"the picker has no grid"};
    }
    road::ClickButton(road::ButtonOf(w, "&Cancel"));
  });
  road::ClickMenuBar(&program.Main(), {"&File", "&Import", "&CAN-DB"});
  ASSERT_TRUE(picker.Done());
  EXPECT_EQ(faults, std::vector<std::string>{}) << "the CAN-DB picker";
  EXPECT_GT(pickerCut, 0);
  EXPECT_EQ(program.Unexpected(), "");
}

// A right-aligned number in a column narrower than its padding but wide
// enough for its digits: the blanks go and the number shows whole, no cut.
// The columns of numbers that do not change while the grid shows (the
// multiplicator "    0,004", the offset "  -40,000", the sampling rate)
// are each narrowed to their longest number without blanks and 3 pixels
// to spare. The fault: the blanks were cut with the digits ("  0,0…" for a
// 0,004 that fits).
TEST(WhatAUserSees, ARightAlignedNumberDropsItsBlanksBeforeItIsCut) {
  testsupport::ProgramWindowOptions options;
  options.Loggers = {simfix::Ldd("demo.LDD")};
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(program.WaitForLogger());
  road::ClickItem(program.Main().LoggerTree(), program.Item("Digital"));
  TChannelGridFrame* grid = program.Main().ChannelGridFrame();
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return grid->isVisible() && grid->Grid()->model()->rowCount() > 0; }));
  QTableView* view = grid->Grid();
  const QFontMetrics fm(view->font());
  int paddingCut = 0;  // cells whose blanks do not fit beside the digits
  std::vector<std::string> faults;
  for (const int kind : {MultiCol, OffsetCol, SamplingCol}) {
    const int col = grid->ColOf(kind);
    ASSERT_GE(col, 0) << kind;
    int widest = 0;
    for (int r = 0; r < view->model()->rowCount(); ++r)
      widest = std::max(widest, fm.horizontalAdvance(view->model()->index(r, col).data().toString().trimmed()));
    // The delegate writes 2 pixels in from the cell's left edge.
    view->horizontalHeader()->resizeSection(col, widest + 2 + 3);
    road::Settle();
    for (int r = 0; r < view->model()->rowCount(); ++r) {
      const QModelIndex i = view->model()->index(r, col);
      const QString full = i.data().toString();
      if (full.trimmed().isEmpty()) continue;
      const DrawnCell d = DrawCell(view, i);
      if (fm.horizontalAdvance(full) > d.room) ++paddingCut;
      if (d.shown.trimmed() != full.trimmed() || d.width > d.room)
        faults.push_back("\"" + full.toStdString() + "\" drawn as \"" + d.shown.toStdString() + "\" in " +
                         std::to_string(d.room) + " pixels");
    }
  }
  EXPECT_EQ(faults, std::vector<std::string>{});
  EXPECT_GT(paddingCut, 0) << "no number had more blanks than its narrowed column holds";
  EXPECT_EQ(program.Unexpected(), "");
}

TEST(WhatAUserSees, TheOptionsDialogOpensCentredOverTheMainWindow) {
  testsupport::ProgramWindowOptions options;
  options.Link = SimLink::None;
  testsupport::ProgramWindow program(options);
  ASSERT_TRUE(testsupport::ProcessEventsUntil([&] { return program.Start().Initialized; }));
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  program.Main().setGeometry(area.left() + 60, area.top() + 80, area.width() - 100, area.height() - 120);
  road::Settle();
  const QPoint mainCentre = program.Main().frameGeometry().center();
  QRect seen;
  road::WhenShown dialog(road::Named("FEditCommParams"), [&](QWidget* w) {
    road::Settle();
    seen = w->frameGeometry();
    road::ClickButton(road::FindButton(w, "&Cancel"));
  });
  road::ClickMenuBar(&program.Main(), {"&Device", "&Settings"});
  ASSERT_TRUE(dialog.Done());
  // Centred, unless the screen's edge holds it back.
  const QRect centred(mainCentre - QPoint(seen.width() / 2, seen.height() / 2), seen.size());
  const QRect expected = centred.translated(std::max(0, area.left() - centred.left()) -
                                                std::max(0, centred.right() - area.right()),
                                            std::max(0, area.top() - centred.top()) -
                                                std::max(0, centred.bottom() - area.bottom()));
  EXPECT_LE(std::abs(seen.left() - expected.left()), 2) << seen.left() << " " << expected.left();
  EXPECT_LE(std::abs(seen.top() - expected.top()), 2) << seen.top() << " " << expected.top();
  EXPECT_EQ(program.Unexpected(), "");
}

}  // namespace WhatAUserSeesRoadTestFile
