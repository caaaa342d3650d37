/*
 * Searches a range of IP addresses and shows the progress lines in the dialog. The member search_
 * supplies the range at the start and stores it at the end, while each click on the button uses a
 * separate TTcpSearch that writes to the memo. The search runs on the GUI thread, and the window
 * closes when it is over.
 */
#include "comm/forms/TCPSearchForm.h"

#include "frame/widgets/FormCentring.h"
#include "frame/widgets/WidgetServices.h"
#include "frame/FrameWidgets.h"
#include "frame/Translator.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QLineEdit* OctetField(QWidget* parent, const std::string& text) {
  auto* field = new QLineEdit(QString::fromStdString(text), parent);
  // Three digits, 0 to 255, for one part of an address.
  field->setValidator(new QIntValidator(0, 255, field));
  field->setMaxLength(3);
  field->setFixedWidth(48);
  return field;
}

}  // namespace

TfTCPSearch::TfTCPSearch(QWidget* parent) : QDialog(parent) {
  setObjectName("fTCPSearch");
  setWindowTitle("Search devices over TCP/IP");
  search_.Form = this;
  auto* GroupBox1 = new QGroupBox("Range of addresses", this);
  auto* grid = new QGridLayout(GroupBox1);
  grid->addWidget(new QLabel("Start address", GroupBox1), 0, 0);
  grid->addWidget(new QLabel("Last address", GroupBox1), 1, 0);
  for (int i = 0; i < 4; ++i) {
    Start[i] = OctetField(GroupBox1, search_.Start[i]);
    Stop[i] = OctetField(GroupBox1, search_.Stop[i]);
    Start[i]->setObjectName(QStringLiteral("Start%1").arg(i + 1));
    Stop[i]->setObjectName(QStringLiteral("Stop%1").arg(i + 1));
    // Fields take the odd columns and dots the even ones between them: i = 0 to 3 gives fields in
    // columns 1, 3, 5 and 7, dots in 2, 4 and 6.
    grid->addWidget(Start[i], 0, 1 + 2 * i);
    grid->addWidget(Stop[i], 1, 1 + 2 * i);
    if (i < 3) {
      grid->addWidget(new QLabel(".", GroupBox1), 0, 2 + 2 * i);
      grid->addWidget(new QLabel(".", GroupBox1), 1, 2 + 2 * i);
    }
  }
  auto* Button1 = new QPushButton("Start search", this);
  Button1->setObjectName("Button1");
  Memo = new QPlainTextEdit(this);
  Memo->setReadOnly(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(GroupBox1);
  layout->addWidget(Button1, 0, Qt::AlignLeft);
  layout->addWidget(Memo);
  resize(420, 380);
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  if (Translator) Translator->TranslateForm(this);
}

void TfTCPSearch::FieldsToSearch() {
  for (std::size_t i = 0; i < 4; ++i) {
    search_.Start[i] = Start[i]->text().toStdString();
    search_.Stop[i] = Stop[i]->text().toStdString();
  }
}

void TfTCPSearch::Button1Click() {
  // The run below copies its range from search_, so the edited fields must be taken over first.
  FieldsToSearch();
  Memo->clear();
  TTcpSearch::TLineSink sink = [this](const std::string& line) {
    Memo->appendPlainText(WidgetText(line));
    // Search holds up the event loop, so without this the new line would not be painted until the
    // end.
    QCoreApplication::processEvents();
  };
  TTcpSearch run(sink);
  run.Start = search_.Start;
  run.Stop = search_.Stop;
  run.Form = this;
  run.Search();
  // Goes through done, which stores the range.
  accept();
}

// Both accept and reject end here, so the range is kept after a cancel as well as after a search.
// The fields are read again because they may have changed since the last click, or no search was
// started.
void TfTCPSearch::done(int result) {
  FieldsToSearch();
  search_.StoreRange();
  QDialog::done(result);
}

void ShowTCPSearchWindow() {
  TfTCPSearch form(FrameWidgets() ? FrameWidgets()->MainForm() : nullptr);
  Zentrieren(&form);
  form.exec();
}
