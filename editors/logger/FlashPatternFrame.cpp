/*
 * Edits one flash pattern at a time through a single group of check boxes that moves from tab to
 * tab. SetData takes the logger and fills the controls through LoadTab, and GetData writes them
 * back to the record that shownTab_ names. A tab change does both, storing before it loads.
 * CodedChange is set while code fills the controls, so their signals neither store nor post a
 * message.
 */
#include "editors/logger/FlashPatternFrame.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

#include "frame/widgets/NumEdit.h"
#include "comm/BasicLogger.h"
#include "comm/CommEvents.h"
#include "editors/logger/DisplayPages.h"
#include "settings/SettingsServices.h"

TFlashPatternFrame::TFlashPatternFrame(QWidget* parent) : QWidget(parent) {
  setObjectName("FlashPatternFrame");
  auto* v = new QVBoxLayout(this);
  v->addWidget(new QLabel("Flashing patterns for different alarm priorities"));
  PageControl = new QTabWidget;
  for (int i = 0; i < kFlashTabs; ++i) {
    auto* tab = new QWidget;
    new QVBoxLayout(tab);
    PageControl->addTab(tab, QString::number(i));
  }
  v->addWidget(PageControl);
  FlashBox = new QGroupBox("LEDs blinking at alarm");
  auto* f = new QVBoxLayout(FlashBox);
  auto* boxes = new QHBoxLayout;
  boxes->setSpacing(2);
  for (int i = 0; i < kFlashBoxes; ++i) {
    LEDBoxes[i] = new QCheckBox;
    LEDBoxes[i]->setToolTip(QString::number(i + 1));
    boxes->addWidget(LEDBoxes[i]);
    connect(LEDBoxes[i], &QCheckBox::clicked, this, [this] { LED1BoxClick(); });
  }
  f->addLayout(boxes);
  auto* time = new QHBoxLayout;
  time->addWidget(new QLabel("Blinking time (ms)"));
  FlashTimeEdit = new TNumEdit;
  FlashTimeEdit->setMaxLength(3);
  FlashTimeEdit->setValidator(new QIntValidator(0, 999, FlashTimeEdit));
  time->addWidget(FlashTimeEdit);
  f->addLayout(time);
  connect(FlashTimeEdit, &QLineEdit::textEdited, this, [this] { LED1BoxClick(); });
  PageControl->widget(0)->layout()->addWidget(FlashBox);
  PageControl->widget(0)->layout()->setAlignment(FlashBox, Qt::AlignHCenter);
  // The tab left keeps its pattern before the next one shows.
  connect(PageControl, &QTabWidget::currentChanged, this, [this](int tab) {
    // SetData hides tabs and sets the index, which can land here too; without the guard the old
    // boxes would be stored into the new logger.
    if (CodedChange || !Logger) return;
    // shownTab_ still names the tab being left, so this must run before LoadTab changes it.
    GetData();
    CodedChange = true;
    LoadTab(tab);
    CodedChange = false;
  });
}

void TFlashPatternFrame::LoadTab(int Tab) {
  if (!Logger) return;
  const TFlashView v = FlashView(Logger->Setting.LoggerSetting, Tab);
  // Keeps the tab FlashView settled on, which need not be the one asked for.
  shownTab_ = v.ActiveTab;
  // Centred on the active tab.
  PageControl->widget(v.ActiveTab)->layout()->addWidget(FlashBox);
  PageControl->widget(v.ActiveTab)->layout()->setAlignment(FlashBox, Qt::AlignHCenter);
  for (int i = 0; i < kFlashBoxes; ++i) {
    LEDBoxes[i]->setVisible(i < v.BoxCount);
    // Bit i belongs to box i: Ticked 5 (binary 101) checks the boxes with tooltips 1 and 3.
    LEDBoxes[i]->setChecked((v.Ticked >> i) & 1u);
  }
  FlashTimeEdit->SetZahlInteger(v.Time);
  FlashBox->setFixedWidth(std::max(v.BoxWidth, FlashBox->minimumSizeHint().width()));
}

// Does not store the previous logger's boxes; call GetData first to keep them. With null the
// controls stay as they are, and GetData and LoadTab do nothing.
void TFlashPatternFrame::SetData(TBasicLogger* aLogger) {
  CodedChange = true;
  Logger = aLogger;
  if (Logger) {
    const TFlashView v = FlashView(Logger->Setting.LoggerSetting, PageControl->currentIndex());
    for (int i = 0; i < kFlashTabs; ++i) PageControl->setTabVisible(i, i < v.TabCount);
    PageControl->setCurrentIndex(v.ActiveTab);
    LoadTab(v.ActiveTab);
  }
  CodedChange = false;
}

// Boxes hidden by LoadTab give 0 bits even when checked. isHidden is asked because isVisible would
// also be false while the window itself is not shown.
void TFlashPatternFrame::GetData() {
  if (!Logger) return;
  std::uint32_t ticked = 0;
  for (int i = 0; i < kFlashBoxes; ++i)
    if (LEDBoxes[i]->isChecked() && !LEDBoxes[i]->isHidden()) ticked |= 1u << i;
  StoreFlash(Logger->Setting.LoggerSetting, shownTab_, ticked, static_cast<int>(FlashTimeEdit->ZahlInteger()));
}

void TFlashPatternFrame::LED1BoxClick() {
  if (CodedChange) return;
  SettingsServices().PostMainWindowMessage(kMsgCommEvent, 1000, 0);
}
