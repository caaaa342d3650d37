/*
 * Shows one output channel in editable fields and writes the user's changes back to the logger's
 * setting. SetData fills the fields through OutputView, and GetData hands them to StoreOutput.
 * ShowBorders remembers the texts it put up, so that GetData can tell an edited border from an
 * untouched one. An edit by itself only announces the change through AnyCompoChange; leaving a
 * border field also stores everything and shows the borders again as they are held. CodedChange
 * silences both handlers while SetData runs.
 */
#include "editors/logger/OutputFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include "frame/widgets/PictureEdit.h"
#include "frame/widgets/WidgetServices.h"
#include "comm/BasicLogger.h"
#include "comm/CommEvents.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/ObjectIds.h"
#include "comm/SuspendStack.h"
#include "editors/logger/DisplayPages.h"
#include "settings/Channel.h"
#include "settings/ChannelValues.h"
#include "settings/Channels.h"
#include "settings/SettingsServices.h"
#include "settings/TextHelpers.h"

namespace {

QIcon Swatch(int number) {
  QPixmap p(14, 14);
  // A new QPixmap has undefined content, so it is cleared first; a number with a negative colour
  // value keeps this empty picture.
  p.fill(Qt::transparent);
  const int rgb = LedColourRgb(number);
  if (rgb >= 0) {
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor::fromRgb(static_cast<QRgb>(rgb)));
    painter.setPen(Qt::black);
    painter.drawEllipse(1, 1, 12, 12);
  }
  return QIcon(p);
}

}  // namespace

TOutputFrame::TOutputFrame(QWidget* parent) : QWidget(parent) {
  setObjectName("OutputFrame");
  auto* v = new QVBoxLayout(this);
  auto* box = new QGroupBox("Switching values");
  auto* f = new QFormLayout(box);
  LowLabel = new QLabel("Low alarm border");
  HighLabel = new QLabel("High alarm border");
  LowAlarmEdit = new TPictureEdit;
  HighAlarmEdit = new TPictureEdit;
  LowAlarmEdit->setObjectName("LowAlarmEdit");
  HighAlarmEdit->setObjectName("HighAlarmEdit");
  for (QLineEdit* e : {LowAlarmEdit, HighAlarmEdit}) e->setMaxLength(10);
  f->addRow(LowLabel, LowAlarmEdit);
  f->addRow(HighLabel, HighAlarmEdit);
  ChannelNrBox = new QComboBox;
  f->addRow("Input channel", ChannelNrBox);
  ModeOnBox = new QCheckBox("Turned On");
  f->addRow(ModeOnBox);
  ColorLabel = new QLabel("Color");
  LEDColorBox = new QComboBox;
  // Entries are added in number order, so the box's index is the colour number that SetData
  // selects and GetData stores.
  for (int i = 0; i < 8; ++i) LEDColorBox->addItem(Swatch(i), QString::number(i));
  f->addRow(ColorLabel, LEDColorBox);
  v->addWidget(box);
  for (QLineEdit* e : {LowAlarmEdit, HighAlarmEdit}) {
    connect(e, &QLineEdit::textEdited, this, [this] { AnyCompoChange(); });
    connect(e, &QLineEdit::editingFinished, this, [this] { BorderEditExit(); });
  }
  for (QComboBox* c : {ChannelNrBox, LEDColorBox})
    connect(c, &QComboBox::activated, this, [this] { AnyCompoChange(); });
  connect(ModeOnBox, &QCheckBox::clicked, this, [this] { AnyCompoChange(); });
}

void TOutputFrame::SetData(TBasicLogger* aLogger, T_Channel* aChannel) {
  CodedChange = true;
  // Both pointers are kept without ownership and used again by later edits, so the objects must
  // live until the next SetData. With either one null the fields keep their old content and
  // GetData does nothing.
  Channel = aChannel;
  Logger = aLogger;
  if (Logger && Channel) {
    const TSetting& s = Logger->Setting;
    LowLabel->setText(WidgetText(SettingsServices().TranslatorText(3000002)));
    HighLabel->setText(WidgetText(SettingsServices().TranslatorText(3000003)));
    const TOutputView v = OutputView(s, *Channel);
    ModeOnBox->setChecked(v.TurnedOn);
    ChannelNrBox->clear();
    const T_Channels* ch = s.ChannelSetting.get();
    // One entry per channel in list order makes the box index the input number; without a channel
    // list the box stays empty.
    for (int i = 0; ch && i < ch->Count(); ++i) ChannelNrBox->addItem(WidgetText(ch->GetObject(i)->Data.Name.Name.str()));
    ChannelNrBox->setCurrentIndex(v.Input < ChannelNrBox->count() ? v.Input : -1);
    TPictureRule rule;
    rule.Mask = OutputBorderMask(s, *Channel, v.Input);
    rule.MaxLength = static_cast<int>(rule.Mask.size());
    for (TPictureEdit* e : {LowAlarmEdit, HighAlarmEdit}) e->SetRule(rule);
    ShowBorders(v);
    LEDColorBox->setVisible(v.ColourShown);
    ColorLabel->setVisible(v.ColourShown);
    if (v.ColourShown) LEDColorBox->setCurrentIndex(v.Colour);
  }
  CodedChange = false;
}

void TOutputFrame::GetData() {
  if (!Logger || !Channel) return;
  // An emptied border is no value: the output keeps its border; so does a
  // border left as shown while the input stays.
  const bool sameInput = ChannelNrBox->currentIndex() == shownInput_;
  const auto border = [&](const TPictureEdit* e, const QString& shown) -> std::optional<float> {
    const std::string t = e->text().trimmed().toStdString();
    // No value is returned for a lone minus sign either. A border held as 12.345 but shown as
    // "12.3" would otherwise lose its last digits each time a field is left. Once another input is
    // chosen, the same text is read as a new value.
    if (t.empty() || t == "-" || (sameInput && e->text() == shown)) return std::nullopt;
    return static_cast<float>(TextToReal(t));
  };
  // isHidden() is true only if the box itself was hidden, as SetData does when the output has no
  // colour. isVisible() would also be false while a parent is not on screen, and the colour would
  // then count as absent.
  StoreOutput(Logger->Setting, *Channel, ChannelNrBox->currentIndex(), border(LowAlarmEdit, shownLow_),
              border(HighAlarmEdit, shownHigh_),
              ModeOnBox->isChecked(), !LEDColorBox->isHidden(), LEDColorBox->currentIndex());
}

void TOutputFrame::ShowBorders(const TOutputView& v) {
  // These copies must match what the fields receive, as GetData compares against them. Hidden
  // borders leave empty texts, which GetData takes as no value.
  shownLow_ = v.BordersShown ? WidgetText(v.LowText) : QString();
  shownHigh_ = v.BordersShown ? WidgetText(v.HighText) : QString();
  shownInput_ = v.Input;
  LowAlarmEdit->setText(shownLow_);
  HighAlarmEdit->setText(shownHigh_);
}

void TOutputFrame::BorderEditExit() {
  if (CodedChange || !Logger || !Channel) return;
  // The borders are held in whole digits of the input channel: left, the
  // fields show what the output holds (an emptied field the border it
  // kept).
  GetData();
  // GetData has to run before this, since ShowBorders overwrites what was typed. The blockers keep
  // the new texts from sending signals of their own.
  const QSignalBlocker low(LowAlarmEdit), high(HighAlarmEdit);
  ShowBorders(OutputView(Logger->Setting, *Channel));
}

void TOutputFrame::AnyCompoChange() {
  if (CodedChange || !Channel) return;
  // The event names the output by its id, never by a pointer.
  TObjectId id;
  // The lock covers only the id lookup and ends with this block, before the message is posted and
  // AfterChange runs. Without a collection the default id is sent.
  if (TLoggerSystemCollection* systems = CurrentLoggerSystems()) {
    auto lock = systems->Lock();
    id = ChannelObjectId(*systems, *Channel);
  }
  SettingsServices().PostMainWindowMessage(kMsgCommEvent, 1000, id.ToMessageArgument());
  if (AfterChange) AfterChange();
}
