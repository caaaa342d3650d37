#pragma once
// The interface editor window. The program creates it once at start, after
// the channel-setting window, and it lives until the program ends (the main
// window docks it into its notebook). It works on the logger's own interface
// records: it keeps the device object's id and the interface's index and
// resolves both again, under the running collection's lock, for every load
// and write-back; a logger or index that has gone, or an interface of
// another kind, closes the editor without writing.
#include <cstdint>
#include <functional>
#include <map>

#include "frame/widgets/UniForm.h"
#include "comm/ObjectIds.h"
#include "editors/interface/BtCamera.h"
#include "editors/interface/CanBusLoad.h"
#include "editors/interface/CanRoutes.h"
#include "editors/interface/GetHex.h"
#include "editors/interface/InterfaceEditModel.h"

class QTabWidget;
class QTableWidget;
class QLabel;
class QFormLayout;
class QVBoxLayout;
class QWidget;
class TBasicLogger;
class TSendIdPage;
struct TSetting;
struct TInterface;

class TfInterfaceEdit : public TfUniForm {
 public:
  explicit TfInterfaceEdit(QWidget* parent = nullptr);
  ~TfInterfaceEdit() override;

  // The logger's setting and the interface shown (nullptr / -1 while closed).
  TSetting* Setting = nullptr;
  int Interface = -1;
  bool Displayed = false;
  // Written back since it was last shown.
  bool Stored = false;
  // Set when the user edits; cleared when stored.
  bool HeldChange = false;
  int StoreCalls = 0;

  TInterfaceEditModel Model;
  QTabWidget* Pages() const { return pages_; }
  // The page the user chose last ("General" at first): shown again when
  // the editor shows an interface where that page is visible.
  int LastSheet() const { return lastSheet_; }
  // The widget of a control of the General page (nullptr when not shown).
  QWidget* Field(const std::string& Name) const;

  // Loads the interface again; false (editor closed) when it is gone.
  bool Reload();
  // Writes the edits back; false (editor closed, nothing written) when the
  // interface is gone or of another kind.
  bool WriteBack();
  void Close();

  // Runs Action with the logger and the interface under the collection's
  // lock; false when either is gone.
  template <class F>
  bool WithInterface(F&& Action);

  void Open(TBasicLogger& Logger, int Index);

  // The hint shown when the baud list, radio channel or modulation mode is
  // entered (none for a logger read from a file).
  void EnteredField(const std::string& Name);

  // The "CAN Load" page's buttons.
  void ResetStatistics();
  void Refresh();
  // Reads the selected logger again, as F5 in the main window does; the
  // program sets it where it builds its windows.
  std::function<void()> RefreshLogger;
  // The rows shown on the "CAN Load" page.
  const std::vector<TCanLoadRow>& LoadRows() const { return loadRows_; }

  // The send identifier page and the DAQ grid.
  TSendIdPage* IdPage() const { return idPage_; }
  QTableWidget* DaqGrid() const { return daqGrid_; }
  void FillDaqGrid();
  // Double click on a DAQ row (0-based) and column.
  void DaqDoubleClick(int Row, int Column);
  // The routing page: one frame per routing word ("CanRouteFrame0", ...).
  const std::vector<TRouteFrameState>& Routes() const { return routes_; }
  std::vector<QWidget*> RouteFrames() const { return routeFrames_; }

  // The Bluetooth group: its grid and buttons.
  QTableWidget* BtGrid() const { return btGrid_; }
  void FillBluetooth();
  void BtScan();
  // Connect / start (On) or disconnect / stop the device in the selected row.
  void BtRequest(bool On);
  // "Select channels" of the camera; AskChannels is the channel dialog.
  void SelectGoProChannels();
  std::function<bool(std::vector<TGoProChannelItem>&)> AskChannels;

  // The identifier prompt of both pages; tests answer it themselves.
  std::function<bool(THexRequest&)> HexPrompt;
  QTableWidget* LoadGrid() const { return loadGrid_; }

 private:
  bool eventFilter(QObject* Watched, QEvent* Event) override;
  TBasicLogger* Resolve(TInterface*& Iface);
  void BuildGeneralPage();
  void UserEditedBox(const std::string& Name, bool Checked);
  void LongIdsSwitchedOff();
  void SyncFields();
  void LayoutDaqGrid();
  void resizeEvent(QResizeEvent* Event) override;
  void BuildRouteFrames();
  void RouteEdited();
  void BuildBluetoothGroup(QVBoxLayout* Layout);
  void RefillPages();

  // The page the user chose last, and whether the editor itself is
  // changing the page (which the user did not choose).
  int lastSheet_ = epGeneral;
  int placingPages_ = 0;
  void ShowLastSheet();
  TObjectId loggerId_;
  TBasicLogger* loggerWithoutComm_ = nullptr;  // while communication is stopped
  QTabWidget* pages_ = nullptr;
  QWidget* general_ = nullptr;
  QFormLayout* form_ = nullptr;
  std::map<std::string, QWidget*> fields_;
  std::vector<TCanLoadRow> loadRows_;
  QTableWidget* loadGrid_ = nullptr;
  TSendIdPage* idPage_ = nullptr;
  QTableWidget* daqGrid_ = nullptr;
  QWidget* btGroup_ = nullptr;
  QVBoxLayout* routeLayout_ = nullptr;
  std::vector<TRouteFrameState> routes_;
  std::vector<QWidget*> routeFrames_;
  QTableWidget* btGrid_ = nullptr;
  std::map<std::string, QWidget*> btButtons_;
  bool fillingBt_ = false;
  QLabel* busLoad_ = nullptr;
  QLabel* maxLoad_ = nullptr;
  void FillLoadPage(const TCanLoad& Load);
};

extern TfInterfaceEdit* fInterfaceEdit;

// Shows one interface of a logger in the editor docked into Parent.
void ShowInterfaceEdit(QWidget* Parent, TBasicLogger& Logger, int Interface);
// The same for the logger that owns Setting.
void ShowInterfaceEdit(QWidget* Parent, TSetting& Setting, int Interface);
// Stores the editor's data unless stored already, and closes it.
void HideInterfaceEdit();
// Stores the editor's data into its interface and keeps it open.
void StoreInterfaceEdit();
