/*
 * Ties a logger to a dashboard for the board's lifetime. Construction merges the channels and
 * hooks their value callbacks to the cache; added and removed entries then shape the transmit
 * list, and Start sends it and lets the read thread run. Device commands stop the transmission
 * first and restart it only if it was running. Close is final: afterwards Start and the commands
 * do nothing, and the channel records can be put back.
 */
#include "live/LoggerBoard.h"

#include "comm/BasicLogger.h"
#include "comm/DataSourceForwarders.h"
#include "comm/LDataSourceComm.h"
#include "comm/NewLoggerReadThread.h"
#include "frame/ParamHandler.h"
#include "settings/Channel.h"
#include "settings/ChannelValues.h"
#include "settings/Channels.h"
#include "settings/LogClient.h"
#include "settings/SettingsServices.h"

TLoggerBoard::TLoggerBoard(TBasicLogger* logger, bool actAsKitSystem, CommEventSink sink)
    : logger_(logger), kit_(actAsKitSystem) {
  T_Channels* chs = logger_->Setting.ChannelSetting.get();
  // Must precede the merge below, because RestoreChannels brings back the records held here.
  if (chs) undo_ = std::make_unique<THiLoUndo>(*chs);
  thread_ = std::make_unique<TNewLoggerReadThread>(logger_, std::move(sink));
  logger_->ActiveReading = false;
  logger_->ClearTransmitList();
  if (!chs) return;
  names_ = MergeHiLoChannels(*chs, logger_->IsIntelFormat(), logger_->Setting.LoggerSetting.Memory.Compression);
  values_.Resize(static_cast<std::size_t>(chs->Count()));
  for (int i = 0; i < chs->Count(); ++i) {
    T_Channel* ch = (*chs)[i];
    // Seeds the cache, so a gauge finds a value before the first callback.
    values_.Write(i, static_cast<float>(GetChannelValue(ch)));
    // The callback holds this, so it must be cleared before the board goes; Close does that.
    // Channel number 5 writes slot 4, which agrees with the seeding by index when channel i bears
    // number i + 1.
    ch->SetChannelValueChangedProc([this](T_Channel& c) {
      values_.Write(static_cast<long long>(c.Data.User.ChannelNr) - 1, static_cast<float>(GetChannelValue(&c)));
    });
  }
}

TLoggerBoard::~TLoggerBoard() {
  // Closing first ends the thread and clears the callbacks before the records are written back.
  Close();
  RestoreChannels();
}

void TLoggerBoard::ChannelAdded(T_Channel* channel) {
  if (!channel) return;
  logger_->ActiveReading = true;
  // The count lets several entries share one channel. Only the logger's list changes here; Start
  // sends it to the device.
  if (counts_.Add(channel->Data.User.ChannelNr))
    logger_->AddChannelNrToTransmitList(static_cast<std::uint16_t>(channel->Data.User.ChannelNr));
}

bool TLoggerBoard::ChannelRemoved(T_Channel* channel) {
  if (!channel) return false;
  if (counts_.Remove(channel->Data.User.ChannelNr))
    logger_->RemoveChannelNrFromTransmitList(static_cast<std::uint16_t>(channel->Data.User.ChannelNr));
  return true;
}

void TLoggerBoard::Start() {
  if (closed_) return;
  TLoggerDataSource* ds = logger_->LoggerDataSource();
  if (!logger_->TransmitListIsEmpty() && ds) {
    TSearchSuspendGuard suspend;
    ds->SetTransmitList(logger_->Setting, logger_->TransmitList);
    logger_->ActiveReading = true;
    ds->StartAutoReadChannels(logger_->Setting);
  }
  // Reached with an empty list or no data source too: the thread then runs although no
  // transmission was started.
  stopped_ = false;
  ResumeNewLoggerReadThread(thread_.get(), true);
}

void TLoggerBoard::Stop() {
  if (stopped_) return;
  bool wasRunning = false;
  // The thread is paused before the stop command goes out, so the two do not overlap.
  PauseNewLoggerReadThread(thread_.get(), wasRunning);
  if (TLoggerDataSource* ds = logger_->LoggerDataSource()) {
    TSearchSuspendGuard suspend;
    ds->StopAutoReadChannels(logger_->Setting);
  }
  logger_->ActiveReading = false;
  stopped_ = true;
}

void TLoggerBoard::NoData() {
  // The silence report arrives through a queue, so it may come after a stop; it must not restart
  // the board then.
  if (stopped_ || closed_) return;
  Stop();
  bool wasRunning = false;
  PauseNewLoggerReadThread(thread_.get(), wasRunning);
  Start();
  ResumeNewLoggerReadThread(thread_.get(), wasRunning);
  ProtWrite("Logger " + logger_->LoggerName() + " stoped sending channeldata! Tried to restart it.");
}

void TLoggerBoard::RunPaused(void (TLoggerBoard::*action)()) {
  if (closed_) return;
  // Read before Stop, which changes it. The actions use the data source without a null test, so
  // they must be run through here; without a source the action is skipped.
  const bool wasRunning = Running();
  Stop();
  if (logger_->LoggerDataSource()) {
    TSearchSuspendGuard suspend;
    (this->*action)();
  }
  if (wasRunning) Start();
}

void TLoggerBoard::DoStartRecording() { logger_->LoggerDataSource()->SendAufzeichnungEin(logger_->Setting); }
void TLoggerBoard::DoStopRecording() { logger_->LoggerDataSource()->SendAufzeichnungAus(logger_->Setting); }
void TLoggerBoard::DoEmpty() {
  TLoggerDataSource* ds = logger_->LoggerDataSource();
  ds->SendAufzeichnungAus(logger_->Setting);
  ds->LeereSpeicher(logger_->Setting);
  if (kit_) ds->Reset(logger_->Setting.LoggerSetting.Comm.Adresse, -1);
  // Read last, so that the pointer reflects the emptied memory.
  ds->ReadLoggerMemoryPointer(logger_->Setting);
}

void TLoggerBoard::StartRecording() { RunPaused(&TLoggerBoard::DoStartRecording); }
void TLoggerBoard::StopRecording() { RunPaused(&TLoggerBoard::DoStopRecording); }
void TLoggerBoard::EmptyLogger() { RunPaused(&TLoggerBoard::DoEmpty); }

bool TLoggerBoard::ToggleFilter() {
  const bool on = !GetFilterActive();
  SetFilterActive(on);
  return on;
}

void TLoggerBoard::Close() {
  if (closed_) return;
  bool wasRunning = false;
  PauseNewLoggerReadThread(thread_.get(), wasRunning);
  // Done before the port is purged and the callbacks are cleared, so the thread can no longer use
  // either.
  thread_.reset();  // terminates and waits
  stopped_ = true;
  {
    TSearchSuspendGuard suspend;
    // Another kind of data source, or none, skips the stop and the purge; the default list is
    // restored regardless.
    if (auto* comm = dynamic_cast<TLDataSourceComm*>(logger_->LoggerDataSource())) {
      comm->StopAutoReadChannels(logger_->Setting);
      DataSourceClearComm(comm);
    }
    logger_->RestoreDefaultTransmitList();
  }
  if (T_Channels* chs = logger_->Setting.ChannelSetting.get())
    for (int i = 0; i < chs->Count(); ++i) (*chs)[i]->SetChannelValueChangedProc({});
  closed_ = true;
}

void TLoggerBoard::RestoreChannels() {
  if (restored_) return;
  // Set at once, so the destructor does not restore a second time after an explicit call.
  restored_ = true;
  T_Channels* chs = logger_->Setting.ChannelSetting.get();
  if (!chs || !undo_) return;
  undo_->Restore(*chs);
  chs->UpdateRaPositions();
}
