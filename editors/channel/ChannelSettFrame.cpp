/*
 * Shows the channel settings of a model as Qt widgets and passes the user's input back to it. One
 * pass over the model's ordered control states builds a widget for each, and the maps by name and
 * by widget link the two sides from then on. User input goes through Forward to a model handler,
 * after which Sync writes the model's state into the widgets again. The syncing_ flag keeps the
 * signals of that rewrite from being taken for user input. ShowChannel loads a record and keeps
 * what the fields read back, and ChannelChanged compares against that copy to tell a real edit
 * from rounding.
 */
#include "editors/channel/ChannelSettFrame.h"

#include <algorithm>
#include <cmath>

#include <QButtonGroup>
#include <QChart>
#include <QColorDialog>
#include <QChartView>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QPointer>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QHeaderView>
#include <QTimer>
#include <QVBoxLayout>

#include "frame/widgets/PictureEdit.h"
#include "frame/widgets/WidgetServices.h"
#include "comm/BasicLogger.h"
#include "editors/channel/ChannelGraphData.h"
#include "editors/channel/TempCompCharts.h"
#include "editors/channel/ZeroAndCalibration.h"
#include "editors/channel/AlarmFrame.h"
#include "editors/channel/LEDDefinitionFrame.h"
#include "editors/channel/LedColourBox.h"
#include "editors/interface/CanFrame.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/SettingsServices.h"
#include "settings/TextHelpers.h"

// The transfer curve: red below, black inside and red above the usable
// input range, the current value as a purple point; a double click undoes
// the zoom.
class TFixChartView : public QChartView {
 public:
  explicit TFixChartView(QWidget* parent) : QChartView(new QChart, parent) {
    const QColor colours[4] = {Qt::red, Qt::black, Qt::red, QColor(128, 0, 128)};
    for (int i = 0; i < 3; ++i) series[i] = new QLineSeries;
    series[3] = new QScatterSeries;
    // The chart's theme colours a series when it is added: ours come after.
    for (int i = 0; i < 4; ++i) {
      chart()->addSeries(series[i]);
      QPen pen(colours[i]);
      pen.setWidth(2);
      series[i]->setPen(pen);
      series[i]->setColor(colours[i]);
    }
    chart()->legend()->hide();
    // Must follow the adding of the series: the default axes are made for the series the chart
    // holds at that moment, and Show later only changes their ranges.
    chart()->createDefaultAxes();
    setRubberBand(QChartView::RectangleRubberBand);
  }
  // Fills the three curve parts and fits both axes around all their points together. The first
  // point met seeds the limits, so a curve far from zero is not stretched to include it; without
  // points both axes run from 0 to 1.
  void Show(const TChannelSettModel& m) {
    double x0 = 0, x1 = 1, y0 = 0, y1 = 1;
    bool first = true;
    for (int i = 0; i < 3; ++i) {
      QList<QPointF> points;
      for (const auto& [x, y] : m.FixSeries[i]) {
        points << QPointF(x, y);
        if (first) x0 = x1 = x, y0 = y1 = y, first = false;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
      series[i]->replace(points);
    }
    // An axis needs a range wider than zero: a flat curve at y = 5 is drawn from 4 to 6, a single
    // x of 3 from 3 to 4.
    if (y0 == y1) y0 -= 1, y1 += 1;
    if (x0 == x1) x1 += 1;
    for (QAbstractAxis* a : chart()->axes(Qt::Horizontal)) a->setRange(x0, x1);
    for (QAbstractAxis* a : chart()->axes(Qt::Vertical)) a->setRange(y0, y1);
  }
  // Owned by the chart since addSeries; these pointers only give access.
  QXYSeries* series[4] = {};

 protected:
  void mouseDoubleClickEvent(QMouseEvent*) override { chart()->zoomReset(); }
};

namespace {
// The entry rule of a picture field of the model: its mask, length and
// range; the value is read as the mask says (hexadecimal, integer, number).
TPictureRule ChannelSettFrameFieldRule(const TCtlState& c) {
  TPictureRule rule;
  rule.Mask = c.Picture;
  rule.MaxLength = c.MaxLength;
  rule.HasRange = c.HasRange;
  rule.RangeMin = c.RangeMin;
  rule.RangeMax = c.RangeMax;
  // The order of the tests decides: "KKKK" is read as hexadecimal, "99i" as an integer and "99.9"
  // as a number because of its point. An empty mask would pass the first test as hexadecimal, but
  // Sync asks for a rule only when there is a mask.
  if (c.Picture.find_first_not_of('K') == std::string::npos) rule.ValueType = TPictureValueType::Hex;
  else if (c.Picture.find_first_not_of("9i") == std::string::npos) rule.ValueType = TPictureValueType::Integer;
  else rule.ValueType = TPictureValueType::Double;
  return rule;
}
}  // namespace

// The order matters: Build creates the sub-frames the callbacks below reach into, the callbacks
// are in place before Model.Init runs, and the closing Sync shows the state Init left.
TChannelSettFrame::TChannelSettFrame(QWidget* parent) : QFrame(parent) {
  Build();
  Model.ShowMessage = [](const std::string& text) { platform::Ui().ShowMessage(text); };
  Model.CaretToEnd = [this](const std::string& name) {
    // Delayed to the next turn of the event loop, so that the caret moves after the running event
    // has been handled. With the edit as context, the call is dropped if the field is destroyed
    // first.
    auto* edit = qobject_cast<QLineEdit*>(Control(name));
    if (edit) QTimer::singleShot(0, edit, [edit] { edit->end(false); });
  };
  Model.AskTableFile = [this](const std::string&) {
    return QFileDialog::getOpenFileName(this, QString(), QString::fromStdString(SettingsServices().TablePath()),
                                        "Text-Tablefiles (*.TBL *.tbl);;Tablefiles (*.TAB *.tab);;Any Files (*)")
        .toStdString();
  };
  Model.AskColour = [this](std::int32_t& colour) {
    // The colour is packed with red in the low byte and is unpacked and packed again the same way.
    // A cancelled dialog returns false and leaves the caller's value as it was.
    const QColor now(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
    const QColor chosen = QColorDialog::getColor(now, this);
    if (!chosen.isValid()) return false;
    colour = chosen.red() | (chosen.green() << 8) | (chosen.blue() << 16);
    return true;
  };
  Model.CanFrameSetData = [this](const TSetting& s, T_Channel* c) { canFrame_->SetData(s, c); };
  Model.CanFrameGetData = [this](TLoggerChannel& r) { canFrame_->GetData(r); };
  Model.CanByteCaption = [this](int tag) { return canFrame_->ByteCaption(tag); };
  Model.SetCanByteMark = [this](int tag, const std::string& mark) { canFrame_->SetByteCaption(tag, mark); };
  Model.CanFrameIds = [this] {
    TCanIdFields ids;
    // isHidden tells whether the field itself was hidden; isVisible would also be false when its
    // page merely lies behind another tab.
    ids.LongVisible = !canFrame_->IdFieldLong()->isHidden();
    ids.LongText = canFrame_->IdFieldLong()->Text();
    ids.ShortVisible = !canFrame_->IdField()->isHidden();
    ids.ShortText = canFrame_->IdField()->Text();
    return ids;
  };
  // The sub-frame checks a complete identifier itself: no second check here.
  Model.OpenGraph = [](T_Channel& c) { ShowChannelGraph(c); };
  Model.OpenZero = [this](T_Channel& c) { ShowFixZeroSet(Logger, c); };
  Model.OpenRule = [this](T_Channel& c) { ShowFixCalibration(Logger, c); };
  Model.Init();
  Sync();
}

TChannelSettFrame::~TChannelSettFrame() {
  // A focused field loses its focus when the window it is shown in goes,
  // which is after the model: the fields and sub-frames go first, while
  // the model is there, and report nothing as they go (the edit of a frame
  // that goes is dropped).
  for (QObject* child : findChildren<QObject*>()) child->removeEventFilter(this);
  // Deleting the child here also takes it off this frame's list of children, so the base
  // destructor does not delete it a second time.
  delete tabs_;
}

// Creates the widgets in a single pass over Model.Order(). A page or group has to come before the
// controls inside it, because their host is looked up among the layouts this same pass has filled
// so far.
void TChannelSettFrame::Build() {
  auto* top = new QVBoxLayout(this);
  top->setContentsMargins(0, 0, 0, 0);
  tabs_ = new QTabWidget(this);
  top->addWidget(tabs_);
  std::map<std::string, QVBoxLayout*> layouts;  // pages and groups
  for (const std::string& name : Model.Order()) {
    const TCtlState& c = Model.C(name);
    if (c.Kind == TCtlKind::Page) {
      auto* scroll = new QScrollArea(tabs_);
      scroll->setWidgetResizable(true);
      auto* page = new QWidget(scroll);
      auto* lay = new QVBoxLayout(page);
      lay->setAlignment(Qt::AlignTop);
      scroll->setWidget(page);
      scroll->setObjectName(QString::fromStdString(name));
      tabs_->addTab(scroll, WidgetText(c.Caption));
      layouts[name] = lay;
      // Pages get no entry in rows_ or names_ and no event filter; Sync handles them apart from
      // the other controls.
      widgets_[name] = scroll;
      continue;
    }
    const std::string& hostName = c.Parent.empty() ? c.Page : c.Parent;
    // The parameter group places its fields itself (PlaceParameterGroup).
    QVBoxLayout* host = layouts[hostName];
    // A null layout marks a host that places its children by hand; the children then get the host
    // widget itself as parent and are not added to a layout below.
    QWidget* hostWidget = host ? host->parentWidget() : widgets_[hostName];
    QWidget* w = nullptr;
    QWidget* row = nullptr;
    const QString caption = WidgetText(c.Caption);
    switch (c.Kind) {
      case TCtlKind::Group: {
        auto* box = new QGroupBox(caption, hostWidget);
        layouts[name] = name == "ParameterGroup" ? nullptr : new QVBoxLayout(box);
        w = row = box;
        break;
      }
      case TCtlKind::Holder: {
        auto* box = new QGroupBox(caption, hostWidget);
        auto* lay = new QVBoxLayout(box);
        if (name == "CanFrame") {
          canFrame_ = new TCanFrame(box);
          lay->addWidget(canFrame_);
          // textEdited reports typing only, not text set by the program, so filling the identifier
          // fields does not come back as a change of the identifier.
          connect(canFrame_->IdField(), &QLineEdit::textEdited, this,
                  [this] { Forward([this] { Model.CanIdChanged(canFrame_->IdField()->Text()); }); });
          connect(canFrame_->IdFieldLong(), &QLineEdit::textEdited, this,
                  [this] { Forward([this] { Model.CanIdChanged(canFrame_->IdFieldLong()->Text()); }); });
          canFrame_->ByteLabelClicked = [this] { Forward([this] { Model.CanFrameLabel8Click(); }); };
        }
        if (name == "AlarmFrame") {
          // The sub-frame works on the model's own alarm part through this pointer, so its changes
          // need no handler here, only a Sync to refresh the other controls.
          alarmFrame_ = new TTAlarmFrame(box, &Model.AlarmFrame);
          alarmFrame_->AfterChange = [this] { Sync(); };
          lay->addWidget(alarmFrame_);
        }
        if (name == "LEDFrame") {
          ledFrame_ = new TLEDDefinitionFrame(box, &Model.LEDFrame);
          ledFrame_->AfterChange = [this] { Sync(); };
          lay->addWidget(ledFrame_);
        }
        if (name == "FixChart") {
          fixChart_ = new TFixChartView(box);
          fixChart_->setMinimumHeight(220);
          lay->addWidget(fixChart_);
        }
        if (name == "TempCompCharts") {
          tempCharts_ = new TTempCompCharts(box);
          lay->addWidget(tempCharts_);
        }
        w = row = box;
        break;
      }
      case TCtlKind::Label: {
        auto* l = new QLabel(caption, hostWidget);
        w = row = l;
        break;
      }
      case TCtlKind::Check: {
        auto* b = new QCheckBox(caption, hostWidget);
        // clicked is sent for user action and not by setChecked, so Sync can set the box without
        // triggering the handler.
        connect(b, &QCheckBox::clicked, this, [this, name](bool on) { Forward([&] { Model.Click(name, on); }); });
        w = row = b;
        break;
      }
      case TCtlKind::Radio: {
        auto* b = new QRadioButton(caption, hostWidget);
        // Radio buttons with the same parent exclude each other, so the group or page a radio
        // stands in decides which ones it switches off.
        b->setAutoExclusive(true);
        connect(b, &QRadioButton::clicked, this, [this, name] { Forward([&] { Model.Click(name, true); }); });
        w = row = b;
        break;
      }
      case TCtlKind::Button: {
        auto* b = new QPushButton(caption, hostWidget);
        connect(b, &QPushButton::clicked, this, [this, name] { Forward([&] { Model.Press(name); }); });
        w = row = b;
        break;
      }
      case TCtlKind::CheckList: {
        auto* l = new QListWidget(hostWidget);
        // Unlike clicked, itemChanged is also sent when the program sets a tick or a text; the
        // syncing_ test keeps a refill from reaching the model as clicks.
        connect(l, &QListWidget::itemChanged, this, [this, name, l](QListWidgetItem* item) {
          if (syncing_) return;
          Forward([&] { Model.CheckItem(name, l->row(item), item->checkState() == Qt::Checked); });
        });
        w = l;
        break;
      }
      case TCtlKind::Combo: {
        auto* b = new QComboBox(hostWidget);
        connect(b, &QComboBox::activated, this, [this, name](int index) { Forward([&] { Model.Select(name, index); }); });
        w = b;
        break;
      }
      case TCtlKind::Grid: {
        // Its header names the columns; Enter (in the key filter) or a
        // double-click edits the current row.
        auto* g = new QTableWidget(0, 2, hostWidget);
        g->setHorizontalHeaderLabels({QStringLiteral("Index"), WidgetText(c.Caption)});
        g->verticalHeader()->hide();
        g->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
        g->setEditTriggers(QAbstractItemView::NoEditTriggers);
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
        g->setSelectionMode(QAbstractItemView::SingleSelection);
        connect(g, &QTableWidget::cellDoubleClicked, this,
                [this, name](int r, int) { Forward([&] { Model.Select(name, r); }); });
        // The row the arrow keys moved to stays current through a refill.
        connect(g, &QTableWidget::currentCellChanged, this, [this, name](int r, int, int, int) {
          // Written straight into the model without Forward: moving the cursor changes nothing
          // else on the frame, and a Sync for each arrow key would refill the table.
          if (!syncing_) Model.C(name).ItemIndex = r;
        });
        w = row = g;
        break;
      }
      case TCtlKind::Edit: {
        auto* e = new TPictureEdit(hostWidget);
        // Also the text put back when a value outside the range is left.
        connect(e, &QLineEdit::textEdited, this,
                [this, name, e] { Forward([&] { Model.EditText(name, e->Text()); }); });
        // Sent on Enter and on loss of focus; it closes the edit that the FocusIn branch of
        // eventFilter opened with Model.Enter.
        connect(e, &QLineEdit::editingFinished, this, [this, name] { Forward([&] { Model.Exit(name); }); });
        w = e;
        break;
      }
      case TCtlKind::Page: break;
    }
    // Lists, combo boxes and edit fields leave row unset. They are moved into a new row widget
    // beside their caption, and Sync hides that row, so the caption goes together with the field.
    if (!row) {
      // A field with its caption beside it.
      row = new QWidget(hostWidget);
      auto* lay = new QHBoxLayout(row);
      lay->setContentsMargins(0, 0, 0, 0);
      if (!caption.isEmpty()) lay->addWidget(new QLabel(caption, row));
      w->setParent(row);
      lay->addWidget(w, 1);
    }
    if (host) host->addWidget(row);
    w->setObjectName(QString::fromStdString(name));
    w->setProperty("Tag", c.Tag);
    w->installEventFilter(this);
    // widgets_ holds the control itself, rows_ what is shown, hidden and placed for it, and names_
    // leads from a widget that receives an event back to the model's name.
    widgets_[name] = w;
    rows_[name] = row;
    names_[w] = name;
  }
  // Connected after the loop, because adding the first tab already sends currentChanged and the
  // model would take it for a change of page.
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
    if (syncing_ || index < 0) return;
    Model.PageChanged(tabs_->widget(index)->objectName().toStdString());
  });
}

// Wraps user input that may change the model: runs the handler, then redraws everything from the
// model. Input arriving during a Sync is dropped, since it stems from the program's own writes.
void TChannelSettFrame::Forward(const std::function<void()>& action) {
  if (syncing_) return;
  // A handler may run a dialog's loop; the frame may be gone after it.
  QPointer<TChannelSettFrame> self(this);
  action();
  if (self) Sync();
}

// AlarmTextEdit lives inside the alarm sub-frame and has no entry in widgets_, so it is fetched
// from there. An unknown name gives null, which callers have to check.
QWidget* TChannelSettFrame::Control(const std::string& name) const {
  if (name == "AlarmTextEdit") return alarmFrame_ ? static_cast<QWidget*>(alarmFrame_->AlarmTextEdit()) : nullptr;
  auto it = widgets_.find(name);
  return it == widgets_.end() ? nullptr : it->second;
}

// Writes the whole model state into the widgets: first the tabs, then the controls, then the
// sub-frames and special masks, and last the active page. It can be repeated at will, and most
// steps compare first so that an unchanged widget keeps its caret, selection or items.
void TChannelSettFrame::Sync() {
  syncing_ = true;
  // A page the channel lacks leaves the tab bar, one it has comes back in
  // its place among the others.
  for (int i = 0, at = 0; i < 11; ++i) {
    QWidget* page = widgets_[ChannelSettPages[i]];
    const int index = tabs_->indexOf(page);
    if (Model.PageVisible(ChannelSettPages[i])) {
      if (index < 0) {
        // With the caption it had (a translated one stays).
        const auto kept = removedCaptions_.find(page);
        tabs_->insertTab(at, page, kept != removedCaptions_.end() ? kept->second
                                                                  : WidgetText(Model.C(ChannelSettPages[i]).Caption));
      }
      // Counts only the pages that are shown, which makes it the insert position: with pages A, B
      // and C and B coming back, A raises it to 1, B is inserted at 1 and C is expected at 2.
      ++at;
    } else if (index >= 0) {
      // The caption has to be read before the removal, as it is stored in the tab and not in the
      // page.
      removedCaptions_[page] = tabs_->tabText(index);
      tabs_->removeTab(index);
    }
  }
  for (const std::string& name : Model.Order()) {
    const TCtlState& c = Model.C(name);
    if (c.Kind == TCtlKind::Page) continue;
    QWidget* w = widgets_[name];
    QWidget* row = rows_[name];
    // Blocks the signals of this widget only. The line edit inside an editable combo box is an
    // object of its own and is held back by syncing_ instead.
    const QSignalBlocker block(w);
    row->setVisible(c.Visible);
    w->setEnabled(c.Enabled);
    const QString caption = WidgetText(c.Caption);
    switch (c.Kind) {
      case TCtlKind::Group:
      case TCtlKind::Holder: static_cast<QGroupBox*>(w)->setTitle(caption); break;
      case TCtlKind::Label: {
        auto* l = static_cast<QLabel*>(w);
        l->setText(caption);
        // Labels whose name starts with "Status" work as lamps: Checked gives the normal colour,
        // otherwise grey. The other labels use Red.
        if (name.rfind("Status", 0) != 0) l->setStyleSheet(c.Red ? QStringLiteral("color: red") : QString());
        if (name.rfind("Status", 0) == 0) l->setStyleSheet(c.Checked ? QString() : QStringLiteral("color: gray"));
        break;
      }
      case TCtlKind::Check:
      case TCtlKind::Radio: {
        auto* b = static_cast<QAbstractButton*>(w);
        b->setText(caption);
        // An auto-exclusive radio button that is on ignores setChecked(false); it goes off when
        // another one of its group is set, so the result depends on the model marking one radio as
        // checked.
        b->setChecked(c.Checked);
        break;
      }
      case TCtlKind::Button: {
        auto* b = static_cast<QPushButton*>(w);
        if (name == "ColorPanel") {
          // Stored blue in the high byte.
          const int v = std::atoi(c.Text.c_str());
          const QColor colour(v & 0xFF, (v >> 8) & 0xFF, (v >> 16) & 0xFF);
          b->setStyleSheet(QStringLiteral("background-color: %1").arg(colour.name()));
        } else {
          b->setText(caption);
        }
        break;
      }
      case TCtlKind::CheckList: {
        auto* l = static_cast<QListWidget*>(w);
        if (l->count() != static_cast<int>(c.Items.size())) {
          l->clear();
          for (const std::string& item : c.Items) {
            auto* it = new QListWidgetItem(WidgetText(item), l);
            it->setFlags(it->flags() | Qt::ItemIsUserCheckable);
          }
        }
        for (int i = 0; i < l->count(); ++i) {
          // The list of ticks may be shorter than the list of items; items beyond its end count as
          // not ticked.
          const bool on = i < static_cast<int>(c.ItemChecked.size()) && c.ItemChecked[static_cast<std::size_t>(i)];
          l->item(i)->setCheckState(on ? Qt::Checked : Qt::Unchecked);
        }
        break;
      }
      case TCtlKind::Combo: {
        auto* b = static_cast<QComboBox*>(w);
        QStringList items;
        for (const std::string& item : c.Items) items << WidgetText(item);
        QStringList now;
        for (int i = 0; i < b->count(); ++i) now << b->itemText(i);
        // The box is refilled only when its texts differ, since clear would drop the selection and
        // the edited text at every Sync.
        if (now != items) {
          b->clear();
          b->addItems(items);
        }
        if (name == "LEDColorBox") DrawLedColourItems(b);
        b->setEditable(c.Editable);
        if (c.Editable && b->lineEdit()) {
          b->lineEdit()->setText(WidgetText(c.Text));
          b->lineEdit()->installEventFilter(this);
          names_[b->lineEdit()] = name;
          // Sync runs again and again on the same line edit. Without the disconnect the
          // connections would pile up and one keystroke would call Model.Select several times.
          disconnect(b->lineEdit(), &QLineEdit::textEdited, this, nullptr);
          connect(b->lineEdit(), &QLineEdit::textEdited, this,
                  [this, name](const QString& t) { Forward([&] { Model.Select(name, -1, SystemText(t)); }); });
        }
        b->setCurrentIndex(c.ItemIndex);
        break;
      }
      case TCtlKind::Grid: {
        auto* g = static_cast<QTableWidget*>(w);
        const int rows = static_cast<int>(c.Items.size());
        g->setRowCount(rows);
        for (int r = 0; r < rows; ++r) {
          const std::string& line = c.Items[static_cast<std::size_t>(r)];
          const std::size_t tab = line.find('\t');
          // Each line is split at its first tab: "3", a tab and "12.5" fill both columns, while a
          // line without a tab goes whole into the first and leaves the second empty.
          const std::string cells[2] = {line.substr(0, tab), tab == std::string::npos ? std::string() : line.substr(tab + 1)};
          for (int col = 0; col < 2; ++col) {
            QTableWidgetItem* item = g->item(r, col);
            if (!item) g->setItem(r, col, item = new QTableWidgetItem);
            item->setText(WidgetText(cells[col]));
          }
        }
        // An index outside the rows, such as -1 or one left over from a longer list, clears the
        // current row.
        if (c.ItemIndex >= 0 && c.ItemIndex < rows) g->setCurrentCell(c.ItemIndex, 0);
        else g->setCurrentIndex(QModelIndex());
        break;
      }
      case TCtlKind::Edit: {
        auto* e = static_cast<TPictureEdit*>(w);
        if (!c.Picture.empty()) {
          const TPictureRule rule = ChannelSettFrameFieldRule(c);
          if (!(e->Rule() == rule)) e->SetRule(rule);
        }
        if (c.MaxLength > 0) e->setMaxLength(c.MaxLength);
        // Sync also runs after each typed character; setting an equal text again would throw the
        // caret out of its place while the user is typing.
        if (e->Text() != c.Text) e->SetText(c.Text);
        e->setStyleSheet(c.Red ? QStringLiteral("color: red") : QString());
        break;
      }
      case TCtlKind::Page: break;
    }
  }
  if (alarmFrame_ && Model.C("AlarmFrame").Visible) alarmFrame_->Sync();
  // Comes after the loop, because the placing measures size hints that depend on the captions and
  // the visibility just set.
  PlaceParameterGroup();
  if (ledFrame_ && Model.PageVisible("LEDSheet")) ledFrame_->Sync();
  if (fixChart_ && Model.PageVisible("FixFormulaSheet")) fixChart_->Show(Model);
  if (Model.TempCompFields.Loaded) {
    // The ini-described fields take the masks and ranges of their description.
    for (int i = 0; i < 16; ++i) {
      const TIniField& f = Model.TempCompFields.Fields[static_cast<std::size_t>(i)];
      auto* e = static_cast<TPictureEdit*>(Control("TCField" + std::to_string(i + 1)));
      if (!f.Shown || !e) continue;
      const QSignalBlocker block(e);
      e->SetRule(IniFieldRule(f.Mask, f.IsDouble, f.RangeLo, f.RangeHi, true));
    }
  }
  if (Model.PageVisible("TeleSheet")) {
    // The border fields take the picture of the format being edited; the
    // described fields their own masks, without a length of the mask's.
    for (const char* n : {"TeleLowWarnBorderEdit", "TeleHighWarnBorderEdit", "TeleLowAlarmBorderEdit",
                          "TeleHighAlarmBorderEdit"})
      if (auto* e = static_cast<TPictureEdit*>(Control(n)); e && !Model.TeleMask.empty() && e->Rule().Mask != Model.TeleMask) {
        // Reached only when the mask differs from the one in use, so a field being edited is not
        // given its rule anew at each Sync. The length limit is that of the mask: five characters
        // allow five.
        TPictureRule rule;
        rule.Mask = Model.TeleMask;
        rule.MaxLength = static_cast<int>(Model.TeleMask.size());
        rule.ValueType = TPictureValueType::Single;
        const QSignalBlocker block(e);
        e->SetRule(rule);
      }
    if (Model.TeleFields.Loaded)
      for (int i = 0; i < 16; ++i) {
        const TIniField& f = Model.TeleFields.Fields[static_cast<std::size_t>(i)];
        auto* e = static_cast<TPictureEdit*>(Control("TPField" + std::to_string(i + 1)));
        if (!f.Shown || !e) continue;
        const QSignalBlocker block(e);
        e->SetRule(IniFieldRule(f.Mask, f.IsDouble, f.RangeLo, f.RangeHi, false));
      }
  }
  if (tempCharts_ && Model.PageVisible("TempCompSheet") && Model.C("NewTempCompBox").Visible)
    tempCharts_->Show(Model.TempCharts);
  // The active page may be one the channel lacks; then the tab bar keeps the page it has chosen
  // itself.
  if (const auto page = widgets_.find(Model.ActivePage); page != widgets_.end() && tabs_->indexOf(page->second) >= 0)
    tabs_->setCurrentWidget(page->second);
  syncing_ = false;
}

// Lays out the parameter rows by hand, since their group has no layout. It runs at the end of a
// Sync and on each resize of the group, and does nothing while the group is hidden.
void TChannelSettFrame::PlaceParameterGroup() {
  auto* box = static_cast<QGroupBox*>(widgets_["ParameterGroup"]);
  if (!box || !Model.C("ParameterGroup").Visible) return;
  // Design pixels, scaled by the screen; a font whose fields are taller than
  // the design's (21 pixels), or a sub-frame taller than its rows, widens
  // every row alike so that the rows keep their proportions.
  double scale = std::max(logicalDpiY() / 96.0, widgets_["P1Edit"]->sizeHint().height() / 21.0);
  // A field over several rows has 24 pixels for each minus the gap of 3 after the last: five rows
  // give 117. If its size hint is 234, the scale becomes at least 2.
  for (const TChannelSettModel::TParamRow& r : Model.ParamRows)
    if (r.Rows > 1) scale = std::max(scale, rows_[r.Field]->sizeHint().height() / (24.0 * r.Rows - 3));
  // Rounds each design length separately: at a scale of 1.25 a height of 21 becomes 26 and a row
  // step of 24 becomes 30.
  const auto px = [scale](int design) { return static_cast<int>(std::lround(design * scale)); };
  const int left = px(8), gap = px(8), lineHeight = px(21);
  int labelWidth = 0;
  for (const TChannelSettModel::TParamRow& r : Model.ParamRows)
    if (!r.Label.empty()) labelWidth = std::max(labelWidth, rows_[r.Label]->sizeHint().width());
  const int fieldLeft = left + labelWidth + gap;
  const int width = std::max(box->width(), fieldLeft + px(300));
  // The field takes half of what is left beside the label column. With a scale of 1, labels 100
  // wide and a box of 600, the fields start at 116 and are (600 - 116 - 8) / 2 = 238 wide.
  const int fieldWidth = std::max(px(121), (width - fieldLeft - gap) / 2);
  const auto place = [&](const std::string& name, int x, int top, int w, int h) {
    QWidget* widget = rows_[name];
    widget->setGeometry(x, top, w, h);
    return x + w + gap;
  };
  // Places a control at its natural width and returns where the next one may start. A hidden one
  // returns x unchanged, so the next control moves up and no hole remains.
  const auto beside = [&](const std::string& name, int x, int top) {
    if (!Model.C(name).Visible) return x;
    return place(name, x, top, rows_[name]->sizeHint().width(), lineHeight);
  };
  for (const TChannelSettModel::TParamRow& r : Model.ParamRows) {
    // Row 0 starts at 16 design pixels, below the group's title, and row 2 at 64.
    const int top = px(16 + 24 * r.Row);
    if (!r.Label.empty()) place(r.Label, left, top, labelWidth, lineHeight);
    int next;
    if (r.Rows > 1) {
      next = place(r.Field, left, top, width - 2 * left, px(24 * r.Rows - 3));
    } else if (r.Label.empty()) {
      // The field's caption is part of its row.
      next = place(r.Field, left, top, fieldLeft - left + fieldWidth, lineHeight);
    } else {
      next = place(r.Field, fieldLeft, top, fieldWidth, lineHeight);
    }
    if (r.Field == "P1Edit") beside("TimeLabel", next, top);
    if (r.Field == "P2Edit") beside("MVoltLabel", next, top);
    if (r.Field == "SpezialDigitalLowerBorderEdit") beside("Label104", next, top);
    if (r.Field == "SpezialDigitalUpperBorderEdit") beside("Label105", next, top);
  }
  // The input range buttons stand on the first row, beside its label.
  int x = fieldLeft;
  for (const char* radio : {"V5Radio", "V10Radio", "V20Radio"}) x = beside(radio, x, px(16));
  if (Model.C("AlarmFrame").Visible) {
    // A display alarm channel: the group holds the alarm sub-frame.
    const int h = rows_["AlarmFrame"]->sizeHint().height();
    // The sub-frame takes the place of the rows, so the height follows its size hint and the row
    // count is not used.
    place("AlarmFrame", left, px(16), width - 2 * left, h);
    box->setFixedHeight(h + px(30));
    return;
  }
  // Three rows give 96 design pixels: the last one ends at 16 + 48 + 21 = 85, which leaves a
  // margin below it.
  box->setFixedHeight(px(24 + 24 * Model.ParamRowCount));
}

bool TChannelSettFrame::eventFilter(QObject* watched, QEvent* event) {
  // The placing sets the group's height and so can cause another resize. This ends by itself,
  // because setting the same height again sends no event.
  if (event->type() == QEvent::Resize && watched == widgets_["ParameterGroup"]) PlaceParameterGroup();
  auto it = names_.find(watched);
  if (it != names_.end()) {
    if (event->type() == QEvent::FocusIn && !syncing_) {
      // Focus moved by a Sync, for instance when a focused field is hidden, is not the user
      // entering a field and is not reported.
      Model.Enter(it->second);
    } else if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      if ((key == Qt::Key_Return || key == Qt::Key_Enter) && Model.C(it->second).Kind == TCtlKind::Grid) {
        const int r = static_cast<QTableWidget*>(watched)->currentRow();
        // A copy, because the handler may run a dialog during which the frame and its maps are
        // destroyed. For the same reason nothing of the frame is used after Forward.
        const std::string name = it->second;
        Forward([&] { Model.Select(name, r); });
        return true;
      }
      // The handlers take key numbers, 33 for Page Up and 34 for Page Down; 0 leaves other keys to
      // the widget. KeyPreview is asked first, and the model only if it declines; whichever
      // accepts swallows the key.
      const int vk = key == Qt::Key_PageDown ? 34 : key == Qt::Key_PageUp ? 33 : 0;
      if (vk) {
        if (KeyPreview && KeyPreview(vk)) return true;
        if (Model.KeyDown(it->second, vk)) return true;
      }
    }
  }
  return QFrame::eventFilter(watched, event);
}

// Keeps both pointers for later calls. The channel must stay alive as long as GetData without an
// argument or ChannelChanged may be called, since both write into it.
void TChannelSettFrame::SetData(TBasicLogger* aLogger, T_Channel* aChannel, bool SendCalcError) {
  Logger = aLogger;
  Channel = aChannel;
  Model.SetData(aLogger, aChannel, SendCalcError);
  Sync();
}

void TChannelSettFrame::GetData() {
  if (Channel) GetData(*Channel);
}

// Writes the fields into the given record, which need not be the channel that was loaded.
void TChannelSettFrame::GetData(T_Channel& aChannel) {
  Model.GetData(aChannel);
  Sync();
}

void TChannelSettFrame::SetAktualValues() {
  Model.SetAktualValues();
  Sync();
}

void TChannelSettFrame::SetAnalyseEnabled(bool value) {
  Model.SetAnalyseEnabled(value);
  Sync();
}

void TChannelSettFrame::SetZeroSettEnabled(bool value) {
  Model.SetZeroSettEnabled(value);
  Sync();
}

// Asks the tab bar and not the model, so the answer is the state of the last Sync.
bool TChannelSettFrame::PageShown(const std::string& page) const {
  const auto it = widgets_.find(page);
  return it != widgets_.end() && tabs_->indexOf(it->second) >= 0;
}

std::string TChannelSettFrame::CurrentPage() const {
  return tabs_->currentWidget() ? tabs_->currentWidget()->objectName().toStdString() : std::string();
}

// An unknown page, or one the channel lacks, falls back to "GeneralSeite", so ActivePage names a
// page the model has.
void TChannelSettFrame::ShowPage(const std::string& Page) {
  Model.ActivePage = Model.Has(Page) && Model.PageVisible(Page) ? Page : "GeneralSeite";
  Sync();
}

void TChannelSettFrame::PutFormulaCaretAt(int ErrorPos) {
  ShowPage("AnalyseSeite");
  auto* edit = qobject_cast<QLineEdit*>(Control("CalcFormulaEdit"));
  if (!edit) return;
  edit->setFocus();
  // Set after the focus change has been handled, as gaining focus may itself move the caret or
  // select the text. A negative position puts it at the start.
  QTimer::singleShot(0, edit, [edit, ErrorPos] { edit->setCursorPosition(std::max(0, ErrorPos)); });
}

// Moves the focus to the field with this tag and tells whether that worked. Tags 22 to 24 are
// treated as 101, which leads to the identifier field of the CAN frame while that frame is shown.
bool TChannelSettFrame::FocusControlByTag(int Tag) {
  if (Tag == 22 || Tag == 23 || Tag == 24) Tag = 101;
  QWidget* target = nullptr;
  if (Tag == 101 && canFrame_ && Model.C("CanFrame").Visible) {
    // isVisibleTo asks whether the field would show if its frame did, so the choice is right even
    // while the page lies behind another tab.
    target = canFrame_->IdField()->isVisibleTo(canFrame_) ? static_cast<QWidget*>(canFrame_->IdField())
                                                           : canFrame_->IdFieldLong();
  } else {
    for (const std::string& name : Model.Order()) {
      const TCtlState& c = Model.C(name);
      if (c.Tag != Tag || c.Kind == TCtlKind::Page) continue;
      // The first control with the tag decides: if it is hidden, disabled or a radio button the
      // search ends with false, even if a later control has the same tag.
      if (!c.Visible || !c.Enabled || c.Kind == TCtlKind::Radio) return false;
      // A field on a hidden page is shown first.
      if (!Model.PageVisible(c.Page)) return false;
      ShowPage(c.Page);
      target = widgets_[name];
      break;
    }
  }
  if (!target) return false;
  target->setFocus();
  return true;
}

// Loads a channel for editing. The sampling rate and the data flag are set after Model.Init and
// before SetData, so that they are in place when the record is loaded and drawn. Without a logger
// the rate stays as Init left it and no data is assumed.
void TChannelSettFrame::ShowChannel(TChannelSettFrame* Frame, TBasicLogger* Logger, T_Channel* Channel) {
  if (!Frame || !Channel) return;
  Frame->loadedByShow_ = true;
  // A full copy taken before the fields can alter the record.
  KeptChannelRecord = Channel->Data;
  Frame->Model.Init();
  if (Logger) Frame->Model.MainSampling = Logger->Setting.LoggerSetting.SamplingRate;
  Frame->Model.DataExists = Logger && Logger->Setting.LoggerSetting.Memory.Pointer > 0;
  Frame->SetData(Logger, Channel, true);
  // A later store tells an edit from the loss of reading back an untouched
  // field.
  Frame->storedFields_ = Frame->FieldsAsLoaded(*Channel);
}

// Returns the record as the untouched fields would store it, then puts the real one back. If a
// stored 1.23456 is shown as 1.23, the result holds 1.23, and a later store of 1.23 is no edit.
TLoggerChannel TChannelSettFrame::FieldsAsLoaded(T_Channel& aChannel) {
  const TLoggerChannel loaded = aChannel.Data;
  Model.ReadBack(aChannel);
  const TLoggerChannel readBack = aChannel.Data;
  aChannel.Data = loaded;
  return readBack;
}

// Stores the fields into the channel and tells whether the user changed something, so it is more
// than a query. A frame not loaded through ShowChannel has nothing to compare with and gives
// false.
bool TChannelSettFrame::ChannelChanged(TChannelSettFrame* Frame) {
  if (!Frame || !Frame->loadedByShow_ || !Frame->Channel) return false;
  TLoggerChannel& data = Frame->Channel->Data;
  const TLoggerChannel before = data;
  Frame->GetData();
  // Nothing was edited, so the record from before the store is put back; otherwise the rounding of
  // the fields would slowly wear down the stored values.
  if (data == Frame->storedFields_) {
    data = before;
    return false;
  }
  // From here on the new values stay in the channel, whatever this comparison says. They also
  // become the next basis, so a second call without a further edit gives false.
  const bool changed = ChannelRecordsDiffer(data, Frame->storedFields_);
  Frame->storedFields_ = data;
  return changed;
}
