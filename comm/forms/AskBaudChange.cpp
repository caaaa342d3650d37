/*
 * Asks the user what to do about a device at another baud rate and returns the choice as a number.
 * The two action buttons write Answer before they close the dialog, while every other way out
 * leaves its initial value, so ShowAskBaudChange can ignore the result of exec and read Answer
 * alone.
 */
#include "comm/forms/AskBaudChange.h"

#include "frame/widgets/FormCentring.h"
#include "comm/ComPortScan.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfAskBaudChange::TfAskBaudChange(QWidget* parent) : QDialog(parent) {
  setObjectName("fAskBaudChange");
  setWindowTitle("Wrong baudrate of device");
  auto* layout = new QVBoxLayout(this);
  for (const char* text :
       {"During the scan for COM-ports a device was found, which will not be read due to a different baudrate than "
        "the selected!",
        "To read the device you have two possibilities:",
        "Activate the search on different baudrates. All devices will be found, but the search procedure takes more "
        "time.",
        "Change the baudrate of the device. The device will be found. The search procedure will not be changed."}) {
    auto* label = new QLabel(text, this);
    label->setWordWrap(true);
    layout->addWidget(label);
  }
  auto* Button1 = new QPushButton("Activate search on different baudrates", this);
  auto* Button2 = new QPushButton("Change baudrate of device", this);
  auto* btnCancel = new QPushButton("&Cancel", this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(Button1);
  buttons->addWidget(Button2);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);
  // Answer is set before accept, because exec returns to the caller after that and the value is
  // read at once.
  connect(Button1, &QPushButton::clicked, this, [this] {
    Answer = kBaudAnswerSearchOtherRates;
    accept();
  });
  connect(Button2, &QPushButton::clicked, this, [this] {
    Answer = kBaudAnswerChangeDevice;
    accept();
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Only the width is chosen here; the word-wrapped labels fit their lines to it.
  resize(520, height());
}

std::uint8_t ShowAskBaudChange() {
  TfAskBaudChange form;
  Zentrieren(&form);
  form.exec();
  return form.Answer;
}
