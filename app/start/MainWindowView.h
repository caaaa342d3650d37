#pragma once
// What the main window's logic asks of its widgets and editors: the page of
// the notebook, the editors on it, the status bar and buttons, and the
// operations of later commands. The widget implements it with its frames;
// tests record the calls. Every call has a do-nothing default.
#include <cstdint>
#include <string>

class TBasicLogger;
class T_Channel;
struct TLoggerTable;
struct TTreeNode;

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
  // The editors write their fields back (event 1000 and the selection).
  virtual void StoreEditors() {}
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

  // Operations of later commands.
  virtual void ApplyButtonClick() {}
  virtual void ExecuteEmptyButtonClick(bool /*AskUser*/, bool /*ClearSelected*/, bool /*IsDownloadClear*/,
                                       bool /*ClearAnyDevice*/) {}
  virtual void StartUpdateCheck() {}
  virtual void ShowAutoSendWindow() {}
  virtual void ShowDockedClock() {}
  virtual void HideDockedClock() {}
  // Focuses the formula field of the channel editor at the error position.
  virtual void ShowFormulaError(int /*ErrorPos*/) {}
  // Ends the program with the close steps that apply (exit code set before).
  virtual void Terminate() {}
};
