// The two small modal dialogs of a serial-to-CAN converter over their
// models (Sio2CanDialogs.h).
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "frame/widgets/FormCentring.h"
#include "frame/widgets/WidgetServices.h"
#include "frame/widgets/PictureEdit.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/ObjectIds.h"
#include "comm/SuspendStack.h"
#include "editors/interface/Sio2CanDialogs.h"

namespace {

// Leaves accepted unconnected, because the send identifier dialog has to validate before it may
// close. Each dialog connects it itself.
QDialogButtonBox* Sio2CanOkCancel(QDialog* dialog) {
  auto* buttons = new QDialogButtonBox(dialog);
  auto* ok = buttons->addButton("&OK", QDialogButtonBox::AcceptRole);
  buttons->addButton("&Cancel", QDialogButtonBox::RejectRole);
  ok->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
  return buttons;
}

// The converter may have gone while the dialog was open (a search pass
// merged or freed it): it is looked up again, under the collection's lock,
// before the entry is written. False when it has gone.
template <class F>
bool WriteIfStillThere(TBasicLogger* Converter, const TObjectId& Id, F&& Write) {
  TLoggerSystemCollection* systems = CurrentLoggerSystems();
  // Without a collection or an id there is nothing to look up, so the entry is written directly. A
  // null Converter also takes this way, and GetData of both models then returns false without
  // writing.
  if (!systems || Id.Empty()) {
    Write();
    return true;
  }
  // Held until Write has returned, so that the converter cannot leave the collection between the
  // check and the write.
  auto lock = systems->Lock();
  // Only the pointer's value is compared; the object behind it is not touched before the id has
  // led back to the same address.
  if (ResolveLogger(*systems, Id) != Converter) return false;
  Write();
  return true;
}

// To be called while Converter is still valid, that is before the dialog opens. The lock ends with
// this function and is not held while the user is typing, which would block other users of the
// collection.
TObjectId IdOf(TBasicLogger* Converter) {
  TLoggerSystemCollection* systems = CurrentLoggerSystems();
  if (!systems || !Converter) return {};
  auto lock = systems->Lock();
  return LoggerObjectId(*systems, *Converter);
}

}  // namespace

bool ChangeSio2CanSendId(QWidget* Owner, TBasicLogger* Converter) {
  TSio2CanSendIdModel model;
  model.SetData(Converter);
  const TObjectId id = IdOf(Converter);
  QDialog dialog(Owner);
  dialog.setObjectName("fGetNewSendIdForSioToCan");
  dialog.setWindowTitle(WidgetText(model.Caption()));
  auto* top = new QVBoxLayout(&dialog);
  auto* group = new QGroupBox(&dialog);
  auto* groupLayout = new QVBoxLayout(group);
  groupLayout->addWidget(new QLabel("Send ID", group));
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel("0x", group));
  auto* edit = new TPictureEdit(group);
  edit->setObjectName("CanIdEdit");
  edit->SetPicture("KKK");
  edit->SetText(model.StartText());
  edit->setCursorPosition(edit->text().size());
  row->addWidget(edit);
  groupLayout->addLayout(row);
  top->addWidget(group);
  auto* buttons = Sio2CanOkCancel(&dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, [&] {
    // A refused identifier leaves the dialog open with the focus back in the field, so the entry
    // can be corrected.
    if (!model.Validate(edit->Text())) {
      edit->setFocus();
      return;
    }
    dialog.accept();
  });
  top->addWidget(buttons);
  Zentrieren(&dialog);
  if (dialog.exec() != QDialog::Accepted) return false;
  const std::string typed = edit->Text();
  // The result of GetData is dropped: true means that OK was pressed and the converter was still
  // there, even if the value was unchanged. False can mean Cancel or a converter that has gone.
  return WriteIfStillThere(Converter, id, [&] { model.GetData(typed); });
}

bool ChangeSio2CanBaudRate(QWidget* Owner, TBasicLogger* Converter) {
  TSio2CanBaudRateModel model;
  model.SetData(Converter);
  const TObjectId id = IdOf(Converter);
  QDialog dialog(Owner);
  dialog.setObjectName("fGetNewBaudRateForSioToCan");
  dialog.setWindowTitle(WidgetText(model.Caption()));
  auto* top = new QVBoxLayout(&dialog);
  auto* group = new QGroupBox(&dialog);
  auto* groupLayout = new QVBoxLayout(group);
  groupLayout->addWidget(new QLabel("Baud rate", group));
  auto* box = new QComboBox(group);
  box->setObjectName("BaudrateBox");
  // The rows follow Rates() one to one, so the box index can go to GetData without conversion.
  for (std::int32_t rate : TSio2CanBaudRateModel::Rates()) box->addItem(QString::number(rate));
  // An index of -1 shows an empty box for a rate that is not in the list, instead of suggesting a
  // wrong one.
  box->setCurrentIndex(model.StartIndex());
  groupLayout->addWidget(box);
  top->addWidget(group);
  auto* buttons = Sio2CanOkCancel(&dialog);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  top->addWidget(buttons);
  Zentrieren(&dialog);
  if (dialog.exec() != QDialog::Accepted) return false;
  const int chosen = box->currentIndex();
  // Only the row number is carried over from the dialog; the interface is searched again inside
  // GetData, under the lock when there is a collection, so a changed interface list does no harm.
  return WriteIfStillThere(Converter, id, [&] { model.GetData(chosen); });
}
