#pragma once
// The decisions of the channel editor frame, without widgets: every named
// control of the frame has a state here (shown, enabled, checked, text,
// items and selection, caption), SetData fills them from a channel of a
// logger, GetData writes them back into the channel's record, and the
// user's edits arrive through the Edit/Click/Key methods, which run the
// handler that belongs to the control. The frame widget only mirrors these
// states and forwards the user's actions.
//
// The model works on the logger's own setting (its channel list and tables
// are the ones the editor changes), never on a copy.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "editors/channel/AlarmFrameModel.h"
#include "editors/channel/CalcMuxGroup.h"
#include "editors/channel/IniFieldSheet.h"
#include "editors/channel/LedDefinitionModel.h"
#include "editors/channel/TempCompModel.h"
#include "settings/LoggerChannel.h"

class TBasicLogger;
class T_Channel;
struct TSetting;

// Holder: a box the frame fills with a sub-frame of its own.
// Grid: rows of Items, the columns separated by a tab; ItemIndex the current
// row (-1: none marked yet).
enum class TCtlKind { Page, Group, Label, Edit, Check, Radio, Combo, CheckList, Button, Holder, Grid };

struct TCtlState {
  std::string Name;
  std::string Page;    // the page it sits on
  std::string Parent;  // the group it sits in (empty: the page)
  TCtlKind Kind = TCtlKind::Label;
  int Tag = 0;
  bool Visible = true;
  bool Enabled = true;
  bool Checked = false;
  std::string Caption;  // label, box and button captions
  std::string Text;     // field text, selected text of an editable list
  std::vector<std::string> Items;
  std::vector<bool> ItemChecked;  // check lists
  int ItemIndex = -1;
  bool Editable = false;  // a list that takes free text
  int MaxLength = 0;
  bool Red = false;       // drawn as an error
  std::string Picture;    // a picture field's mask (empty: the field's own)
  // The range a picture field's value must lie in when the field is left.
  bool HasRange = false;
  double RangeMin = 0, RangeMax = 0;
  TCtlState& Range(double lo, double hi) {
    HasRange = true;
    RangeMin = lo;
    RangeMax = hi;
    return *this;
  }
  TCtlState& Mask(const std::string& picture, int length) {
    Picture = picture;
    MaxLength = length;
    return *this;
  }
};

// The CAN sub-frame's identifier fields as the multiplex group copies them.
struct TCanIdFields {
  bool LongVisible = false;
  std::string LongText;
  bool ShortVisible = false;
  std::string ShortText;
};

// The channel editor's page names in their tab order.
extern const char* const ChannelSettPages[11];

// The page the user chose last in any channel editor frame.
extern std::string LastChannelSettPage;

class TChannelSettModel {
 public:
  TChannelSettModel();

  // ---- state -------------------------------------------------------------
  TCtlState& C(const std::string& name);
  const TCtlState& C(const std::string& name) const;
  bool Has(const std::string& name) const { return ctl_.count(name) != 0; }
  // Controls in the order they were made (the frame lays them out so).
  const std::vector<std::string>& Order() const { return order_; }
  bool PageVisible(const std::string& page) const { return C(page).Visible; }
  std::string ActivePage;

  bool CodedChange = false;
  bool SendUpdateMessages = true;
  bool ShowAlarm = false;
  bool ShowParameter = false;
  bool OldFormulaMode = false;
  bool AnalyseEnabled = false;
  bool ZeroSettEnabled = false;
  std::vector<std::int64_t> AdditionalArray;
  bool UseFormatFunctions = false;
  bool IsAlert = false;
  float MaxVolts = 5.0f;
  bool IsOutputWithColorLED = false;
  bool DataExists = false;
  std::int32_t MainSampling = 0;
  int FieldID = 0;
  bool TableEditActive = false;
  bool UsesSingleP2 = false;  // P2Edit is a physical (single-precision) field
  bool P1IsTime = false;      // P1Edit is an "hh:mm" field
  T_Channel* Channel = nullptr;
  TBasicLogger* Logger = nullptr;

  // ---- operations ---------------------------------------------------------
  void Init();
  void SetData(TBasicLogger* aLogger, T_Channel* aChannel, bool SendCalcError);
  void GetData(T_Channel& aChannel);
  // What a store writes into the channel, with the fields left as they are:
  // a store over equal alarm borders unticks "Alarm enabled", which only the
  // user's own store may do.
  void ReadBack(T_Channel& aChannel);
  void GetData() {
    if (Channel) GetData(*Channel);
  }
  void SetAktualValues();
  void SetAnalyseEnabled(bool value);
  void SetZeroSettEnabled(bool value);
  void ShowFormula();
  void ReadFormulaEdits();

  // ---- user actions ---------------------------------------------------------
  // A field's text typed by the user.
  void EditText(const std::string& name, const std::string& text);
  // A check box or radio button clicked into this state.
  void Click(const std::string& name, bool checked);
  // A list's item chosen (index -1 and text: free text of an editable list).
  void Select(const std::string& name, int index, const std::string& text = {});
  // A check list's item ticked.
  void CheckItem(const std::string& name, int index, bool checked);
  // A button pressed.
  void Press(const std::string& name);
  // Focus entered and left a control.
  void Enter(const std::string& name);
  void Exit(const std::string& name);
  // A key pressed in a field; true when the key was taken.
  bool KeyDown(const std::string& name, int key);
  void PageChanged(const std::string& page);

  // ---- what the frame widget installs -----------------------------------------
  // The CAN sub-frame: load and store. Without them the CAN fields of the
  // record are left as they are.
  std::function<void(const TSetting&, T_Channel*)> CanFrameSetData;
  std::function<void(TLoggerChannel&)> CanFrameGetData;
  // The CAN identifier field changed (short identifier text); the sub-frame
  // checks the identifier itself once it has its full length.
  void CanIdChanged(const std::string& shortIdText);
  // A click on one of the sub-frame's byte labels, after the sub-frame took
  // it: every such click is a change of the channel's layout.
  void CanFrameLabel8Click();
  // Opens the dialogs of the calibration issue; tests replace them.
  std::function<void(T_Channel&)> OpenGraph;
  std::function<void(T_Channel&)> OpenZero;
  std::function<void(T_Channel&)> OpenRule;
  // A reset of the fix formula was sent to the device at once: the
  // channel-setting window takes the record as its reference, so that its
  // Cancel does not bring back what the device no longer holds.
  std::function<void()> SentToDevice;
  // The focus should go to the end of a field's text (posted End key).
  std::function<void(const std::string&)> CaretToEnd;
  // The table file the user chooses (the filters are the file dialog's);
  // empty when cancelled.
  std::function<std::string(const std::string& filters)> AskTableFile;
  // The colour dialog: the current colour in, true and the chosen colour
  // out when confirmed (stored with blue in the high byte).
  std::function<bool(std::int32_t& colour)> AskColour;
  // The texts the frame shows in a message box.
  std::function<void(const std::string&)> ShowMessage;
  // Tells the channel-setting window and the main window that a calculation
  // formula is to be checked (message 1055); set to both windows by default.
  std::function<void()> PostCalcError;

  // ---- fixpoint page -------------------------------------------------------
  std::int32_t LowFixFormulaOKBorder = 0, HiFixFormulaOKBorder = 0;
  // The plotted transfer curve below, inside and above the usable input
  // range (x raw digits, y physical value).
  std::vector<std::pair<double, double>> FixSeries[3];
  bool FixRangeMinShown = false, FixRangeMaxShown = false;
  void SetFixFormulaSheet(bool SetEditFields);
  // The page's copy of the calibration (the form the Analyse page shows).
  void ShowFixCalibrationCopy();
  void FixCalibrationCopyChange(const std::string& name, const std::string& text);
  // A form text of the channel-setting window by number; without a
  // language file the design caption of the control with that tag.
  std::string FormText(int tag) const;
  void PlotFixFormula();
  void ResetFixFormulaToIdentity();
  void FixInvert();

  // ---- temperature compensation page and CCP fields ---------------------------
  // The ini-described fields of the page (shown when the channel's name is
  // a section of the description file).
  TIniFieldSheet TempCompFields{TempCompIniKeys};
  // The formula editor's charts as last computed.
  TTempChartData TempCharts;
  // The words hold CCP addressing (CAN channel with SubTyp bit 12).
  bool IsCcpChannel() const;
  // A calculated channel whose words hold its multiplex byte table.
  bool IsCalcMuxChannel() const;
  void SetTempCompSheet();
  void SetTempCompLabels();
  void ReadTempCompSheet(TLoggerChannel& d);
  // The line file of the page's button: the first line's two words become
  // the first two fields.
  void LineFileReadButtonClick();

  // ---- calculated multiplex byte table -------------------------------------------
  TCalcMuxGroup CalcMux;
  void SetCalcMuxGroup();
  void ReadCalcMuxGroup(TLoggerChannel& d);
  // Mirrors CalcMux into the eight byte frames' controls.
  void ShowCalcMuxBytes();

  // ---- telemetry page ----------------------------------------------------------
  // The ini-described fields of the page (channel name a section of the
  // telemetry description file).
  TIniFieldSheet TeleFields{TeleSheetIniKeys};
  // The picture of the four border fields.
  std::string TeleMask;
  void SetTeleSheet();
  void SetTelePictureMasks();
  void ReadTeleSheet(TLoggerChannel& d);
  // The user's edits of the alarm borders on the page: copied into the alarm
  // group's fields; with alarm borders on a reference channel the alarm
  // boxes follow that channel's digits.
  void TeleLowAlarmBorderEditChange();
  void TeleHighAlarmBorderEditChange();

  // ---- CAN multiplexer position and trigger threshold -----------------------------
  // The CAN sub-frame's byte captions by tag 1..8 (bytes 0..7): read one,
  // and set or clear ("") a "MUX"/"SID" mark. Without them every byte counts
  // as free.
  std::function<std::string(int tag)> CanByteCaption;
  std::function<void(int tag, const std::string& mark)> SetCanByteMark;
  // The sub-frame's identifier fields, for the copies in the multiplex group.
  std::function<TCanIdFields()> CanFrameIds;
  // In SID mode the multiplexer value is hexadecimal and a SID byte
  // precedes it.
  bool MuxSidMode() const;
  void SetMuxGroup();
  void ShowMuxPosition(int Pos, const std::string& Value);
  void ShowSidPosition(int Pos, const std::string& Value);
  // The visible value field (the last of 0..7); false when none is.
  bool FindVisibleMuxEdit(std::string& Field) const;
  bool FindVisibleSidEdit(std::string& Field) const;
  void ClearMuxLabels();
  // A click on the byte number label with this tag (0, -1 .. -7).
  void TntLabel1Click(int Tag);
  // The sub-frame's identifier changed: the group's copies follow.
  void CanFrameIdFeldLongChange();
  void ModeBox11Click();
  void ModeBox9Click();
  void ReadMuxGroup(TLoggerChannel& d);
  void SetTriggerThresholdBox();
  void ReadTriggerThreshold(TLoggerChannel& d);

  // ---- display alarm sub-frame ------------------------------------------------------
  TAlarmFrameModel AlarmFrame;
  void ShowAlarmFrame();
  void ReadAlarmFrame(TLoggerChannel& d);

  // ---- LED page ------------------------------------------------------------------------
  TLedDefinitionModel LEDFrame;
  void ShowLEDSheet();
  void ReadLEDSheet(TLoggerChannel& d);

  // ---- pieces the handlers share (public for the window and tests) -------------
  void NameEditChange(const std::string& sender);
  void NotifyChange();
  void ShowModeBits(std::int32_t Mode, std::int32_t Status, std::int32_t SubTyp);
  void FillRateBox();
  // The rate list's entry of a rate; the text alone when the list has none.
  void ShowRate(float Sampling);
  // A rate picked or a recording switched on that would give the logger's
  // recording channels oversamplings which do not divide each other (memory
  // that cannot be decompressed): the message naming the channels; true.
  bool RefuseOversamplingClash();
  void FillTableBox();
  void ShowTableControls();
  void TabellenNameOnClick();
  // "Use table" clicked: a fixpoint formula that is not the identity is
  // offered to be switched off or reset first.
  void ModeTableBoxClick();
  // The picture of the border, alarm and trigger fields from the display
  // format being edited.
  void SetValueMasks();
  void SetLinearizedLabel();
  void SetParameterGroup();
  // The stacking of the parameter group: each shown field of the group
  // (with the label beside it) on its row, design top 16 + 24 * Row, Rows
  // rows high; the group is 24 + 24 * ParamRowCount design pixels high.
  struct TParamRow {
    std::string Field;
    std::string Label;
    int Row = 0;
    int Rows = 1;
  };
  std::vector<TParamRow> ParamRows;
  int ParamRowCount = 0;
  void ArrangeParameterGroup();
  void SetAlarmBoxAlarm();
  void SetAlarmBoxAlert();
  void SetTimeLabels();
  // The P2 field: a physical (single-precision) field for the analog inputs
  // of loggers of kind 5..11 and for SubTyp bit 8, else a long integer.
  void SetP2EditMask();
  void ShowSpecialDigitalBorders();
  void ShowFormatPanels();
  void ShowFormatExample();
  void SetAdditionalGrid();
  void ShowAdditionalValues();
  std::string WriteAdditionalText() const;
  // Edits additional entry `index` (0-based) to Digits; false (and the
  // message) when the rebuilt text would not fit.
  bool SetAdditionalValue(int index, std::int64_t Digits);
  // The additional-values grid's edit of row `row` (1-based; row 0 is the
  // header) through the value prompt; then the current row moves on.
  void GridDblClick(int row);
  int AdditionalRow = 1;
  bool GridGoDown = true;

  // The setting the model works on (the logger's own).
  TSetting* Setting() const;
  // The channel that P3's low 16 bits name; nullptr when it does not exist.
  T_Channel* ReferencedChannel() const;

 private:
  TCtlState& Add(const std::string& name, const std::string& page, TCtlKind kind, const std::string& caption = {},
                 int tag = 0);
  void EndGroup() { group_ = outer_; }
  std::string group_, outer_;
  void AlarmCheckBoxClick();
  void ModeAlarmBoxClick();
  void LowAlarmCheckBoxClick();
  void FormulaModeButtonClick();
  void AttachButtonClick();
  void TableAttachButtonClick();
  void DispTableBoxChange();
  void MultiplicatorEditChange(const std::string& sender);
  void FillChannelBox(const std::string& box, int index);
  int SelectedChannelOf(const std::string& box) const;
  void ShowDataTypePage();
  void ShowAccCompensation();
  void SelectFormatFunction();
  std::int32_t EffectiveType() const;
  int SubKind() const;
  bool IsDisplayLogger() const;
  bool CompressionIn5To11() const;
  T_Channel* AlarmConversionChannel() const;
  // The alarm border field left shows the value of the whole digits the
  // channel stores of it (an emptied field holds the value 0).
  void ShowHeldAlarmBorder(const std::string& name);
  T_Channel* AdditionalConversionChannel() const;

  // The table slot each item of the table list stands for.
 public:
  const std::vector<int>& TableSlots() const { return tableSlots_; }

 private:
  std::vector<int> tableSlots_;
  // P2 and P3 as loaded: kept when the channel they refer to cannot be
  // resolved or no channel is chosen.
  std::int32_t keptP2_ = 0, keptP3_ = 0;
  // The border texts the telemetry page showed and the calibration they
  // were shown with: a border left as shown keeps its raw word.
  std::array<std::string, 4> teleShown_;
  std::array<std::int32_t, 4> teleWords_{};
  TCalibration teleCalibration_{};
  // The page's alarm borders were last copied from the alarm group, which
  // stores them itself (raw in the alert layout).
  bool teleAlarmMirrored_[2] = {false, false};
  // The trigger group was filled from an existing reference channel.
  bool triggerFilled_ = false;
  // The texts the new form's multiplicator and offset fields were given (7
  // significant digits): a field left as shown stores the calibration's own
  // number, not the number of its text.
  std::string offeredMulti_, offeredOffset_;
  void ShowNewFormula(double multi, double offset);
  void TakeNewFormula(TLoggerChannel& d);
  void CopyMuxIds();
  std::map<std::string, TCtlState> ctl_;
  std::vector<std::string> order_;
  bool pageUpDownTaken_ = false;
};

// The filters of the table file choice.
extern const char* const TableFileFilters;
// Copies a chosen table file into the table folder under its own name,
// unless a file of that name (in any case) is there already, which then
// stays as it is; returns the path of the folder's file of that name, empty
// when there is none.
std::string TakeTableFileIntoTableFolder(const std::string& Chosen);

// The text a single-precision field shows for a value: the shortest decimal
// that reads back to the same Single, so that a field left as shown stores
// what it was loaded with.
std::string SingleFieldText(double v);
// A cross compensation field's text once left: ten characters, the last
// eight digits typed widened by the sign of the first of them ("00" below 8,
// else "FF"), seven or fewer padded with 0.
std::string CrossCompensationText(const std::string& text);

// Change detection of the channel editor: A the edited record, B the kept
// one; true when they differ in a field the user can change.
bool ChannelRecordsDiffer(const TLoggerChannel& A, const TLoggerChannel& B);
bool NearlyEqual(float A, float B);

// Which field of the channel the caller of the channel-setting window
// wants edited.
enum TChannelEditType {
  cetNormal, cetName, cetSampling, cetDimension, cetParams1, cetParams2, cetParams3, cetMulti, cetOffset,
  cetLoAlarm, cetHiAlarm, cetSInfo, cetSType, cetSSNum
};

// Where the window puts the focus when it opens: a control by name (also
// "AlarmTextEdit", the display alarm sub-frame's text field) or a field by
// tag (101: the CAN identifier); neither: the OK button. The page is the one
// to show first.
struct TFocusTarget {
  std::string Page;
  std::string Control;
  int Tag = 0;
};
// For cetLoAlarm the alarm boxes are ticked and both borders enabled.
TFocusTarget ChannelEditFocus(TChannelSettModel& Model, TChannelEditType EditType, int FieldToSet);

// The record kept when a channel is loaded into the window or the docked
// frame: the reference of the change detection and what Cancel restores.
extern TLoggerChannel KeptChannelRecord;

// The steps of EditChannel around the modal window.
struct TChannelEditSequence {
  // Next and previous channel asked for by the keys of the window.
  static bool NextRequested, PrevRequested;
  // Clears both requests; false without a channel; else the integer form is
  // recomputed and the record kept.
  static bool Begin(T_Channel* Channel);
  // After the window: with OK the frame's fields are stored (getData) and
  // the result tells whether the record differs from the kept one; without
  // OK the kept record is put back and the result is false.
  static bool End(bool Ok, T_Channel& Channel, const std::function<void(T_Channel&)>& getData);
  // Puts the kept record back (the channel's live value cell stays).
  static void KeepRecord(T_Channel& Channel);
  // Posts 1046 with 7 (next) or 8 (previous) and the focused field's number.
  static void Report(int FieldID);
};
