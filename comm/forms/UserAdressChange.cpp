/*
 * Shows one row per device and keeps all rows in step with TUserAdressChange, which owns the
 * state. A choice in a row is written to the logic, the logic recomputes, and Refresh redraws
 * every row from it, since one choice may alter the others. Redrawing changes the combo boxes
 * itself, so those changes are kept from being taken for user input.
 */
#include "comm/forms/UserAdressChange.h"

#include "frame/widgets/FormCentring.h"
#include "frame/widgets/WidgetServices.h"
#include "frame/FrameWidgets.h"
#include "frame/Translator.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

TFixAddFrame::TFixAddFrame(QWidget* parent) : QWidget(parent) {
  NameLabel = new QLabel(this);
  SerialLabel = new QLabel(this);
  AdressBox = new QComboBox(this);
  QFont fixed("Monospace");
  // A fixed-pitch fallback where no font named Monospace is installed, so columns in the entries
  // stay aligned.
  fixed.setStyleHint(QFont::TypeWriter);
  AdressBox->setFont(fixed);
  Bevel1 = new QFrame(this);
  Bevel1->setFrameShape(QFrame::HLine);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(NameLabel, 0, 0);
  grid->addWidget(SerialLabel, 0, 1);
  grid->addWidget(AdressBox, 0, 2);
  grid->addWidget(Bevel1, 1, 0, 1, 3);
  grid->setColumnMinimumWidth(0, 140);
  grid->setColumnMinimumWidth(1, 90);
}

void TFixAddFrame::Show(const TFixAddRow& row) {
  NameLabel->setText(WidgetText(row.NameLabel));
  SerialLabel->setText(WidgetText(row.SerialLabel));
  // The empty style sheet takes the red off again when a row is no longer marked.
  const QString colour = row.Red ? "color: red;" : QString();
  NameLabel->setStyleSheet(colour);
  SerialLabel->setStyleSheet(colour);
  // Clearing and refilling the box changes its current index, and each change would otherwise be
  // reported as a choice by the user.
  QSignalBlocker block(AdressBox);
  AdressBox->clear();
  // Items and ItemAdresses run in parallel: ItemAdresses needs an entry for each item, which is
  // attached to it as user data.
  for (std::size_t i = 0; i < row.Items.size(); ++i)
    AdressBox->addItem(WidgetText(row.Items[i]), row.ItemAdresses[i]);
  AdressBox->setCurrentIndex(row.ItemIndex);
}

TFUserAdressChange::TFUserAdressChange(TUserAdressChange& logic, QWidget* parent) : QDialog(parent), logic_(logic) {
  setObjectName("FUserAdressChange");
  setWindowTitle("Current usage adresses of the system");
  auto* Panel = new QWidget(this);
  auto* rows = new QVBoxLayout(Panel);
  auto* header = new QHBoxLayout;
  for (const char* title : {"Devicename", "Serialnr.", "Adress"}) header->addWidget(new QLabel(title, Panel));
  rows->addLayout(header);
  // The frames are created in the order of the logic's array and their number stays fixed, so
  // index i means the same device in both.
  for (std::size_t i = 0; i < logic.FrameArray.size(); ++i) {
    auto* frame = new TFixAddFrame(Panel);
    // With three rows, the first two get a line and the third none.
    frame->Bevel1->setVisible(i + 1 < logic.FrameArray.size());  // no line under the last row
    rows->addWidget(frame);
    // The row number is captured by value, as the signal itself reports only the new index within
    // the box.
    connect(frame->AdressBox, qOverload<int>(&QComboBox::currentIndexChanged), this,
            [this, i](int index) { FixAddFrame1AdressBoxChange(i, index); });
    FrameArray.push_back(frame);
  }
  Button1 = new QPushButton(this);
  Button1->setProperty("Tag", 1004);
  auto* Button2 = new QPushButton("&Cancel", this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(Panel);
  layout->addLayout(buttons);
  // The dialog closes only if the logic agrees; otherwise it stays open for another choice.
  connect(Button1, &QPushButton::clicked, this, [this] {
    if (logic_.Button1Click()) accept();
  });
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  Refresh();
}

void TFUserAdressChange::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (Translator) Translator->TranslateForm(this);
  // Set after the translation, this replaces the caption the constructor's Refresh took from the
  // logic; the next Refresh puts the logic's caption back.
  Button1->setText("&OK");
}

void TFUserAdressChange::FixAddFrame1AdressBoxChange(std::size_t row, int index) {
  // Ignores changes made by Refresh, which would otherwise call itself through this handler, and
  // rows the logic does not have.
  if (refreshing_ || row >= logic_.FrameArray.size()) return;
  logic_.FrameArray[row].ItemIndex = index;
  // The new index must be in the logic's row before this call, and the redraw must follow it to
  // show the result.
  logic_.AdressBoxChange();
  Refresh();
}

void TFUserAdressChange::Refresh() {
  refreshing_ = true;
  // Bounded by both arrays, so a row missing on either side is skipped.
  for (std::size_t i = 0; i < FrameArray.size() && i < logic_.FrameArray.size(); ++i)
    FrameArray[i]->Show(logic_.FrameArray[i]);
  Button1->setText(WidgetText(logic_.Button1Caption));
  refreshing_ = false;
}

void ShowUserAdressChangeWindow(TUserAdressChange& logic) {
  TFUserAdressChange form(logic, FrameWidgets() ? FrameWidgets()->MainForm() : nullptr);
  Zentrieren(&form);
  form.exec();
}
