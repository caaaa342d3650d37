/*
 * Builds the small windows around a download and gives each a plain function that shows it and
 * hands back the answer. Most of these functions create the form on the stack, run it modally and
 * read its fields afterwards; ShowTableAt instead leaves its window open and returns at once. The
 * decisions stay in the objects behind the forms, such as Entry and Ask, while the widgets only
 * carry values to and from them. InstallDownloadWindows registers the functions, so the download
 * code can ask without knowing the widgets.
 */
#include "recorded/forms/DownloadWindows.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>
#include <QTableWidget>
#include <QVBoxLayout>
#include <filesystem>

#include "frame/widgets/FormCentring.h"
#include "frame/widgets/WidgetServices.h"
#include "comm/PermanentFile.h"
#include "frame/FrameWidgets.h"
#include "frame/Translator.h"
#include "platform/Cp1252.h"
#include "platform/UiService.h"
#include "settings/LogClient.h"
#include "recorded/AfterDownload.h"
#include "recorded/CalFile.h"
#include "recorded/SpecSheet.h"
#include "recorded/TableFile.h"
#include "settings/ProcessHelpers.h"

namespace {

// Null when no frame widgets are installed; the forms then open without a parent.
QWidget* MainForm() { return FrameWidgets() ? FrameWidgets()->MainForm() : nullptr; }

// Text typed into a widget leaves these windows in code page 1252, while Qt hands it out as UTF-8.
std::string FromWidget(const QString& s) { return platform::Utf8ToCp1252(s.toStdString()); }

}  // namespace

// ---------------------------------------------------------------- table

TFShowTable::TFShowTable(QWidget* parent) : QDialog(parent) {
  setObjectName("FShowTable");
  // ShowTable keeps the form on the stack, so closing must not delete it. ShowTableAt switches
  // this on for its heap form.
  setAttribute(Qt::WA_DeleteOnClose, false);
  TableGrid = new QTableWidget(this);
  TableGrid->setColumnCount(2);
  TableGrid->horizontalHeader()->hide();
  TableGrid->verticalHeader()->hide();
  auto* ok = new QPushButton("&OK", this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(TableGrid);
  layout->addWidget(ok, 0, Qt::AlignRight);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  if (Translator) Translator->TranslateForm(this);
}

void TFShowTable::SetData(const TLoggerTable& aTable) {
  Table = aTable;
  setWindowTitle(WidgetText(Table.Name.str()));
  // Row 0 holds the column titles, because the grid's own headers are hidden. A table with Count 3
  // therefore gets four grid rows, and the grid row number is also the table row number passed to
  // TableRowDuration.
  const int rows = Table.Count + 1;
  TableGrid->setRowCount(rows);
  for (int c = 0; c < 2; ++c) TableGrid->setItem(0, c, new QTableWidgetItem(WidgetText(TableColumnTitle(Table.Number, c))));
  for (int r = 1; r < rows; ++r) {
    TableGrid->setItem(r, 0, new QTableWidgetItem(QString::number(r)));
    TableGrid->setItem(r, 1, new QTableWidgetItem(WidgetText(TableRowDuration(Table, r))));
  }
  TableGrid->setColumnWidth(0, 50);
}

int ShowTable(const TLoggerTable& Table) {
  TFShowTable form(MainForm());
  form.SetData(Table);
  return form.exec();
}

// Shows the table without blocking. The form belongs to the main window if there is one and
// deletes itself when closed, so no caller may keep a pointer to it.
void ShowTableAt(const TLoggerTable& Table, int Kind) {
  auto* form = new TFShowTable(MainForm());
  form->setAttribute(Qt::WA_DeleteOnClose, true);
  form->SetData(Table);
  if (QWidget* main = MainForm()) {
    // Kind chooses one of four places along the main window's upper edge. With the main window at
    // left 100 and 1000 wide and a form 400 wide, 600 pixels are free: kind 0 gives 100, kind 1
    // gives 300, kind 3 gives 700 and any other kind 500.
    const QRect m = main->frameGeometry();
    const int w = form->width();
    int left = m.left();
    if (Kind == 3) left = m.left() + m.width() - w;
    else if (Kind == 1) left = m.left() + (m.width() - w) / 3;
    else if (Kind != 0) left = m.left() + (m.width() - w) * 2 / 3;
    form->move(left, m.top());
  }
  form->show();
}

// ---------------------------------------------------------------- table name

TfGetTableName::TfGetTableName(const std::string& ChannelName, QWidget* parent) : QDialog(parent) {
  setObjectName("fGetTableName");
  setWindowTitle("Tablename missing");
  auto* label = new QLabel("Please enter name of tablefile for channel", this);
  label->setObjectName("Label1");
  Feld = new QLineEdit(this);
  auto* browse = new QPushButton("...", this);
  auto* ok = new QPushButton("&OK", this);
  auto* cancel = new QPushButton("&Cancel", this);
  if (Translator) Translator->TranslateForm(this);
  // Added after the translation, so that the translator sees the fixed sentence without the
  // channel name in it.
  label->setText(label->text() + " " + WidgetText(ChannelName) + "!");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  auto* row = new QHBoxLayout;
  row->addWidget(Feld);
  row->addWidget(browse);
  layout->addLayout(row);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(browse, &QPushButton::clicked, this, [this] {
    // A path, not a text of the system.
    const QString start = Translator ? QString::fromStdString(Translator->TablePath()) : QString();
    const QString f = QFileDialog::getOpenFileName(this, QString(), start,
                                                   "Text-Tablefiles (*.TBL);;Tablefiles (*.TAB);;Any Files (*)");
    // Only the bare name is kept, without folder and last extension: "D:/Tab/Temp.TBL" becomes
    // "Temp". A cancelled file dialog returns an empty string and leaves the field as it was.
    if (!f.isEmpty()) Feld->setText(QFileInfo(f).completeBaseName());
  });
}

bool AskTableName(const std::string& ChannelName, std::string& TableName) {
  TfGetTableName form(ChannelName, MainForm());
  Zentrieren(&form);
  const bool ok = form.exec() == QDialog::Accepted;
  // TableName is overwritten on Cancel too, so callers must go by the returned value.
  TableName = FromWidget(form.Feld->text());
  return ok;
}

// ---------------------------------------------------------------- user entry

TfSpecSheetUserEntry::TfSpecSheetUserEntry(QWidget* parent) : QDialog(parent) {
  setObjectName("fSpecSheetUserEntry");
  setWindowTitle("Enter information about downloaded measurement in SpecSheet");
}

// Builds one group box for each group of Entry and one edit for each field in it. Call it once per
// form, before exec(), because it installs the form's layout. The result tells whether there is
// anything to enter.
bool TfSpecSheetUserEntry::SetData(TIniDatei& aIni) {
  EditArray.clear();
  const bool any = Entry.SetData(aIni);
  auto* layout = new QVBoxLayout(this);
  int g = 0;
  for (const TSpecSheetUserEntry::TGroup& group : Entry.Gruppen) {
    ++g;
    auto* box = new QGroupBox(WidgetText(group.Section), this);
    box->setObjectName(QString("Group%1").arg(g));
    QFont bold = box->font();
    bold.setBold(true);
    box->setFont(bold);
    auto* form = new QFormLayout(box);
    int j = 0;
    for (const TSpecSheetUserEntry::TField& f : group.Fields) {
      auto* label = new QLabel(WidgetText(f.Key), box);
      label->setObjectName(QString("Label%1_%2").arg(g).arg(j));
      auto* edit = new QLineEdit(WidgetText(f.Value), box);
      edit->setObjectName(QString("Edit%1_%2").arg(g).arg(j));
      form->addRow(label, edit);
      // The edits of all groups form one flat list in the order of the fields. With two fields in
      // the first group, the first field of the second group has index 2. Values() keeps this
      // order, and done() uses the index from FirstMissingField on this list, so no edit may be
      // left out or moved.
      EditArray.push_back(edit);
      ++j;
    }
    layout->addWidget(box);
  }
  auto* buttons = new QHBoxLayout;
  auto* ok = new QPushButton("&OK", this);
  auto* cancel = new QPushButton("&Cancel", this);
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addStretch();
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, [this] {
    // The values go to Entry before accept(), which ends in done(). If done() finds a field
    // missing, the window stays open and the next OK hands over the values again.
    Entry.GetData(Values());
    accept();
  });
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  if (Translator) Translator->TranslateForm(this);
  return any;
}

std::vector<std::string> TfSpecSheetUserEntry::Values() const {
  std::vector<std::string> v;
  for (QLineEdit* e : EditArray) v.push_back(FromWidget(e->text()));
  return v;
}

void TfSpecSheetUserEntry::done(int r) {
  // Every way of closing, Cancel included, waits for the required entries.
  const int missing = Entry.FirstMissingField(Values());
  // A negative index means nothing is missing. Otherwise returning without QDialog::done keeps the
  // window open, with the focus on the field concerned.
  if (missing >= 0) {
    platform::Ui().ShowMessage("Please enter a value!");
    EditArray[static_cast<std::size_t>(missing)]->setFocus();
    return;
  }
  QDialog::done(r);
}

bool EnterSpecSheetGroups(TIniDatei& aIni) {
  TfSpecSheetUserEntry form(MainForm());
  // False stands both for a sheet with nothing to enter, where no window appears, and for a
  // cancelled entry.
  if (!form.SetData(aIni)) return false;
  Zentrieren(&form);
  return form.exec() == QDialog::Accepted;
}

// ---------------------------------------------------------------- permanent sheet

TfAskPermanent::TfAskPermanent(QWidget* parent) : QDialog(parent) {
  setObjectName("fAskPermanent");
  setWindowTitle("Rename of logger");
  auto* label = new QLabel("Please select a permanent file for future use with this logger", this);
  auto* group = new QGroupBox("Available permanent files", this);
  ListBox = new QListWidget(group);
  (new QVBoxLayout(group))->addWidget(ListBox);
  auto* ok = new QPushButton("&OK", this);
  auto* cancel = new QPushButton("&Cancel", this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label);
  layout->addWidget(group);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  layout->addLayout(buttons);
  if (Translator) Translator->TranslateForm(this);
  // Ask decides what a click leads to; any action other than the two closing ones leaves the
  // window open.
  auto act = [this](TAskPermanent::TAction a) {
    if (a == TAskPermanent::TAction::CloseOk) accept();
    else if (a == TAskPermanent::TAction::CloseCancel) reject();
  };
  // A sheet counts as chosen when it is selected: the list makes its first
  // entry current when it takes the focus, which chooses nothing.
  connect(ListBox, &QListWidget::itemSelectionChanged, this, [this] {
    const QList<QListWidgetItem*> chosen = ListBox->selectedItems();
    // -1 stands for no selection. Ask.Selected has to follow the list, because OkClick gets no row
    // passed to it.
    Ask.Selected = chosen.isEmpty() ? -1 : ListBox->row(chosen.front());
  });
  connect(ok, &QPushButton::clicked, this, [this, act] { act(Ask.OkClick()); });
  connect(cancel, &QPushButton::clicked, this, [this, act] { act(Ask.CancelClick()); });
  // A double click opens the sheet for viewing in the other program; it does not close this
  // window.
  connect(ListBox, &QListWidget::itemDoubleClicked, this, [](QListWidgetItem* item) {
    const std::string quillet = FindSiblingProgram("Quillet.exe");
    if (quillet.empty()) {
      platform::Ui().ShowMessage("Quillet.exe not found!");
      return;
    }
    RunProgram(quillet, {PermanentSheetOfEntry(item->text().toStdString())}, false);
  });
}

void TfAskPermanent::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // The list is filled when the window first appears, not in the constructor, because the caller
  // sets the names in Ask between the two. A later show finds the entries present and keeps them.
  if (!ListBox->count()) {
    Ask.FirstActivation();
    // The entries are file names, not texts of the system.
    for (const std::string& n : Ask.Entries) ListBox->addItem(QString::fromStdString(n));
    // This comes after the entries are added, since a row can be made current only once it exists.
    ListBox->setCurrentRow(Ask.Selected);
  }
}

bool ChoosePermanentFile(const std::string& OldName, const std::string& NewName, std::string& FileName) {
  if (!AnyPermanentFile()) {
    ProtWarning("No permanent files found in data folder!");
    return false;
  }
  TfAskPermanent form(MainForm());
  form.Ask.SetNames(OldName, NewName);
  Zentrieren(&form);
  const bool ok = form.exec() == QDialog::Accepted;
  // FileName is changed only on OK; otherwise the caller's value stays.
  if (ok) FileName = PermanentSheetOfEntry(form.Ask.ResultName());
  return ok;
}

// ---------------------------------------------------------------- quick info

TFQuickInfo::TFQuickInfo(QWidget* parent) : QDialog(parent) {
  setObjectName("FQuickInfo");
  setWindowTitle("Quick-Info");
  Memo = new QPlainTextEdit(this);
  // Key presses for the memo pass through eventFilter below before the memo sees them.
  Memo->installEventFilter(this);
  auto* ok = new QPushButton("&OK", this);
  auto* cancel = new QPushButton("&Cancel", this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Memo);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(ok);
  buttons->addWidget(cancel);
  buttons->addStretch();
  layout->addLayout(buttons);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
  if (Translator) Translator->TranslateForm(this);
}

bool TFQuickInfo::eventFilter(QObject* watched, QEvent* event) {
  // A ";" would start a comment of the ini file: it is not typed.
  if (watched == Memo && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->text() == QStringLiteral(";"))
    return true;
  return QDialog::eventFilter(watched, event);
}

void ShowQuickInfo(QWidget* Owner, const std::string& FileName) {
  const std::string file = QuickInfoFile(FileName);
  std::error_code ec;
  // Without a file name or an existing folder, no window opens. The error code keeps is_directory
  // from throwing on an unreadable path.
  if (file.empty() || !std::filesystem::is_directory(std::filesystem::path(file).parent_path(), ec)) return;
  TFQuickInfo form(Owner ? Owner : MainForm());
  // Kept until saving, where SaveQuickInfoText gets the text as shown beside the edited one. Both
  // go through FromWidget, so the conversion itself makes no difference between them.
  const QString shown = WidgetText(QuickInfoText(ReadQuickInfo(file)));
  form.Memo->setPlainText(shown);
  form.setWindowTitle(QString::fromStdString(std::filesystem::path(file).filename().string() + " / [Comment]"));
  Zentrieren(&form);
  if (form.exec() != QDialog::Accepted) return;
  // The raw text: the plain one turns a no-break space (0xA0 of the
  // sheet) into a blank.
  QString text = form.Memo->document()->toRawText();
  // The raw text separates paragraphs by U+2029 and forced line breaks by U+2028, so two lines "A"
  // and "B" need this step to become "A\nB".
  text.replace(QChar::ParagraphSeparator, '\n').replace(QChar::LineSeparator, '\n');
  SaveQuickInfoText(file, FromWidget(shown), FromWidget(text));
}

void InstallDownloadWindows() {
  SetGetTableNameFunction(AskTableName);
  SetSpecSheetUserEntryFunction(EnterSpecSheetGroups);
  SetChoosePermanentFile(ChoosePermanentFile);
  SetQuickInfoFunction([](const std::string& MesPath) {
    const std::filesystem::path p(MesPath);
    // A path ending in a separator has an empty file name, so its parent is the folder itself.
    // "D:/Mes/Run1/" and "D:/Mes/Run1" both lead to "D:/Mes/Run1/Run1.HED".
    std::filesystem::path folder = p.filename().empty() ? p.parent_path() : p;
    ShowQuickInfo(nullptr, (folder / (folder.stem().string() + ".HED")).string());
  });
}
