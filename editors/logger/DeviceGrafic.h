#pragma once
// The device picture window: the photograph of the logger or module
// selected in the tree with the selected element marked in red; a click on
// an area selects its element in the tree (1054, the element in the main
// window's text). Which picture fits a logger is decided by the device
// identification file "System/DeviceDef.ini" of the data folder; pictures
// and their areas are described in "Devices.ini" of the system folder.
#include "frame/widgets/UniForm.h"

#include <QImage>

#include <memory>
#include <string>
#include <vector>

class TBasicLogger;
class TMyMemIniFile;
class QLabel;

// What the picture needs of a tree node: its kind, whether it has
// children, its caption, and the channel or interface it stands for (-1:
// none).
struct TDeviceGraficNode {
  int Kind = 0;
  bool HasChildren = false;
  std::string Caption;
  int ChannelIndex = -1;
  int InterfaceIndex = -1;
};

// The device id of the logger: the first section of the identification
// file whose lines all hold; cached in the logger. 0 (not cached) when
// none fits.
int DeviceIdFromIni(TBasicLogger& Logger);
// The identification file in use (tests name their own; the program's is
// read once from the data folder at first use, and an empty name goes back
// to it, read anew). Clears nothing cached in loggers.
void SetDeviceDefIniFile(const std::string& FileName);
// The error table a device names ("ErrorTable" of its section); false when
// the device is unknown or the table file is not found.
bool LoadErrorTableName(TBasicLogger& Logger, std::string& TableFileName);

// The element name of a tree item ("Analog_2", "Out_1", "Page_3", ...);
// "None" for items that name no element.
std::string TreeNodeElementName(const TBasicLogger& Logger, const TDeviceGraficNode& Node);

class TfDeviceGrafic : public TfUniForm {
 public:
  explicit TfDeviceGrafic(QWidget* parent = nullptr);
  ~TfDeviceGrafic() override;

  // The logger shown (none while hidden).
  TBasicLogger* Logger = nullptr;
  bool Showing = false;
  bool FileFound = false;
  std::string PictureEntry;  // picture key of the picture shown
  std::string DeviceID;      // decimal text of the device id
  QImage Picture;            // the picture with its marks
  QLabel* Image;

  // Draws the shapes of an element value into the picture.
  void SetHighLight(const std::string& Area);
  // The element key under a point in picture pixels; empty for none.
  std::string HitTest(int X, int Y) const;
  // A click on an area: its element (one leading "_" dropped) is left for
  // the main window, which gets 1054.
  void SelectClickedElement(const std::string& Key);
  // A point of the shown image in picture pixels.
  QPoint ToPicture(const QPoint& Pos) const;
  void ReloadDefinitions();

  std::unique_ptr<TMyMemIniFile> DevicesIni;

 protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;
};

extern TfDeviceGrafic* fDeviceGrafic;

// Shows the picture of the logger's device for a tree node; false when
// there is none (the window closes).
bool ShowDeviceGrafic(TBasicLogger* Logger, const TDeviceGraficNode& Node);
void HideDeviceGrafic();
