/*
 * Fills function slots of the lower layers with functions that need the running collection, Qt or
 * the windows, and empties them again. The slots are program-wide, so the id functions fetch the
 * current collection on each call and hold none. A slot filled in the install function belongs in
 * the remove function as well, else it would outlive the window.
 */
#include "app/MainWindowSeams.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>

#include "comm/BasicLogger.h"
#include "comm/DownloadService.h"
#include "comm/LoggerSystemCollection.h"
#include "comm/ObjectIds.h"
#include "comm/SuspendStack.h"
#include "editors/channel/ChannelEvents.h"
#include "editors/interface/Sio2CanDialogs.h"
#include "editors/logger/EditCommParams.h"
#include "editors/logger/LoggerSettingFrame.h"
#include "editors/logger/TableFrame.h"
#include "live/ShortcutConversion.h"
#include "live/TeleServerCore.h"
#include "live/forms/HotKey.h"
#include "platform/PathNames.h"
#include "recorded/LoggerDownload.h"
#include "recorded/ZerteilerThread.h"
#include "recorded/forms/DownloadWindows.h"

void InstallMainWindowSeams() {
  SetChannelIdProc([](const T_Channel& channel) -> std::int64_t {
    TLoggerSystemCollection* systems = CurrentLoggerSystems();
    if (!systems) return 0;
    // The id is worked out from the contents of the collection, so the lock is held until the
    // number is made. Without a collection the answer is 0.
    auto lock = systems->Lock();
    return ChannelObjectId(*systems, channel).ToMessageArgument();
  });
  SetSio2CanInterfaceIdMaker([](const TBasicLogger& converter, int index) -> std::int64_t {
    TLoggerSystemCollection* systems = CurrentLoggerSystems();
    if (!systems) return 0;
    auto lock = systems->Lock();
    return InterfaceObjectId(*systems, converter, index).ToMessageArgument();
  });
  SetTeleServerVectorSize([](TBasicLogger& logger) {
    // The call fills three results, of which only the vector size is wanted here.
    int vector = 0, maxSeconds = 0, recorded = 0;
    ::GetRecordingTimes(logger, vector, maxSeconds, recorded);
    return vector;
  });
  // The decompressor thread asks for it: the opening is queued to the GUI.
  SetOpenStreamReportFunction([](const std::string& path) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    // Converted on the calling thread and captured by value, since the caller's text may be gone
    // when the queued call runs. Without an application object there is no loop to queue to, and
    // the request is dropped.
    const QString file = QString::fromStdString(platform::NativePath(path));
    QMetaObject::invokeMethod(app, [file] { QDesktopServices::openUrl(QUrl::fromLocalFile(file)); },
                              Qt::QueuedConnection);
  });
  // The download of a logger system with the decompressor's sizes.
  InstallLoggerDownloadService();
  // The logger page's memory figures: the vector size and its period.
  TLoggerSettingFrame::VectorSizeAndInterval = [](TBasicLogger& logger) {
    int vector = 0;
    double period = 0;
    ::GetVectorSizeAndPeriod(logger, vector, period);
    return TVectorFigures{vector, period};
  };
  // The table page shows tables in the recorded-data table window.
  TTableFrame::ShowTableProc = [](const TLoggerTable& table) { ShowTable(table); };
  // The options window shows and edits the board templates' hot keys.
  TFEditCommParams::HotKeyText = [](int key) { return ShortCutToText(key); };
  // key goes through by reference, so what the dialog writes reaches the caller.
  TFEditCommParams::AskHotKey = [](const std::string& caption, int& key) { return ::AskHotKey(caption, key); };
}

// Each slot goes back to null, so a later call from below no longer reaches code that counts on
// the main window.
void RemoveMainWindowSeams() {
  SetChannelIdProc(nullptr);
  SetSio2CanInterfaceIdMaker(nullptr);
  SetTeleServerVectorSize(nullptr);
  SetOpenStreamReportFunction(nullptr);
  SetDownloadService(nullptr);
  TLoggerSettingFrame::VectorSizeAndInterval = nullptr;
  TTableFrame::ShowTableProc = nullptr;
  TFEditCommParams::HotKeyText = nullptr;
  TFEditCommParams::AskHotKey = nullptr;
}
