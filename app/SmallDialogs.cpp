// The small modal dialogs of the main window. Each is thin: what a field
// means and what is stored is decided by the widget-free classes.
#include "app/SmallDialogs.h"

#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <memory>

#include "frame/widgets/FormCentring.h"
#include "frame/widgets/WidgetServices.h"
#include "app/ChannelGroupsDialog.h"
#include "app/MainCommands.h"
#include "app/UIProperties.h"
#include "frame/MessageBoxes.h"
#include "frame/ParamHandler.h"
#include "frame/SettingsHelpers.h"
#include "frame/Translator.h"
#include "platform/Cp1252.h"
#include "platform/ProcessRunner.h"
#include "platform/UiService.h"
#include "settings/LogClient.h"

namespace {

// Used when there is no ini file or it has no UpdateDownloadPage entry.
const char kDefaultDownloadPage[] = "https://updates.zorq-brevik.com/Downloads/SoftwareUpdates/";

// One opener for the whole process, handed out by reference so that SetUpdatePageOpener can assign
// to it. While it is empty, ShowUpdateNotice uses xdg-open.
std::function<void(const std::string&)>& PageOpener() {
  static std::function<void(const std::string&)> opener;
  return opener;
}

// A dialog translated from the language file's section of its form name.
std::unique_ptr<QDialog> MakeDialog(QWidget* Owner, const char* FormName, const char* Caption) {
  // The unique_ptr deletes the dialog when the calling function ends. Its destructor takes it out
  // of Owner's children, so it is not deleted a second time there.
  auto d = std::make_unique<QDialog>(Owner);
  d->setObjectName(FormName);
  d->setProperty("FormClass", QString("T") + FormName);
  d->setProperty("Tag", 1000);
  d->setWindowTitle(Caption);
  return d;
}

// Hands back the pointer with its own type, so a widget can be created, named and placed in one
// expression. Tag 0 sets no property, as for labels that show data.
template <class W>
W* Tagged(W* w, const char* Name, int Tag) {
  w->setObjectName(Name);
  if (Tag) w->setProperty("Tag", Tag);
  return w;
}

// The buttons belong to d. The row itself has no parent until the caller adds it to a layout.
QHBoxLayout* OkCancelRow(QDialog* d) {
  auto* row = new QHBoxLayout;
  row->addStretch();
  auto* ok = Tagged(new QPushButton("&OK", d), "btnOk", 32);
  auto* cancel = Tagged(new QPushButton("&Cancel", d), "btnCancel", 27);
  ok->setDefault(true);
  QObject::connect(ok, &QPushButton::clicked, d, &QDialog::accept);
  QObject::connect(cancel, &QPushButton::clicked, d, &QDialog::reject);
  row->addWidget(ok);
  row->addWidget(cancel);
  return row;
}

// Must come after all widgets have been created, because the translation can only reach those that
// exist. Without a Translator the texts given in the code stay.
void TranslateAndCentre(QDialog& d) {
  if (Translator) Translator->TranslateForm(&d);
  Zentrieren(&d);
}

// Style is a set of bits: 1 bold, 2 italic, 4 underline, 8 strike-out. Style 5 is therefore bold
// and underlined. FromChoice and ToFont must use the same bits.
platform::FontChoice ToChoice(const TFontSetting& f) {
  platform::FontChoice c;
  c.name = f.Name;
  c.size = f.Size;
  c.bold = f.Style & 1;
  c.italic = f.Style & 2;
  c.underline = f.Style & 4;
  c.strikeOut = f.Style & 8;
  c.colour = static_cast<std::uint32_t>(f.Color);
  return c;
}

// The reverse of ToChoice: bold with strike-out gives 1 | 8 = 9.
TFontSetting FromChoice(const platform::FontChoice& c) {
  return TFontSetting{c.name, c.size, (c.bold ? 1 : 0) | (c.italic ? 2 : 0) | (c.underline ? 4 : 0) | (c.strikeOut ? 8 : 0),
                      static_cast<int>(c.colour)};
}

QFont ToFont(const TFontSetting& f) {
  QFont font(WidgetText(f.Name));
  // QFont accepts only sizes above 0, so any other value leaves the default size. The colour is
  // not carried over, since a QFont has none.
  if (f.Size > 0) font.setPointSize(f.Size);
  font.setBold(f.Style & 1);
  font.setItalic(f.Style & 2);
  font.setUnderline(f.Style & 4);
  font.setStrikeOut(f.Style & 8);
  return font;
}

// 0x00BBGGRR as the settings keep colours.
QString ColourSheet(int c) {
  // Red is the lowest byte: 0x00FF8000 gives rgb(0, 128, 255).
  return QString("background-color: rgb(%1, %2, %3);").arg(c & 0xFF).arg((c >> 8) & 0xFF).arg((c >> 16) & 0xFF);
}

// A group box of the membership dialog: a click on an unchecked box checks
// it, the next makes it grey ("no change"), the next unchecks it again, as
// the dialog's lines say (Qt's own order would go grey first).
class TGroupMembershipBox : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  // Qt calls this for a user's click. setCheckState from the program does not pass through here,
  // so filling the dialog is not affected by this order.
  void nextCheckState() override {
    switch (checkState()) {
      case Qt::Unchecked: setCheckState(Qt::Checked); break;
      case Qt::Checked: setCheckState(Qt::PartiallyChecked); break;
      default: setCheckState(Qt::Unchecked); break;
    }
  }
};

}  // namespace

// ---------------------------------------------------------------------------
// Update notice.

std::string UpdateDownloadPage() {
  // Both pointers are tested before the read, ParamHandler first. The entry is read afresh on each
  // call, so a changed ini value counts from the next notice.
  return ParamHandler && ParamHandler->IniFile
             ? ParamHandler->IniFile->ReadString("Special", "UpdateDownloadPage", kDefaultDownloadPage)
             : std::string(kDefaultDownloadPage);
}

// An empty function brings back xdg-open.
void SetUpdatePageOpener(std::function<void(const std::string&)> Opener) { PageOpener() = std::move(Opener); }

void ShowUpdateNotice(QWidget* Owner, const std::string& Version) {
  // Holds the address once for both uses: the label shows it and the click handler, which has its
  // own copy, opens it.
  const TUpdateNotice notice{Version, UpdateDownloadPage()};
  auto d = MakeDialog(Owner, "fShowUpdateMessage", "Harnock too old");
  auto* grid = new QGridLayout(d.get());
  grid->addWidget(Tagged(new QLabel("For this function the program Harnock.EXE in version 3.0.1.6 (or higher) is required! ",
                                    d.get()), "Label1", 1001),
                  0, 0, 1, 2);
  grid->addWidget(Tagged(new QLabel("Version of this installation:", d.get()), "Label2", 1002), 1, 0);
  auto* version = Tagged(new QLabel(d.get()), "Label3", 0);
  // Plain text keeps Qt from reading markup characters in the version as HTML.
  version->setTextFormat(Qt::PlainText);
  version->setText(WidgetText(Version));
  grid->addWidget(version, 1, 1);
  grid->addWidget(Tagged(new QLabel("The latest version is available at:", d.get()), "Label4", 1003), 2, 0);
  auto* address = Tagged(new QLabel(d.get()), "Label5", 0);
  const QString shown = WidgetText(notice.Address);
  address->setTextFormat(Qt::RichText);
  // The link's target is the fixed word "page", because the handler takes the address from notice.
  // The shown text is escaped, since an address may contain "&", which rich text would read as
  // markup.
  address->setText("<a href=\"page\">" + shown.toHtmlEscaped() + "</a>");
  address->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
  // With external links on, Qt would try to open "page" itself instead of emitting linkActivated.
  address->setOpenExternalLinks(false);
  address->setCursor(Qt::PointingHandCursor);
  QObject::connect(address, &QLabel::linkActivated, d.get(), [notice] {
    // A false result is logged as an address that is no web address. A browser that does not start
    // is logged separately inside the callback.
    const bool opened = notice.Label5Click([](const std::string& page) {
      if (PageOpener()) PageOpener()(page);
      else if (!platform::RunProcess("xdg-open", {page}, false).started) ProtWarning("Could not open " + page);
    });
    if (!opened) ProtWarning("The download page is no web address: " + notice.Address);
  });
  grid->addWidget(address, 2, 1);
  auto* ok = Tagged(new QPushButton("&OK", d.get()), "Button1", 0);
  QObject::connect(ok, &QPushButton::clicked, d.get(), &QDialog::accept);
  grid->addWidget(ok, 3, 1, Qt::AlignRight);
  d->resize(539, 150);
  TranslateAndCentre(*d);
  d->exec();
}

// ---------------------------------------------------------------------------
// User-interface properties.

bool ShowUIProperties(QWidget* Owner) {
  // p is the dialog's working copy: handlers change p and then refresh the widgets from it, and
  // only SaveProperties at the end stores it. The handlers hold references to p and other locals,
  // which works because exec returns before this function ends.
  TUIProperties p;
  // A cancelled choice returns false and leaves f as it was.
  p.AskFont = [](TFontSetting& f) {
    const auto answer = platform::Ui().AskFont(ToChoice(f), "Font");
    if (!answer) return false;
    f = FromChoice(*answer);
    return true;
  };
  // The casts only change the type between int and the unsigned colour value; the bytes keep their
  // order.
  p.AskColour = [](int& c) {
    const auto answer = platform::Ui().AskColour(static_cast<std::uint32_t>(c), "Grid group background color");
    if (!answer) return false;
    c = static_cast<int>(*answer);
    return true;
  };
  auto d = MakeDialog(Owner, "fUIProp", "Properties of userinterface");
  QDialog* dlg = d.get();
  auto* top = new QVBoxLayout(dlg);

  auto* gridBox = Tagged(new QGroupBox(" Channel-Grid ", dlg), "GroupBox1", 2000);
  auto* g = new QGridLayout(gridBox);
  g->addWidget(Tagged(new QLabel("Font", gridBox), "Label1", 2001), 0, 0);
  auto* gridFont = Tagged(new QLabel(gridBox), "GridFontLabel", 0);
  g->addWidget(gridFont, 0, 1);
  auto* gridFontButton = Tagged(new QPushButton("Change", gridBox), "Button1", 2002);
  g->addWidget(gridFontButton, 0, 2);
  auto* gridDefault = Tagged(new QPushButton("Default", gridBox), "GridDefaultButton", 2005);
  g->addWidget(gridDefault, 0, 3);
  g->addWidget(Tagged(new QLabel("Row height", gridBox), "Label2", 2003), 1, 0);
  auto* rowHeight = Tagged(new QSpinBox(gridBox), "RowHeightField", 0);
  rowHeight->setRange(10, 255);
  g->addWidget(rowHeight, 1, 1);
  auto* rightAlign = Tagged(new QCheckBox("Right align values", gridBox), "RightAlignBox", 2004);
  g->addWidget(rightAlign, 1, 2, 1, 2);
  // The preview has three fixed rows. It shows the effect of font, row height and alignment before
  // anything is saved.
  auto* preview = Tagged(new QTableWidget(3, 3, gridBox), "Grid", 0);
  preview->setSelectionBehavior(QAbstractItemView::SelectRows);
  preview->setEditTriggers(QAbstractItemView::NoEditTriggers);
  preview->verticalHeader()->hide();
  preview->setHorizontalHeaderLabels({"", "Name", "Value"});
  g->addWidget(preview, 2, 0, 1, 4);
  auto* list = Tagged(new QListWidget(gridBox), "ListBox", 0);
  g->addWidget(list, 0, 4, 3, 1);
  auto* upDown = new QVBoxLayout;
  auto* up = Tagged(new QPushButton("\u25B2", gridBox), "UpButton", 0);
  auto* down = Tagged(new QPushButton("\u25BC", gridBox), "DownButton", 0);
  upDown->addWidget(up);
  upDown->addWidget(down);
  upDown->addStretch();
  g->addLayout(upDown, 0, 5, 3, 1);
  top->addWidget(gridBox);

  auto* treeBox = Tagged(new QGroupBox(" Logger-Tree ", dlg), "GroupBox2", 3000);
  auto* t = new QGridLayout(treeBox);
  t->addWidget(Tagged(new QLabel("Font", treeBox), "Label3", 3001), 0, 0);
  auto* treeFont = Tagged(new QLabel(treeBox), "TreeFontLabel", 0);
  t->addWidget(treeFont, 0, 1);
  auto* treeFontButton = Tagged(new QPushButton("Change", treeBox), "Button2", 3002);
  t->addWidget(treeFontButton, 0, 2);
  auto* treeDefault = Tagged(new QPushButton("Default", treeBox), "TreeDefaultButton", 3004);
  t->addWidget(treeDefault, 0, 3);
  auto* tree = Tagged(new QTreeWidget(treeBox), "TreeView", 0);
  tree->setHeaderHidden(true);
  // Fixed sample nodes that give the tree font something to show. Each belongs to its parent item
  // or the tree, which deletes it.
  auto* system = new QTreeWidgetItem(tree, {"System 1"});
  auto* logger = new QTreeWidgetItem(system, {"Logger 0x11"});
  new QTreeWidgetItem(logger, {"Channels"});
  new QTreeWidgetItem(logger, {"Interfaces"});
  tree->expandItem(system);
  tree->setCurrentItem(system);
  t->addWidget(tree, 1, 0, 1, 4);
  top->addWidget(treeBox);

  auto* colourBox = Tagged(new QGroupBox("Grid group background color", dlg), "GroupBox3", 4000);
  auto* c = new QHBoxLayout(colourBox);
  auto* panel = Tagged(new QLabel(colourBox), "BackColorPanel", 0);
  panel->setMinimumSize(60, 20);
  c->addWidget(panel);
  // Has the same tag as the grid font's button, which carries the same text.
  auto* colourButton = Tagged(new QPushButton("Change", colourBox), "Button3", 2002);
  c->addWidget(colourButton);
  c->addStretch();
  top->addWidget(colourBox);
  top->addLayout(OkCancelRow(dlg));

  // True while the program itself fills widgets. The signals sent then must not write back into p:
  // clearing the list, for example, would set p.Selected to -1.
  bool filling = false;
  // Rebuilds the whole list from p.Columns. This deletes the old items, so pointers to them are
  // invalid afterwards.
  auto showList = [&, list] {
    filling = true;
    list->clear();
    for (const TColumnRow& r : p.Columns) {
      // Giving the list as parent appends the item, so list row n always stands for p.Columns[n].
      // The itemChanged handler relies on this when it passes the row to p.Check.
      auto* item = new QListWidgetItem(WidgetText(r.Name), list);
      item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
      item->setCheckState(r.Checked ? Qt::Checked : Qt::Unchecked);
    }
    // clear() has dropped the current row, so it is set again from p.Selected.
    list->setCurrentRow(p.Selected);
    filling = false;
  };
  // Needs at least three texts from PreviewValues. setItem deletes the item it replaces, so
  // repeated calls do not pile up items.
  auto setGridContent = [&p, preview] {
    const std::vector<std::string> values = p.PreviewValues();
    const char* names[] = {"VFront", "RPM", "VRear"};
    for (int r = 0; r < 3; ++r) {
      preview->setItem(r, 0, new QTableWidgetItem(QString::number(r + 1)));
      preview->setItem(r, 1, new QTableWidgetItem(names[r]));
      preview->setItem(r, 2, new QTableWidgetItem(WidgetText(values[static_cast<std::size_t>(r)])));
    }
  };
  // The row height comes from the spin box, not from p, so showGridFields has to run before this
  // whenever p.RowHeight has changed.
  auto showFonts = [&p, gridFont, treeFont, preview, tree, rowHeight] {
    gridFont->setText(WidgetText(p.GridFont.Name));
    gridFont->setFont(ToFont(p.GridFont));
    preview->setFont(ToFont(p.GridFont));
    preview->verticalHeader()->setDefaultSectionSize(rowHeight->value());
    treeFont->setText(WidgetText(p.TreeFont.Name));
    treeFont->setFont(ToFont(p.TreeFont));
    tree->setFont(ToFont(p.TreeFont));
  };
  // filling keeps valueChanged and toggled from acting while p's values are put into the fields.
  auto showGridFields = [&p, rowHeight, rightAlign, &filling] {
    filling = true;
    rowHeight->setValue(p.RowHeight);
    rightAlign->setChecked(p.RightAlign);
    filling = false;
  };
  // First fill, before any handler is connected. showGridFields comes first because showFonts
  // reads the spin box.
  showGridFields();
  showList();
  setGridContent();
  showFonts();
  panel->setStyleSheet(ColourSheet(p.BackColor));

  QObject::connect(list, &QListWidget::itemChanged, dlg, [&, list](QListWidgetItem* item) {
    if (filling) return;
    // Taken before the list is rebuilt, because showList restores the current row from p.Selected.
    // After showList the item no longer exists.
    p.Selected = list->currentRow();
    p.Check(list->row(item), item->checkState() == Qt::Checked);
    showList();
  });
  QObject::connect(list, &QListWidget::currentRowChanged, dlg, [&](int row) {
    // Keeps p.Selected in step with the list, since p.Up and p.Down are called without a row.
    if (!filling) p.Selected = row;
  });
  QObject::connect(up, &QPushButton::clicked, dlg, [&] {
    p.Up();
    showList();
  });
  QObject::connect(down, &QPushButton::clicked, dlg, [&] {
    p.Down();
    showList();
  });
  // qOverload picks the int signal, as some Qt versions also have a valueChanged with text.
  QObject::connect(rowHeight, qOverload<int>(&QSpinBox::valueChanged), dlg, [&, preview](int v) {
    if (filling) return;
    p.RowHeight = v;
    preview->verticalHeader()->setDefaultSectionSize(v);
  });
  QObject::connect(rightAlign, &QCheckBox::toggled, dlg, [&](bool on) {
    if (filling) return;
    p.RightAlign = on;
    // The preview texts are fetched again because they are made by p.PreviewValues, not aligned by
    // the table.
    setGridContent();
  });
  // The outcome is not looked at: showFonts shows whatever p holds afterwards, changed or not.
  QObject::connect(gridFontButton, &QPushButton::clicked, dlg, [&] {
    p.ChangeGridFont();
    showFonts();
  });
  QObject::connect(treeFontButton, &QPushButton::clicked, dlg, [&] {
    p.ChangeTreeFont();
    showFonts();
  });
  // The defaults touch several fields, so all grid parts are refreshed, with showGridFields ahead
  // of showFonts for the row height.
  QObject::connect(gridDefault, &QPushButton::clicked, dlg, [&] {
    p.GridDefaults();
    showGridFields();
    setGridContent();
    showFonts();
  });
  QObject::connect(treeDefault, &QPushButton::clicked, dlg, [&] {
    p.TreeDefaults();
    showFonts();
  });
  QObject::connect(colourButton, &QPushButton::clicked, dlg, [&, panel] {
    p.ChangeColour();
    panel->setStyleSheet(ColourSheet(p.BackColor));
  });
  dlg->resize(648, 564);
  TranslateAndCentre(*dlg);
  // Cancel, Escape and closing the window all end here, and the changes in p are dropped.
  if (dlg->exec() != QDialog::Accepted) return false;
  p.SaveProperties();
  return true;
}

// ---------------------------------------------------------------------------
// Group membership.

bool EditChannelGroups(QWidget* Owner, std::uint32_t& Add, std::uint32_t& Remove) {
  // The model turns the two masks into 32 box states here and back into masks in Close, so Add and
  // Remove are both input and output.
  TChannelGroupsDialog model(Add, Remove);
  auto d = MakeDialog(Owner, "fChangeChannelGroups", "Change group membership for selected channel(s)");
  auto* top = new QVBoxLayout(d.get());
  const struct {
    const char* name;
    int tag;
    const char* text;
  } lines[] = {{"Label1", 1001, "Check groups to add channels to!"},
               {"Label2", 1002, "Uncheck groups to remove channels from!"},
               {"Label3", 1003, "Gray boxes means no change!"}};
  for (const auto& l : lines) {
    auto* label = Tagged(new QLabel(l.text, d.get()), l.name, l.tag);
    label->setAlignment(Qt::AlignHCenter);
    top->addWidget(label);
  }
  auto* grid = new QGridLayout;
  std::array<QCheckBox*, 32> boxes{};
  for (int i = 0; i < 32; ++i) {
    // Group names count from 1 and the boxes from 0: i = 0 is CheckBox1 with the name of group 1.
    auto* box = Tagged(new TGroupMembershipBox(WidgetText(GetGroupName(i + 1)), d.get()),
                       ("CheckBox" + std::to_string(i + 1)).c_str(), 0);
    // Lets a box show the grey third state, which stands for "no change".
    box->setTristate(true);
    const TBoxState s = model.Boxes[static_cast<std::size_t>(i)];
    box->setCheckState(s == TBoxState::Checked ? Qt::Checked : s == TBoxState::Unchecked ? Qt::Unchecked
                                                                                          : Qt::PartiallyChecked);
    // Four columns of eight, numbered down the columns.
    grid->addWidget(box, i % 8, i / 8);
    boxes[static_cast<std::size_t>(i)] = box;
  }
  top->addLayout(grid);
  top->addLayout(OkCancelRow(d.get()));
  TranslateAndCentre(*d);
  // Only remembered here, because the masks are written in either case. The caller must look at
  // the result before using them.
  const bool ok = d->exec() == QDialog::Accepted;
  // Every way of closing gives the masks of the boxes.
  for (int i = 0; i < 32; ++i) {
    const Qt::CheckState s = boxes[static_cast<std::size_t>(i)]->checkState();
    model.Boxes[static_cast<std::size_t>(i)] =
        s == Qt::Checked ? TBoxState::Checked : s == Qt::Unchecked ? TBoxState::Unchecked : TBoxState::Grey;
  }
  // Needs all 32 states read back first, as it works out both masks from model.Boxes.
  model.Close(Add, Remove);
  return ok;
}

// ---------------------------------------------------------------------------
// Previous settings.

bool ChoosePreviousSettingRows(QWidget* Owner, TPrevSettingChooser& Chooser, int& First, int& Last) {
  // The dialog shows Chooser's entries in their order, so a row number is also an index into
  // Chooser.Entries. First and Last are set only when the result is true.
  auto d = MakeDialog(Owner, "fChoosePrevSett", "Choose previous setting for device");
  QDialog* dlg = d.get();
  auto* top = new QGridLayout(dlg);
  top->addWidget(Tagged(new QLabel("Datenverzeichnis", dlg), "Label1", 1004), 0, 0);
  auto* data = Tagged(new QLabel(QString::fromStdString(Chooser.DataFolder), dlg), "DatenLabel", 0);
  // Plain text shows a folder name as it is, even if it looks like markup.
  data->setTextFormat(Qt::PlainText);
  top->addWidget(data, 0, 1);
  top->addWidget(Tagged(new QLabel("Systemverzeichnis", dlg), "Label2", 1005), 1, 0);
  auto* system = Tagged(new QLabel(QString::fromStdString(Chooser.SystemFolder), dlg), "SystemLabel", 0);
  system->setTextFormat(Qt::PlainText);
  top->addWidget(system, 1, 1);
  const int rows = static_cast<int>(Chooser.Entries.size());
  auto* grid = Tagged(new QTableWidget(rows, 4, dlg), "Grid", 0);
  QStringList headers;
  // The column titles are texts 1001, 1002, 1004 and 1005. The last two numbers are also the tags
  // of the two folder labels above. Without a Translator the titles are empty.
  for (int offset : {1, 2, 4, 5})
    headers << WidgetText(Translator ? Translator->GetFormString("fChoosePrevSett", 1000 + offset) : std::string());
  grid->setHorizontalHeaderLabels(headers);
  grid->verticalHeader()->hide();
  // The fixed height at the end counts 20 pixels for each row, so the two numbers must change
  // together.
  grid->verticalHeader()->setDefaultSectionSize(20);
  grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Allows one unbroken block of rows only, so First and Last describe the whole selection.
  grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
  grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  for (int c = 0; c < 4; ++c) grid->setColumnWidth(c, 100);
  for (int r = 0; r < rows; ++r) {
    // RowCells must give at least four cells for each row.
    const std::vector<std::string> cells = Chooser.RowCells(r);
    for (int c = 0; c < 4; ++c) {
      auto* item = new QTableWidgetItem(WidgetText(cells[static_cast<std::size_t>(c)]));
      if (c >= 2) item->setTextAlignment(Qt::AlignCenter);
      grid->setItem(r, c, item);
    }
  }
  // The newly opened dialog can be confirmed at once. With no rows nothing is selected, and OK
  // then gives false.
  if (rows > 0) grid->selectRow(0);
  top->addWidget(grid, 2, 0, 1, 2);
  top->addLayout(OkCancelRow(dlg), 3, 0, 1, 2);
  QObject::connect(grid, &QTableWidget::cellDoubleClicked, dlg, &QDialog::accept);
  // WidgetShortcut limits the key to the grid having the focus, so Return on a button keeps its
  // usual effect.
  auto* enter = new QShortcut(QKeySequence(Qt::Key_Return), grid, nullptr, nullptr, Qt::WidgetShortcut);
  QObject::connect(enter, &QShortcut::activated, dlg, &QDialog::accept);
  // This key has no button or label in the dialog; the object name makes it possible to find it.
  auto* remove = new QShortcut(QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_D), dlg);
  remove->setObjectName("DeleteLatestKey");
  QObject::connect(remove, &QShortcut::activated, dlg, [dlg, &Chooser] {
    if (!AskYesNoOverForm(dlg, "Delete latest shadow setting?")) return;
    // The table still shows the old rows after this, so the dialog closes as cancelled rather than
    // return row numbers that no longer fit Chooser.
    Chooser.DeleteLatest();
    dlg->reject();
  });
  // Makes the table just high enough for its rows: three rows take the header, 60 pixels and both
  // frame edges. An empty list still gets the room of one row.
  grid->setFixedHeight(grid->horizontalHeader()->height() + 20 * std::max(rows, 1) + 2 * grid->frameWidth());
  TranslateAndCentre(*dlg);
  if (dlg->exec() != QDialog::Accepted) return false;
  const QList<QTableWidgetSelectionRange> ranges = grid->selectedRanges();
  if (ranges.isEmpty()) return false;
  // Zero-based and inclusive: rows 2 to 4 give First 2 and Last 4, and a single row gives the same
  // number twice.
  First = ranges.front().topRow();
  Last = ranges.front().bottomRow();
  return true;
}

// ---------------------------------------------------------------------------

void InstallSmallDialogs(QWidget* Owner, TMainCommands& Commands, std::function<void()> BeforeProperties,
                         std::function<void()> AfterProperties) {
  // The functions installed here keep Owner, and some keep the address of Commands, so both must
  // live as long as the hooks and menu entries can be called.
  Commands.Firmware.Hooks().ShowUpdateNotice = [Owner](const std::string& Version) { ShowUpdateNotice(Owner, Version); };
  // The hook works with int and the dialog with unsigned masks. The casts keep all 32 bits, so a
  // mask with the top bit set appears as a negative int. Add and Remove are written after a cancel
  // too.
  Commands.Channels.Hooks().EditChannelGroups = [Owner](int Or, int And, int& Add, int& Remove) {
    std::uint32_t add = static_cast<std::uint32_t>(Or), remove = static_cast<std::uint32_t>(And);
    const bool ok = EditChannelGroups(Owner, add, remove);
    Add = static_cast<int>(add);
    Remove = static_cast<int>(remove);
    return ok;
  };
  Commands.ChooseRows = [Owner](TPrevSettingChooser& Chooser, int& First, int& Last) {
    return ChoosePreviousSettingRows(Owner, Chooser, First, Last);
  };
  // The two functions are moved into the handler, so the parameters must not be used after this.
  // The dialog's result is ignored: after() runs on Cancel as well, and an empty function is
  // skipped.
  Commands.Menu.Register(1301, [Owner, before = std::move(BeforeProperties), after = std::move(AfterProperties)](int) {
    if (before) before();
    ShowUIProperties(Owner);
    if (after) after();
  });
  // Captures a pointer, so the handler works on the caller's Commands and not on a copy. Entry
  // 1401 below calls the same method with the opposite flag.
  Commands.Menu.Register(8018, [c = &Commands](int) { c->Channels.SendChannelsTo(true); });
  Commands.Menu.Register(1401, [c = &Commands](int) { c->Channels.SendChannelsTo(false); });
}
