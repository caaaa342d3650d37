/*
 * Lets the user pick one channel of a device in a modal dialog. ChooseChannel creates the dialog,
 * has SetDataAll fill the list, and runs it through the installed runner or, without one, exec().
 * The choice travels through ResultName, which btnOkClick sets and ChooseChannel copies to the
 * caller.
 */
#include "editors/logger/ChannelSelect.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>

#include "frame/widgets/FormCentring.h"
#include "frame/widgets/WidgetServices.h"
#include "comm/BasicLogger.h"
#include "frame/FrameWidgets.h"
#include "frame/Translator.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "settings/TextHelpers.h"

namespace {

// A function-local static is built on first use, so the runner can be installed at any point of
// start-up. An empty function means that the dialog runs itself.
TChannelSelectRunner& Runner() {
  static TChannelSelectRunner runner;
  return runner;
}

}  // namespace

TfChannelSelect::TfChannelSelect(QWidget* parent) : QDialog(parent) {
  setObjectName("fChannelSelect");
  setWindowTitle("Choose a channel");
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel("Channel to show", this));
  ComboBox = new QComboBox(this);
  ComboBox->setEditable(false);
  layout->addWidget(ComboBox);
  auto* buttons = new QHBoxLayout;
  btnOk = new QPushButton("&OK", this);
  btnCancel = new QPushButton("&Cancel", this);
  btnOk->setDefault(true);
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  layout->addLayout(buttons);
  connect(btnOk, &QPushButton::clicked, this, [this] {
    // Stores the choice before accept() ends the modal loop, so that ResultName is ready when
    // exec() returns.
    btnOkClick();
    accept();
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfChannelSelect::SetDataAll(TBasicLogger* aLogger, const std::vector<std::string>& aExcludeList) {
  ComboBox->clear();
  ComboBox->addItem("None");
  Logger = aLogger;
  if (const T_Channels* channels = aLogger ? aLogger->Channels() : nullptr) {
    for (int i = 0; i < channels->Count(); ++i) {
      const T_Channel* c = channels->GetChannel(i);
      // An index without a channel is passed over.
      if (!c) continue;
      const std::string name = c->Data.Name.Name.str();
      // Names compare as the layout file's keys do: without regard to case.
      const bool excluded = std::any_of(aExcludeList.begin(), aExcludeList.end(),
                                        [&](const std::string& x) { return SameTextNoCase(x, name); });
      if (!excluded) ComboBox->addItem(WidgetText(name));
    }
  }
  ComboBox->setCurrentIndex(0);
}

void TfChannelSelect::btnOkClick() { ResultName = SystemText(ComboBox->currentText()); }

void SetChannelSelectRunner(TChannelSelectRunner runner) { Runner() = std::move(runner); }

bool ChooseChannel(TBasicLogger* aLogger, const std::vector<std::string>& aExcludeList, std::string& Name) {
  TfChannelSelect dialog(FrameWidgets() ? FrameWidgets()->MainForm() : nullptr);
  dialog.SetDataAll(aLogger, aExcludeList);
  if (Translator) Translator->TranslateForm(&dialog);
  Zentrieren(&dialog);
  // A runner that wants a channel chosen has to call btnOkClick itself, as returning true does not
  // fill ResultName.
  const bool ok = Runner() ? Runner()(dialog) : dialog.exec() == QDialog::Accepted;
  // Name is overwritten on Cancel as well, so callers must go by the return value.
  Name = dialog.ResultName;
  return ok && Name != "None";
}
