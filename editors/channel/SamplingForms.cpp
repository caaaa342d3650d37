/*
 * Shows four modal Qt dialogs, each driving a logic object that the caller owns and can read
 * afterwards. Each Run function builds its dialog on the stack, centres it and blocks in exec().
 * The beep and minimum/maximum dialogs sample from single-shot timers that are started again after
 * a step, so sampling shares the event loop with painting and input. The two choice dialogs share
 * one template and are accepted only when the chosen action returns true. Texts from the logic are
 * Cp1252 and pass through SamplingQ before a widget shows them.
 */
#include "editors/channel/SamplingForms.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include "frame/widgets/FormCentring.h"
#include "frame/widgets/NumEdit.h"
#include "frame/HelperLibraries.h"
#include "platform/Cp1252.h"
#include "settings/Channel.h"

namespace {

QString SamplingQ(const std::string& s) { return QString::fromStdString(platform::Cp1252ToUtf8(s)); }

// The explanation texts of the choice dialogs, broken after every point.
QLabel* Explanation(const char* text, QWidget* parent) {
  // BreakAtPoints puts a carriage return after each point, and QLabel needs line feeds, hence the
  // replacement. A text with its own "\r\n" gets extra blank lines: "a. \r\nb" ends as "a.", a
  // line with one space, an empty line and "b".
  auto* l = new QLabel(SamplingQ(BreakAtPoints(text)).replace('\r', '\n'), parent);
  l->setWordWrap(true);
  return l;
}

// Two timers race here: SoundTimer calls S.Tick() about every 10 ms, and BeepTimer fires once
// after S.BeepIntervalMs. Whichever ends the sampling first leads to Finish(), the only place that
// accepts the dialog.
class TFBeepMessage : public QDialog {
 public:
  explicit TFBeepMessage(TBeepSampler& s) : QDialog(QApplication::activeWindow()), S(s) {
    setObjectName("FBeepMessage");
    setWindowTitle(SamplingQ(S.Caption));
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(SamplingQ(S.Instruction), this);
    Label1->setWordWrap(true);
    layout->addWidget(Label1);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("Sampling time [s]", this));
    TimeEdit = new TNumEdit(this);
    TimeEdit->SetNachKomma(1);
    TimeEdit->setMaxLength(4);
    TimeEdit->setText(SamplingQ(S.OfferTime()));
    row->addWidget(TimeEdit);
    SoundBox = new QCheckBox("Play sound", this);
    SoundBox->setChecked(S.MakeSound);
    row->addWidget(SoundBox);
    layout->addLayout(row);
    auto* buttons = new QHBoxLayout;
    btnOk = new QPushButton("&OK", this);
    btnCancel = new QPushButton("&Cancel", this);
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    // clicked comes from the user only, so setting the box in code does not call SetSound.
    connect(SoundBox, &QCheckBox::clicked, this, [this](bool on) { S.SetSound(on); });
    connect(btnOk, &QPushButton::clicked, this, [this] { Start(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The sampling tick is re-armed at the end of each tick.
    SoundTimer.setSingleShot(true);
    SoundTimer.setInterval(10);
    connect(&SoundTimer, &QTimer::timeout, this, [this] {
      // A true result from Tick() ends the dialog early, without S.End(). Otherwise the timer is
      // armed again only while S.Sampling holds, so a stopped sampler gets no further ticks.
      if (S.Tick()) return Finish();
      if (S.Sampling) SoundTimer.start();
    });
    BeepTimer.setSingleShot(true);
    connect(&BeepTimer, &QTimer::timeout, this, [this] {
      // The time is up without Tick() having finished, so the sampler is told to end before the
      // dialog closes.
      S.End();
      Finish();
    });
    // The zero delay moves the start into the event loop of exec(). Started straight from the
    // constructor, the sampling would begin before the dialog runs.
    if (S.AutoStart) QTimer::singleShot(0, this, [this] { Start(); });
  }

 private:
  // The typed time must reach the sampler before S.Start(), and the interval is read only after
  // it. The field and the instruction are then written again from the sampler, because both calls
  // may have changed them. The first line keeps a second start from restarting the timers.
  void Start() {
    if (S.Sampling) return;
    S.TakeTime(platform::Utf8ToCp1252(TimeEdit->text().toStdString()));
    S.Start();
    TimeEdit->setText(SamplingQ(S.OfferTime()));
    Label1->setText(SamplingQ(S.Instruction));
    btnOk->setEnabled(false);
    btnCancel->setEnabled(false);
    BeepTimer.start(S.BeepIntervalMs);
    SoundTimer.start();
  }
  void Finish() {
    // Both timers stop, so the one that lost the race cannot fire into a dialog already accepted.
    SoundTimer.stop();
    BeepTimer.stop();
    accept();
  }
  // Escape and the window's close button arrive here too, so disabling the Cancel button alone
  // would not be enough.
  void reject() override {
    if (!S.Sampling) QDialog::reject();  // sampling cannot be cancelled
  }

  TBeepSampler& S;
  QLabel* Label1;
  TNumEdit* TimeEdit;
  QCheckBox* SoundBox;
  QPushButton *btnOk, *btnCancel;
  QTimer SoundTimer, BeepTimer;
};

// Widgets[i] shows S.Rows[i], and the lambdas keep the index i, so the rows must not be added,
// removed or reordered while the dialog is open.
class TfMinMax : public QDialog {
 public:
  explicit TfMinMax(TMinMaxSampling& s) : QDialog(QApplication::activeWindow()), S(s) {
    setObjectName("fMinMax");
    setWindowTitle(SamplingQ(S.Caption));
    auto* layout = new QVBoxLayout(this);
    Label1 = new QLabel(S.Instruction.empty() ? QString("Move the sensor to minimum and maximum position and click OK!")
                                              : SamplingQ(S.Instruction),
                        this);
    layout->addWidget(Label1);
    auto* area = new QScrollArea(this);
    auto* rows = new QWidget(area);
    auto* grid = new QGridLayout(rows);
    const char* heads[] = {"", "", "Minimum", "", "Maximum", "Delta", "Change"};
    for (int c = 0; c < 7; ++c) grid->addWidget(new QLabel(heads[c], rows), 0, c);
    for (std::size_t i = 0; i < S.Rows.size(); ++i) {
      RowWidgets w;
      // Grid row 0 holds the headings, so the first channel sits in row 1.
      const int r = static_cast<int>(i) + 1;
      w.Name = new QLabel(SamplingQ(S.Rows[i].Label), rows);
      w.Lo = new QLabel(rows);
      w.Min = new QLabel(rows);
      w.Hi = new QLabel(rows);
      w.Max = new QLabel(rows);
      w.Delta = new QLabel(rows);
      w.Use = new QCheckBox(rows);
      w.Use->setEnabled(S.Rows[i].UseEnabled);
      w.Use->setChecked(S.Rows[i].Use);
      // Connected after setChecked, so filling in the initial state does not write back to the
      // row.
      connect(w.Use, &QCheckBox::toggled, this, [this, i](bool on) { S.Rows[i].Use = on; });
      grid->addWidget(w.Name, r, 0);
      grid->addWidget(w.Lo, r, 1);
      grid->addWidget(w.Min, r, 2);
      grid->addWidget(w.Hi, r, 3);
      grid->addWidget(w.Max, r, 4);
      grid->addWidget(w.Delta, r, 5);
      grid->addWidget(w.Use, r, 6);
      Widgets.push_back(w);
    }
    area->setWidget(rows);
    area->setWidgetResizable(true);
    layout->addWidget(area);
    AllBox = new QCheckBox("Sample all channels simultaneously", this);
    AllBox->setVisible(S.AllBoxVisible);
    AllBox->setChecked(S.AllBox);
    connect(AllBox, &QCheckBox::toggled, this, [this](bool on) { S.AllBox = on; });
    layout->addWidget(AllBox);
    auto* buttons = new QHBoxLayout;
    // Returns the button so that a caller can chain setVisible. The callback is connected with the
    // dialog as context and ends with it.
    auto add = [&](const char* text, auto fn) {
      auto* b = new QPushButton(text, this);
      connect(b, &QPushButton::clicked, this, fn);
      buttons->addWidget(b);
      return b;
    };
    // Zero setting offers a single Refresh in place of the separate minimum and maximum buttons.
    const bool zero = S.MinMaxType == mmZeroSett;
    add("Refresh &minimum", [this] { S.RefreshMinimum(); }) ->setVisible(!zero);
    add("Refresh m&aximum", [this] { S.RefreshMaximum(); })->setVisible(!zero);
    add("Refresh", [this] { S.RefreshZero(); })->setVisible(zero);
    add("&Invert selection", [this] {
      S.InvertSelection();
      // The boxes follow the rows here. Each setChecked that changes a box also fires toggled,
      // which writes the same value back to the row.
      for (std::size_t i = 0; i < Widgets.size(); ++i) Widgets[i].Use->setChecked(S.Rows[i].Use);
    })->setVisible(S.Rows.size() > 1);
    add("&Reset", [this] {
      S.Reset();
      // No end is shown with a value from before the reset.
      ShowRows();
    });
    add("&OK", [this] {
      // The tick stops first, so no TimerTick() can come in during or after S.Ok().
      Timer.stop();
      S.Ok();
      accept();
    });
    add("&Cancel", [this] { reject(); });
    layout->addLayout(buttons);
    resize(675, height());
    // The 1 ms tick: every row takes a sample, then the labels follow.
    Timer.setTimerType(Qt::PreciseTimer);
    Timer.setSingleShot(true);
    Timer.setInterval(1);
    // The timer is armed again only after the work is done, so a slow pass delays the next one.
    // Sampling runs on every tick but the labels change on each 40th, about every 40 ms at best,
    // which keeps text layout from slowing the sampling.
    connect(&Timer, &QTimer::timeout, this, [this] {
      S.TimerTick();
      ++Ticks;
      if (Ticks % 40 == 0) ShowRows();
      Timer.start();
    });
    // Fills the labels once before the first tick; they would otherwise stay blank until tick 40.
    ShowRows();
    Timer.start();
  }
  // Cancel leaves the tick running, so it is stopped here at the latest, before the labels are
  // destroyed.
  ~TfMinMax() override { Timer.stop(); }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    // F1 is consumed here; other keys keep the QDialog behaviour, such as Escape to cancel.
    if (e->key() == Qt::Key_F1) return HelpForwarder(205900);
    QDialog::keyPressEvent(e);
  }

 private:
  struct RowWidgets {
    QLabel *Name, *Lo, *Min, *Hi, *Max, *Delta;
    QCheckBox* Use;
  };
  // Copies the present texts of all rows into the labels and changes nothing in the sampling.
  // Minimum and maximum appear as physical value, slash, digits.
  void ShowRows() {
    for (std::size_t i = 0; i < Widgets.size(); ++i) {
      const TMinMaxRow& r = S.Rows[i].Row;
      Widgets[i].Lo->setText(SamplingQ(r.LoActionText()));
      Widgets[i].Hi->setText(SamplingQ(r.HiActionText()));
      Widgets[i].Min->setText(SamplingQ(r.MinPhysText() + " / " + r.MinDigText()));
      Widgets[i].Max->setText(SamplingQ(r.MaxPhysText() + " / " + r.MaxDigText()));
      Widgets[i].Delta->setText(SamplingQ(r.DeltaText()));
    }
  }
  TMinMaxSampling& S;
  QLabel* Label1;
  QCheckBox* AllBox;
  std::vector<RowWidgets> Widgets;
  QTimer Timer;
  int Ticks = 0;
};

// Lays out two buttons with their explanations. The logic is used only for its caption and is not
// kept; the Run functions connect the public buttons, because the two logics have differently
// named actions.
template <class Logic>
class TChoiceDialog : public QDialog {
 public:
  TChoiceDialog(Logic& logic, const char* name, const char* first, const char* firstText, const char* second,
                const char* secondText)
      : QDialog(QApplication::activeWindow()) {
    setObjectName(name);
    setWindowTitle(SamplingQ(logic.Caption));
    auto* grid = new QGridLayout(this);
    FirstButton = new QPushButton(first, this);
    SecondButton = new QPushButton(second, this);
    grid->addWidget(FirstButton, 0, 0);
    grid->addWidget(Explanation(firstText, this), 0, 1);
    grid->addWidget(SecondButton, 1, 0);
    grid->addWidget(Explanation(secondText, this), 1, 1);
  }
  QPushButton *FirstButton, *SecondButton;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    // Escape leaves without running either action.
    if (e->key() == Qt::Key_Escape) return reject();
    QDialog::keyPressEvent(e);
  }
};

}  // namespace

// True when the sampling ran to its end, false when the dialog was closed before it started.
bool RunBeepMessage(TBeepSampler& sampler) {
  TFBeepMessage form(sampler);
  Zentrieren(&form);
  return form.exec() == QDialog::Accepted;
}

// True only after OK; Cancel and Escape give false.
bool RunMinMax(TMinMaxSampling& sampling) {
  TfMinMax form(sampling);
  Zentrieren(&form);
  return form.exec() == QDialog::Accepted;
}

void RunFixZeroSet(TFixZeroSetLogic& logic) {
  TChoiceDialog<TFixZeroSetLogic> form(
      logic, "fFixZeroSet", "Zero &manual",
      "Clicking this button will take the current value of the channel to set the value to zero.",
      "Zero &automatic",
      "Clicking this button will start the sampling of the channel to find the minimum and maximum value for this "
      "channel. \r\nDependig on the formula either the minimum or the maximum is taken to set the channel to zero.");
  // The guard turns null once the dialog object is gone. It is tested after the action, since the
  // action can open message boxes and run for a while.
  QPointer<QDialog> guard(&form);
  QObject::connect(form.FirstButton, &QPushButton::clicked, &form, [&] {
    // A false result, such as a declined question, leaves the dialog open for another choice.
    if (logic.ZeroNow() && guard) form.accept();
  });
  QObject::connect(form.SecondButton, &QPushButton::clicked, &form, [&] {
    if (logic.ZeroSampling() && guard) form.accept();
  });
  Zentrieren(&form);
  form.exec();
}

// True when one of the two actions succeeded. A failed or cancelled action keeps the dialog open,
// and leaving it with Escape gives false.
bool RunFixCalibration(TFixCalibrationLogic& logic) {
  TChoiceDialog<TFixCalibrationLogic> form(
      logic, "fFixCalibration", "Rule of Three &manual",
      "Clicking this button will starts the rule of three dialog. \r\nIn this dialog you have to enter physical "
      "values correspondig to two voltage- or digit-values to calibrate the sensor.",
      "Rule of Three after &automatic",
      "Clicking this button will start the sampling of the channel to find the minimum and maximum value for this "
      "channel. \r\nAfter the sampling the rule of three dialog opens and you have to enter the correspondig "
      "physical values for the sampled minimum and maximum.");
  QObject::connect(form.FirstButton, &QPushButton::clicked, &form, [&] {
    if (logic.Rule()) form.accept();
  });
  QObject::connect(form.SecondButton, &QPushButton::clicked, &form, [&] {
    if (logic.Sampling()) form.accept();
  });
  Zentrieren(&form);
  return form.exec() == QDialog::Accepted;
}
