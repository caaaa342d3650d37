/*
 * Lets the user build the ordered channel list of a multi-channel instrument and pick a channel
 * group by number. The list logic lives in a TChannelListModel; the form passes it the selected
 * row, runs one operation and redraws the lines from it. Entries are edited through a callback
 * that opens the single-channel dialog, and groups through a second small dialog. The two free
 * functions at the end run the dialogs modally and report whether a usable result came back.
 */
#include "live/forms/InstPropEdit.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "frame/widgets/FormCentring.h"
#include "frame/SettingsHelpers.h"
#include "frame/Translator.h"
#include "live/forms/ObInsMeter.h"
#include "platform/Cp1252.h"

namespace {
QString InstPropEditQ(const std::string& s) { return QString::fromStdString(platform::Cp1252ToUtf8(s)); }
QPushButton* Button(QWidget* parent, const char* text, int x, int y) {
  auto* b = new QPushButton(QString::fromLatin1(text), parent);
  b->setGeometry(x, y, 90, 26);
  return b;
}
}  // namespace

TfInstPropEdit::TfInstPropEdit(QWidget* owner) : QDialog(owner) {
  setObjectName("fInstPropEdit");
  setWindowTitle(QString::fromLatin1("Channels of multi instrument"));
  setFixedSize(400, 320);
  (new QLabel(QString::fromLatin1("Current channels"), this))->move(8, 8);
  ChannelListBox = new QListWidget(this);
  ChannelListBox->setGeometry(8, 28, 280, 240);
  EditButton = Button(this, "&Edit", 300, 28);
  DeleteButton = Button(this, "&Delete", 300, 60);
  InsertButton = Button(this, "&Insert", 300, 92);
  AddButton = Button(this, "&Add", 300, 124);
  AddGroupButton = Button(this, "Add &Group", 300, 156);
  UpButton = Button(this, "", 300, 196);
  // The arrows are set as Unicode characters because Latin-1, which Button uses for its captions,
  // has no code for them.
  UpButton->setText(QString(QChar(0x2191)));
  DownButton = Button(this, "", 300, 228);
  DownButton->setText(QString(QChar(0x2193)));
  OkButton = Button(this, "&OK", 200, 284);
  CancelButton = Button(this, "&Cancel", 300, 284);
  // An empty model stands in until SetData, so the buttons connected below have something to work
  // on from the start.
  model_ = std::make_unique<TChannelListModel>(TInstrumentenParameter{}, nullptr);

  connect(EditButton, &QPushButton::clicked, this, [this] { Run([this](TChannelListModel& m) { m.Edit(EntryDialog()); }); });
  connect(ChannelListBox, &QListWidget::itemDoubleClicked, this,
          [this] { Run([this](TChannelListModel& m) { m.Edit(EntryDialog()); }); });
  connect(DeleteButton, &QPushButton::clicked, this, [this] { Run([](TChannelListModel& m) { m.Delete(); }); });
  connect(InsertButton, &QPushButton::clicked, this,
          [this] { Run([this](TChannelListModel& m) { m.Insert(EntryDialog()); }); });
  connect(AddButton, &QPushButton::clicked, this, [this] { Run([this](TChannelListModel& m) { m.Add(EntryDialog()); }); });
  connect(AddGroupButton, &QPushButton::clicked, this, [this] {
    Run([this](TChannelListModel& m) { m.AddGroup([this](int& g) { return SelectChannelGroup(this, g); }); });
  });
  connect(UpButton, &QPushButton::clicked, this, [this] { Run([](TChannelListModel& m) { m.Up(); }); });
  connect(DownButton, &QPushButton::clicked, this, [this] { Run([](TChannelListModel& m) { m.Down(); }); });
  connect(OkButton, &QPushButton::clicked, this, [this] { accept(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { reject(); });
}

// Replaces the model and with it any edits made so far. The channel table is kept as a plain
// pointer, so it must outlive the dialog; the names are copied.
void TfInstPropEdit::SetData(const T_Channels* channels, const std::vector<std::string>& names,
                             const TInstrumentenParameter& params) {
  channels_ = channels;
  names_ = names;
  model_ = std::make_unique<TChannelListModel>(params, channels);
  ShowLines();
}

// The callback reads InstType, channels_ and names_ when it is called, not when it is made. It
// holds this, so it must not outlive the dialog.
TChannelListModel::EditEntry TfInstPropEdit::EntryDialog() {
  return [this](const std::string& title, bool have, TInstrumentenParameter& rec) {
    return EditSingleChannelParamsCentred(this, title, channels_, have, rec, InstType, names_);
  };
}

template <class Op>
void TfInstPropEdit::Run(Op op) {
  // A list can have a current row that isn't selected. Such a row is passed as -1, no selection;
  // the row is tested first because without one there is no current item to ask.
  model_->Selected = ChannelListBox->currentRow();
  if (model_->Selected >= 0 && !ChannelListBox->currentItem()->isSelected()) model_->Selected = -1;
  op(*model_);
  ShowLines();
}

void TfInstPropEdit::ShowLines() {
  ChannelListBox->clear();
  for (const std::string& l : model_->Lines) ChannelListBox->addItem(InstPropEditQ(l));
  if (model_->Selected >= 0) ChannelListBox->setCurrentRow(model_->Selected);
  else ChannelListBox->setCurrentRow(-1);
}

TfGetGroupNumber::TfGetGroupNumber(QWidget* owner) : QDialog(owner) {
  setObjectName("fGetGroupNumber");
  setWindowTitle(QString::fromLatin1("Selection of channel group"));
  setFixedSize(340, 130);
  auto* text = new QLabel(QString::fromLatin1("Please select a channel group to insert in a multi channel instrument"), this);
  text->setGeometry(8, 8, 324, 32);
  text->setWordWrap(true);
  (new QLabel(QString::fromLatin1("Channel group"), this))->move(8, 52);
  GroupBox = new QComboBox(this);
  GroupBox->setGeometry(110, 48, 220, 22);
  // The position in the box is later taken as the group number, so the items must stay in the
  // order they are given here.
  for (const std::string& item : ChannelGroupItems([](int g) { return GetGroupName(g); })) GroupBox->addItem(InstPropEditQ(item));
  GroupBox->setCurrentIndex(0);
  OkButton = Button(this, "&OK", 140, 94);
  CancelButton = Button(this, "&Cancel", 240, 94);
  connect(OkButton, &QPushButton::clicked, this, [this] { accept(); });
  connect(CancelButton, &QPushButton::clicked, this, [this] { reject(); });
}

bool SelectChannelGroup(QWidget* owner, int& group) {
  TfGetGroupNumber d(owner);
  if (Translator) Translator->TranslateForm(&d);
  Zentrieren(&d);
  const bool ok = RunInstrumentDialog(d) == QDialog::Accepted;
  // The index is written even after Cancel, so the caller must go by the return value. Index 0 and
  // -1 (no item) are refused, as is anything above 32.
  group = d.GroupBox->currentIndex();
  return ok && group >= 1 && group <= 32;
}

bool EditMultiChannelParams(QWidget* owner, const T_Channels* channels, const std::vector<std::string>& channelNames,
                            bool /*usedForValueGrid*/, TInstrumentenParameter& params, int instType) {
  TfInstPropEdit d(owner);
  d.InstType = instType;
  d.SetData(channels, channelNames, params);
  if (Translator) Translator->TranslateForm(&d);
  Zentrieren(&d);
  // Cancel returns before params is touched; the edits lived only in the dialog's model and go
  // with it.
  if (RunInstrumentDialog(d) != QDialog::Accepted) return false;
  params = d.Model().Parameter;
  return true;
}
