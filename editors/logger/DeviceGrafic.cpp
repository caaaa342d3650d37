/*
 * Identifies a logger's device, shows its picture with the selected tree node's area highlighted,
 * and reports clicked areas to the main window. ShowDeviceGrafic turns the logger into a section
 * number and the node into a key, and the entry found there gives the picture and the shapes.
 * Clicks go the other way, from label position to picture pixel to key. The identification file is
 * shared by the free functions under a lock, whereas the picture definitions belong to the form.
 * The form must have been constructed before ShowDeviceGrafic can show anything.
 */
#include "editors/logger/DeviceGrafic.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>

#include <cctype>
#include <mutex>

#include "frame/widgets/WidgetServices.h"
#include "comm/BasicLogger.h"
#include "comm/CommEvents.h"
#include "comm/MainWindowTexts.h"
#include "editors/logger/DeviceConditions.h"
#include "editors/logger/JpegPicture.h"
#include "frame/Translator.h"
#include "platform/PathNames.h"
#include "platform/UiService.h"
#include "settings/Channel.h"
#include "settings/Channels.h"
#include "settings/FileHelpers.h"
#include "settings/LogClient.h"
#include "settings/MyMemIniFile.h"
#include "settings/SettingsServices.h"
#include "settings/TableFiles.h"

// Set by the constructor and cleared by the destructor; ShowDeviceGrafic and HideDeviceGrafic do
// nothing while it is null.
TfDeviceGrafic* fDeviceGrafic = nullptr;

namespace {

constexpr std::uint32_t kMsgPictureElement = 1054;

// Guards the three variables below. DeviceDefIni does not take it, so its callers must hold it for
// as long as they use the returned pointer, which SetDeviceDefIniFile can invalidate.
std::mutex g_defLock;
std::string g_defFile;
bool g_defFileSet = false;
std::unique_ptr<TMyMemIniFile> g_deviceDef;

// The identification file, read at first use.
TMyMemIniFile* DeviceDefIni() {
  if (!g_deviceDef) {
    const std::string file = g_defFileSet ? g_defFile : GetDataFolder() + "System/DeviceDef.ini";
    const auto found = platform::FindPathNoCase(file);
    g_deviceDef = std::make_unique<TMyMemIniFile>(found ? *found : file, true);
  }
  return g_deviceDef.get();
}

// An empty folder stays empty, since adding a slash would turn a relative path into one from the
// root.
std::string WithSlash(std::string folder) {
  if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
  return folder;
}

// A picture file of Devices.ini in the system folder's "Devices"; empty
// when the name cannot be one file name there.
std::string PictureFile(const std::string& Name) {
  const auto component = platform::MakePathComponent(Name);
  if (!component || !Translator) return {};
  const std::string path = WithSlash(Translator->SystemPath()) + "Devices/" + platform::PathFromText(*component);
  // A missing file still yields its path, so a non-empty result does not prove that the file
  // exists.
  const auto found = platform::FindPathNoCase(path);
  return found ? *found : path;
}

// Position of the channel among those of its own type, counted from 1: with types 3, 4, 3, index 2
// gives 2. Returns 0 when there is no such channel.
int ChannelOrdinalByType(const TBasicLogger& Logger, int Index) {
  const T_Channels* ch = Logger.Channels();
  const T_Channel* own = ch ? ch->GetObject(Index) : nullptr;
  if (!own) return 0;
  int n = 0;
  for (int i = 0; i <= Index; ++i)
    if (ch->GetObject(i)->Data.Status.Typ == own->Data.Status.Typ) ++n;
  return n;
}

// Counts the interfaces of type 1 or 6 up to and including Index, so types 1, 3, 6 with index 2
// give 2. An index out of range gives 0.
int CanInterfaceOrdinal(const TBasicLogger& Logger, int Index) {
  const TIntArray& list = Logger.Setting.InterfaceSetting;
  if (Index < 0 || Index >= static_cast<int>(list.size())) return 0;
  int n = 0;
  for (int i = 0; i <= Index; ++i) {
    const int t = list[static_cast<std::size_t>(i)].Data.Typ;
    if (t == 1 || t == 6) ++n;
  }
  return n;
}

}  // namespace

// An empty name goes back to the default file. Dropping the loaded file makes the next lookup read
// again, but a logger that already has a DeviceID keeps it.
void SetDeviceDefIniFile(const std::string& FileName) {
  std::lock_guard lock(g_defLock);
  g_defFile = FileName;
  g_defFileSet = !FileName.empty();
  g_deviceDef.reset();
}

int DeviceIdFromIni(TBasicLogger& Logger) {
  // -1 marks a logger not identified yet; any other value is reused without searching.
  if (Logger.DeviceID != -1) return Logger.DeviceID;
  std::lock_guard lock(g_defLock);
  TMyMemIniFile* ini = DeviceDefIni();
  std::vector<std::string> sections;
  ini->ReadSections(sections);
  const T_Channels* ch = Logger.Channels();
  const int channels = ch ? ch->Count() : 0;
  for (const std::string& section : sections) {
    std::vector<std::string> lines;
    ini->ReadSectionValues(section, lines);
    // The first section that fits wins, so a section without conditions matches any logger that
    // reaches it.
    if (!DeviceConditionsMatch(Logger.Setting.LoggerSetting, channels, lines)) continue;
    int id = 0;
    try {
      id = std::stoi(section);
    } catch (const std::exception&) {
      continue;  // a section that is no number names no device
    }
    Logger.DeviceID = id;
    ProtWrite("Device picture for " + Logger.LoggerName() + " has ID " + section);
    return id;
  }
  // The failure is not stored in the logger, so the next call searches again, for instance after
  // its setting has changed.
  return 0;
}

// True only when the device is known, names a table and that table is found. TableFileName is
// overwritten once the device is known, even if the result is then false.
bool LoadErrorTableName(TBasicLogger& Logger, std::string& TableFileName) {
  const int id = DeviceIdFromIni(Logger);
  if (id == 0) return false;
  {
    // Locked only after DeviceIdFromIni has returned, because that function takes the same
    // non-recursive mutex and would deadlock.
    std::lock_guard lock(g_defLock);
    TableFileName = DeviceDefIni()->ReadString(std::to_string(id), "ErrorTable", "");
  }
  if (TableFileName.empty()) return false;
  // The search works on a copy, so the caller gets the name as the definition file has it.
  std::string file = TableFileName;
  return FindTableFile(file);
}

// Builds the key under which the device's section describes the node, such as "Analog_2" for the
// second channel of its type. "None" stands for nodes without an element of their own.
std::string TreeNodeElementName(const TBasicLogger& Logger, const TDeviceGraficNode& Node) {
  // Tested before HasChildren, so a page with children still gets its key. The number is the
  // caption's last character: "Page 3" gives "Page_3".
  if (Node.Kind == 24) return "Page_" + (Node.Caption.empty() ? std::string() : Node.Caption.substr(Node.Caption.size() - 1));
  if (Node.HasChildren) return "None";
  const auto channel = [&] { return std::to_string(ChannelOrdinalByType(Logger, Node.ChannelIndex)); };
  switch (Node.Kind) {
    case 3: return "Analog_" + channel();
    case 4: return "Digital_" + channel();
    case 7:
    case 25:
    case 27:
    case 28:
    case 29:
    case 30:
    case 31: return "Out_" + channel();
    case 9: return "CAN_" + channel();
    case 22: return "CanInt_" + std::to_string(CanInterfaceOrdinal(Logger, Node.InterfaceIndex));
    default: return "None";
  }
}

TfDeviceGrafic::TfDeviceGrafic(QWidget* parent) : TfUniForm("TfDeviceGrafic", "fDeviceGrafic", parent) {
  fDeviceGrafic = this;
  setWindowFlag(Qt::WindowStaysOnTopHint, true);
  Image = new QLabel(this);
  Image->setScaledContents(true);
  // Without tracking, move events arrive only while a button is held, and the cursor would not
  // change over an area.
  Image->setMouseTracking(true);
  Image->installEventFilter(this);
  setCentralWidget(Image);
  // HitTest and ShowDeviceGrafic use DevicesIni without a null check, so it has to be loaded here.
  ReloadDefinitions();
}

TfDeviceGrafic::~TfDeviceGrafic() {
  if (fDeviceGrafic == this) fDeviceGrafic = nullptr;
}

// Replaces the definitions only. The picture on display stays, while the next hit test already
// uses the new areas.
void TfDeviceGrafic::ReloadDefinitions() {
  const std::string file = Translator ? WithSlash(Translator->SystemPath()) + "Devices.ini" : std::string("Devices.ini");
  const auto found = platform::FindPathNoCase(file);
  DevicesIni = std::make_unique<TMyMemIniFile>(found ? *found : file, true);
}

// The mark is drawn into Picture itself; ShowDeviceGrafic assigns a freshly loaded picture before
// each call.
void TfDeviceGrafic::SetHighLight(const std::string& Area) {
  DrawHighLight(Picture, Area);
  Image->setPixmap(QPixmap::fromImage(Picture));
}

std::string TfDeviceGrafic::HitTest(int X, int Y) const {
  std::vector<std::string> lines;
  DevicesIni->ReadSectionValues(DeviceID, lines);
  return HitTestAreas(lines, PictureEntry, X, Y);
}

// One leading underscore is dropped, so "_Out_2" reports "Out_2". TreeNodeElementName never builds
// a key with an underscore in front, so such a line adds a clickable area without being a node's
// highlight.
void TfDeviceGrafic::SelectClickedElement(const std::string& Key) {
  std::string element = Key;
  if (!element.empty() && element.front() == '_') element.erase(0, 1);
  // The message carries no element, so the text must be in place before it is posted.
  SetMainWindowText(TMainWindowText::PictureElement, element);
  SettingsServices().PostMainWindowMessage(kMsgPictureElement, 0, 0);
}

// The label stretches the picture, so positions are scaled back: with an 800 pixel wide picture in
// a 400 pixel wide label, x = 100 becomes 200. The lower bound of 1 prevents division by zero.
QPoint TfDeviceGrafic::ToPicture(const QPoint& Pos) const {
  const int w = std::max(1, Image->width()), h = std::max(1, Image->height());
  return QPoint(static_cast<int>(std::lround(static_cast<double>(Pos.x()) * Picture.width() / w)),
                static_cast<int>(std::lround(static_cast<double>(Pos.y()) * Picture.height() / h)));
}

bool TfDeviceGrafic::eventFilter(QObject* watched, QEvent* e) {
  if (watched == Image && !Picture.isNull()) {
    if (e->type() == QEvent::MouseButtonPress) {
      const QPoint p = ToPicture(static_cast<QMouseEvent*>(e)->position().toPoint());
      const std::string key = HitTest(p.x(), p.y());
      if (!key.empty()) SelectClickedElement(key);
      // A press on the picture is consumed even when it hits no area; moves go on to the base
      // class.
      return true;
    }
    if (e->type() == QEvent::MouseMove) {
      const QPoint p = ToPicture(static_cast<QMouseEvent*>(e)->position().toPoint());
      Image->setCursor(HitTest(p.x(), p.y()).empty() ? Qt::ArrowCursor : Qt::PointingHandCursor);
    }
  }
  return TfUniForm::eventFilter(watched, e);
}

void TfDeviceGrafic::resizeEvent(QResizeEvent* e) {
  TfUniForm::resizeEvent(e);
  // The window keeps the picture's aspect ratio.
  if (Picture.isNull()) return;
  const double ratio = Picture.height() < 1 ? 1.0 : static_cast<double>(Picture.width()) / Picture.height();
  const int height = static_cast<int>(std::lround(width() / ratio));
  // resize brings another resizeEvent, and the comparison ends the cycle: an 800x600 picture at
  // width 400 asks for height 300, and the second pass finds it already set.
  if (height != this->height()) resize(width(), height);
}

void TfDeviceGrafic::keyPressEvent(QKeyEvent* e) {
  TfUniForm::keyPressEvent(e);
  if (e->key() == Qt::Key_L && (e->modifiers() & Qt::ControlModifier) && (e->modifiers() & Qt::AltModifier)) {
    ReloadDefinitions();
    platform::Ui().ShowMessage("Definition reloaded!");
  }
}

void TfDeviceGrafic::closeEvent(QCloseEvent* e) {
  TfUniForm::closeEvent(e);
  // The base class may refuse the close; the window then stays in use and its state must not be
  // cleared.
  if (!e->isAccepted()) return;
  // ShowDeviceGrafic clears FileFound before closing for a missing picture, so that close sends no
  // message.
  if (FileFound) SettingsServices().PostMainWindowMessage(kMsgCommEvent, 8012, 0);
  Showing = false;
  Logger = nullptr;
}

// False means nothing is shown: no form, no logger, or a picture that is missing or cannot be
// loaded. In the last two cases the window is closed as well.
bool ShowDeviceGrafic(TBasicLogger* Logger, const TDeviceGraficNode& Node) {
  TfDeviceGrafic* w = fDeviceGrafic;
  if (!w || !Logger) return false;
  const int id = DeviceIdFromIni(*Logger);
  w->DeviceID = std::to_string(id);
  const std::string caption = w->DevicesIni->ReadString(w->DeviceID, "Name", "");
  std::string pictureKey = "Grafic_0";
  // The default picture, used when the node has no entry or its entry names no other picture of
  // this device.
  std::string file = PictureFile(w->DevicesIni->ReadString(w->DeviceID, "Grafic_0", ""));
  const std::string element = TreeNodeElementName(*Logger, Node);
  std::string area;
  if (w->DevicesIni->ValueExists(w->DeviceID, element)) {
    area = w->DevicesIni->ReadString(w->DeviceID, element, "");
    if (!area.empty()) {
      const auto comma = area.find(',');
      // An area "Grafic_1,RECTANGLE,10,10,50,40" selects the picture under "Grafic_1". Without a
      // comma, the whole text is the key.
      pictureKey = area.substr(0, comma);
      while (!pictureKey.empty() && pictureKey.back() == ' ') pictureKey.pop_back();
      if (w->DevicesIni->ValueExists(w->DeviceID, pictureKey))
        file = PictureFile(w->DevicesIni->ReadString(w->DeviceID, pictureKey, ""));
    }
  }
  // HitTest accepts only lines with this picture key, so it has to change together with the node.
  w->PictureEntry = pictureKey;
  if (file.empty() || !platform::FindPathNoCase(file)) {
    w->FileFound = false;
    w->close();
    return false;
  }
  w->FileFound = true;
  w->setWindowTitle(WidgetText(caption));
  std::string error;
  QImage picture = LoadJpegPicture(file, error);
  if (picture.isNull()) {
    const std::string text = "Error loading file " + platform::PathToText(file) + "  : " + error;
    ProtError(text);
    platform::Ui().ShowMessage(text, platform::MessageKind::Error);
    // FileFound stays set: the close tells the main window, which releases
    // its button, so the next selection does not show the error again.
    w->close();
    return false;
  }
  w->Picture = picture.convertToFormat(QImage::Format_RGB32);
  w->Logger = Logger;
  // Needed even for an empty area, because this call also puts the new picture into the label.
  w->SetHighLight(area);
  if (!w->isVisible()) w->show();
  w->resize(w->width(), w->height());
  w->Showing = true;
  return true;
}

// hide raises no close event, so the state that closeEvent would reset is reset here, and the main
// window gets no message.
void HideDeviceGrafic() {
  if (!fDeviceGrafic) return;
  fDeviceGrafic->hide();
  fDeviceGrafic->Showing = false;
  fDeviceGrafic->Logger = nullptr;
}
