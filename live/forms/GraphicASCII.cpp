/*
 * Polls one logger from a single-shot timer and appends what it answers to a read-only memo, until
 * the user pauses it or closes the dialog. The dialog does not own the logger: it registers with
 * TLoggerViews, whose callback drops the pointer and ends the dialog when the logger goes away.
 */
#include "live/forms/GraphicASCII.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <string>

#include "comm/BasicLogger.h"
#include "comm/LoggerViews.h"
#include "frame/Translator.h"
#include "live/TextViewLayout.h"
#include "platform/Cp1252.h"

TfrmGraphicASCII::TfrmGraphicASCII(TBasicLogger* logger, QWidget* parent) : QDialog(parent), logger_(logger) {
  setObjectName("frmGraphicASCII");
  setWindowTitle("Graphic ASCII");
  auto* layout = new QVBoxLayout(this);
  memo_ = new QPlainTextEdit(this);
  memo_->setObjectName("Memo");
  memo_->setReadOnly(true);
  memo_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  layout->addWidget(memo_, 1);
  auto* row = new QHBoxLayout;
  asHex_ = new QCheckBox("Show as HEX", this);
  asHex_->setObjectName("cbxAsHex");
  asHex_->setChecked(true);
  startStop_ = new QPushButton("Start/Stop", this);
  startStop_->setObjectName("btnStartStop");
  clear_ = new QPushButton("Clear", this);
  clear_->setObjectName("btnClear");
  auto* ok = new QPushButton("&OK", this);
  ok->setObjectName("OKBtn");
  ok->setDefault(true);
  row->addWidget(asHex_);
  row->addWidget(startStop_);
  row->addWidget(clear_);
  row->addStretch(1);
  row->addWidget(ok);
  layout->addLayout(row);

  // Off while its handler runs: one shot, restarted at the end.
  timer_ = new QTimer(this);
  timer_->setSingleShot(true);
  timer_->setInterval(100);
  connect(timer_, &QTimer::timeout, this, [this] {
    Tick();
    // Tested after the read, so a view that was stopped meanwhile does not start its timer again.
    if (running_) timer_->start();
  });
  connect(startStop_, &QPushButton::clicked, this, [this] {
    running_ = !running_;
    if (running_) {
      timer_->start();
    } else {
      timer_->stop();
    }
  });
  connect(clear_, &QPushButton::clicked, memo_, &QPlainTextEdit::clear);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  timer_->start();
  if (Translator) Translator->TranslateForm(this);
  // A logger that leaves the program closes the view and is read no more.
  viewKey_ = TLoggerViews::Add([this] {
    // Both the flag and the timer are needed: the flag keeps a handler now running from restarting
    // the timer.
    running_ = false;
    timer_->stop();
    logger_ = nullptr;
    reject();
  });
}

// The registered callback holds `this` and must not outlive the dialog.
TfrmGraphicASCII::~TfrmGraphicASCII() { TLoggerViews::Remove(viewKey_); }

// Without a logger or a data source the tick passes silently, and polling goes on.
void TfrmGraphicASCII::Tick() {
  if (!logger_ || !logger_->LoggerDataSource()) return;
  std::string answer;
  if (!logger_->LoggerDataSource()->ReadAktualValueString(logger_->LoggerAdresse(), answer)) return;
  // The hexadecimal form is made from the raw answer, before the conversion to UTF-8 could change
  // bytes above 127.
  const std::string line = asHex_->isChecked() ? RawValueHex(answer) : answer;
  memo_->appendPlainText(QString::fromStdString(platform::Cp1252ToUtf8(line)));
}

void ShowGraphicAscii(TBasicLogger* logger, QWidget* parent) {
  TfrmGraphicASCII window(logger, parent);
  window.exec();
}
