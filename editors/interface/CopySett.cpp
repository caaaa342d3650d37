#include "editors/interface/CopySett.h"

#include <algorithm>

#include "settings/Channel.h"
#include "settings/Channels.h"
#include "settings/LogClient.h"

void CopyChannelRecord(TLoggerChannel& D, const TLoggerChannel& S) {
  if (&D == &S) return;
  std::uint32_t* const cell = D.Status.LastValue;
  void* const owner = D.MyLogger;
  D = S;
  D.Status.LastValue = cell;
  D.MyLogger = owner;
}

void DuplicateSetting(const TSetting& Source, TSetting& Dest) {
  if (&Source == &Dest) return;
  TSetting copy;
  copy.LoggerSetting = Source.LoggerSetting;
  // Fresh channel objects with copies of the records; each keeps its own
  // value cell, and no filter or callback comes along.
  if (Source.ChannelSetting) Source.ChannelSetting->CopyChannelsTo(copy.ChannelSetting);
  copy.TableSetting = Source.TableSetting;          // own value buffers and strings
  copy.InterfaceSetting = Source.InterfaceSetting;  // with their kind records
  copy.LoggerVectorSize = Source.LoggerVectorSize;
  copy.SettingChanged = Source.SettingChanged;
  copy.LoggerRead = Source.LoggerRead;
  copy.InterfaceRead = Source.InterfaceRead;
  copy.ChannelRead = Source.ChannelRead;
  copy.TableRead = Source.TableRead;
  copy.EmptyNeeded = Source.EmptyNeeded;
  copy.PointerToLogger = Source.PointerToLogger;
  copy.ShadowFileName = Source.ShadowFileName;
  copy.ShadowWarningShown = Source.ShadowWarningShown;
  copy.RunNoChecker = Source.RunNoChecker;
  copy.Trasko_ChannelReSort = Source.Trasko_ChannelReSort;
  copy.FactorySetting = Source.FactorySetting;
  copy.DealerSetting = Source.DealerSetting;
  copy.ChannelQuickDownList = Source.ChannelQuickDownList;
  // SettingAsText and LoggerChannels stay empty, Was_A2L_Import false.
  Dest = std::move(copy);
}

void RestoreSetting(TSetting& Live, const TSetting& Copy) {
  if (&Live == &Copy) return;
  const int copyChannels = Copy.ChannelSetting ? Copy.ChannelSetting->Count() : 0;
  const int liveChannels = Live.ChannelSetting ? Live.ChannelSetting->Count() : 0;
  const int channels = std::min(copyChannels, liveChannels);
  if (liveChannels < copyChannels)
    ProtError("Setting restore: " + std::to_string(liveChannels) + " channels in the setting, " +
              std::to_string(copyChannels) + " in the backup; the first " + std::to_string(channels) +
              " restored");
  for (int i = 0; i < channels; ++i)
    CopyChannelRecord(Live.ChannelSetting->GetObject(i)->Data, Copy.ChannelSetting->GetObject(i)->Data);

  Live.LoggerSetting = Copy.LoggerSetting;

  const std::size_t tables = std::min(Copy.TableSetting.size(), Live.TableSetting.size());
  if (Live.TableSetting.size() < Copy.TableSetting.size())
    ProtError("Setting restore: " + std::to_string(Live.TableSetting.size()) + " tables in the setting, " +
              std::to_string(Copy.TableSetting.size()) + " in the backup; the first " + std::to_string(tables) +
              " restored");
  for (std::size_t i = 0; i < tables; ++i) Live.TableSetting[i] = Copy.TableSetting[i];

  Live.LoggerVectorSize = Copy.LoggerVectorSize;
  Live.SettingChanged = Copy.SettingChanged;
  Live.LoggerRead = Copy.LoggerRead;
  Live.InterfaceRead = Copy.InterfaceRead;
  Live.ChannelRead = Copy.ChannelRead;
  Live.TableRead = Copy.TableRead;
  Live.EmptyNeeded = Copy.EmptyNeeded;
  Live.FactorySetting = Copy.FactorySetting;
  Live.DealerSetting = Copy.DealerSetting;
  Live.ShadowFileName = Copy.ShadowFileName;
  Live.PointerToLogger = Copy.PointerToLogger;
  Live.ShadowWarningShown = Copy.ShadowWarningShown;
  Live.RunNoChecker = Copy.RunNoChecker;
  Live.Trasko_ChannelReSort = Copy.Trasko_ChannelReSort;
  Live.ChannelQuickDownList = Copy.ChannelQuickDownList;
  // The interfaces stay as the run left them.
}

void FreeSettingCopy(TSetting& Copy) { Copy = TSetting{}; }
