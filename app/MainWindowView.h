#pragma once
// What the main window's logic asks of its widgets and editors: the page of
// the notebook, the editors on it, the status bar and buttons, and the
// operations of later commands. The widget implements it with its frames;
// tests record the calls. Every call has a do-nothing default.
#include <cstdint>
#include <string>

#include "comm/ObjectIds.h"

class TBasicLogger;
class T_Channel;
class TLoggerSystem;
struct TLoggerTable;
struct TTreeNode;

// The menu and toolbar states that follow the settings and the mode; the
// window re-applies them in one place (UpdateMenus).
struct TMenuStates {
  bool Polling = false;            // polling button and "&Poll communication port(s)" checked
  bool AutoUpdate = false;         // "&Autoupdate" checked
  bool AutoDownload = false;       // automatic-download button down
  bool ApplyVisible = true;        // the Apply button (hidden in automatic download mode)
  bool FilterDown = false;         // filter button (the channel filter is on)
  bool FullLogIn = true;           // login button up (full login)
  bool EmptySystemVisible = false; // "Reset memory of all loggers of selected system" and its separator
  bool GroupView = false;          // group button down (channels by channel group)
  bool TreeEditable = false;       // acting as kit system
  bool Asap2Visible = false;       // "ASAP2 (A2L)" of the import menu
  bool operator==(const TMenuStates&) const = default;
};

// Where the channel grid stands: its sort column (negative: descending,
// 0: unsorted), the current row and the top row.
struct TGridPosition {
  int Sort = 0, Row = -1, TopRow = -1;
};

// What the channel grid is to show.
struct TGridRequest {
  enum class Kind { None, AllChannels, Masked, CanPort, Group, DisplayPage } What = Kind::None;
  int Mask = 0, SubType = 0, ExcludeSubType = 0;  // Masked
  int Number = 0;                                 // CAN port, group, page
};

class TMainWindowView {
 public:
  virtual ~TMainWindowView() = default;

  // The notebook's page ("LoggerSeite", "KanalGruppenSeite",
  // "EinzelKanalSeite", "LeerSeite", "TabellenSeite", "KitSeite").
  virtual void ShowPage(const std::string& /*Page*/) {}
  virtual void ShowLogger(TBasicLogger* /*Logger*/) {}
  virtual void ShowChannel(TBasicLogger* /*Logger*/, T_Channel* /*Channel*/) {}
  virtual void ShowGrid(TBasicLogger* /*Logger*/, const TGridRequest& /*Request*/) {}
  virtual void ShowInterface(TBasicLogger* /*Logger*/, int /*Index*/) {}
  virtual void ShowTable(TBasicLogger* /*Logger*/, TLoggerTable* /*Table*/) {}
  // The editors write their pending fields back before the selection
  // changes or Apply sends: the interface editor stays shown with
  // KeepInterfaceEditor, else it closes.
  virtual void StoreEditors(bool /*KeepInterfaceEditor*/) {}
  // Event 1000: the editor on show stores the change the user just made and
  // stays shown, ready for the next one.
  virtual void StoreEdit() {}
  // A command changed the setting behind the page on show: the page shows
  // the setting again, so that storing it later cannot undo the command.
  virtual void ReloadShownEditors() {}
  // The grid's sort column and rows, kept across Apply's new selection.
  virtual TGridPosition GridPosition() { return {}; }
  virtual void RestoreGridPosition(const TGridPosition& /*Position*/) {}
  // The channel grid shows its channels' current data again.
  virtual void RefreshGrid() {}
  // Channel editor asks for the next / previous channel of the grid.
  virtual void NextChannel(int /*FieldToSet*/) {}
  virtual void PrevChannel(int /*FieldToSet*/) {}
  // Message 1047: the live values of the visible page.
  virtual void RefreshLiveValues() {}
  // The grid forgets its logger (before loggers are freed).
  virtual void ReleaseEditors() {}

  // The tree model changed (the view mirrors it); the selection moved.
  virtual void TreeChanged() {}
  virtual void SelectNode(TTreeNode* /*Node*/) {}

  virtual void EnableApply(bool /*Enabled*/) {}
  virtual void SetPollingShown(bool /*Running*/) {}
  virtual void SetStatusPanel(int /*Panel*/, const std::string& /*Text*/) {}
  virtual void SetApplyPanelCaption(const std::string& /*Text*/) {}
  virtual void RestoreApplication() {}
  // The clock button (the logger reports a clock) and the tire-table
  // button with its separator (a tire module) for the selected logger.
  virtual void ShowLoggerButtons(bool /*Clock*/, bool /*TireTable*/) {}

  // Operations of later commands.
  virtual void ApplyButtonClick() {}
  virtual void ExecuteEmptyButtonClick(bool /*AskUser*/, bool /*ClearSelected*/, bool /*IsDownloadClear*/,
                                       bool /*ClearAnyDevice*/) {}
  // Every system leaves the tree and the collection (the tree editing's
  // remove-all, with its question for changed loggers).
  virtual void RemoveAllSystems() {}
  virtual void StartUpdateCheck() {}
  virtual void ShowAutoSendWindow() {}
  virtual void ShowDockedClock() {}
  virtual void HideDockedClock() {}
  // Focuses the formula field of the channel editor at the error position.
  virtual void ShowFormulaError(int /*ErrorPos*/) {}
  // Event 1002: the kit frame's values, the logger frame's memory bar, the
  // interface editor's interface (when it is open) are shown again.
  virtual void RefreshKitValues() {}
  // Apply acting as kit system: the kit frame hands its values over to the
  // settings; after every Apply the kit frame reloads what it shows.
  virtual void KitFrameGetData() {}
  virtual void SetKitReload() {}
  virtual void RedrawMemoryBar() {}
  virtual void ReloadInterfaceEditor() {}
  // Events 8003 / 8004: the tree view is not repainted in between.
  virtual void BeginTreeUpdate() {}
  virtual void EndTreeUpdate() {}
  // Event 8012: the device picture closed, its toolbar button goes up.
  virtual void DevicePictureClosed() {}
  // Event 8100: the logger setting frame's Download button.
  virtual void ClickLoggerDownload() {}
  // Event 10000: the kit frame copies the calibration of the channel the
  // event names where needed.
  virtual void KitCopyCalibratedFormulas(const TObjectId& /*Channel*/) {}
  // Acting as kit system: the kit frame shows a system with the page of a
  // device address (SystemWasUpdated forces its pages to be rebuilt).
  virtual void KitShowSystem(TLoggerSystem* /*System*/, int /*Address*/, bool /*SystemWasUpdated*/) {}
  virtual void KitRefresh() {}
  // The kit frame's transmit list, only outside a search pass, a download
  // and the automatic download mode; false when not sent.
  virtual bool KitSendTransmitList(TBasicLogger& /*Logger*/) { return false; }
  virtual void KitSetPageByAdress(int /*Address*/) {}
  // Bus address of the kit frame's display; -1 when none.
  virtual int KitDisplayAddress() { return -1; }
  // The memory-dump switch: the download buttons' caption.
  virtual void SetDownloadCaptions(const std::string& /*Caption*/, bool /*DumpMode*/) {}
  // Event 12000: the table frame's Load (1), Save (2) or Unload (3) button.
  virtual void ClickTableFrameButton(int /*Button*/) {}
  // Processes pending events for about Ms milliseconds (a pause the user
  // sees, the window stays responsive).
  virtual void PauseProcessingEvents(int /*Ms*/) {}
  virtual void ApplyMenuStates(const TMenuStates& /*States*/) {}
  // The layout as the window has it written, and the stored one applied
  // again (around the program settings dialog).
  virtual void SaveLayout() {}
  virtual void LoadLayout() {}
  // Ends the program with the close steps that apply (exit code set before).
  virtual void Terminate() {}
  // The window's texts in the language just chosen.
  virtual void RetranslateWindow() {}
};
