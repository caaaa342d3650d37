#pragma once
// The Bluetooth and action camera groups of the interface editor without
// widgets: the peripheral and service rows, the connect and start requests,
// the camera's option reactions, the channel choice for the video and the
// trigger condition kept in the channel "GOPRO_TRIGGER".
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "settings/Interface.h"

struct TSetting;

// "Type [hex]", "Name", "State [hex]", "Central HW adress".
std::vector<std::array<std::string, 4>> BtCentralRows(const TBtCentralInterface& Central);
// "Type", "Name", "State" (state texts by translator number).
std::vector<std::array<std::string, 3>> BtServiceRows(const TBtPeripheralInterface& Peripheral,
                                                      const std::function<std::string(int)>& Text);
std::string BtServiceTypeText(std::int32_t Typ);
int BtServiceStateText(std::int32_t State);  // the translator number
// Sets or clears the request bit of the device in Row; false (nothing done)
// when there is no such row.
bool SetBtRequest(std::vector<TBtSinglePeripheralDevice>& Devices, int Row, bool On);
// The service name typed into the grid, cut to 128 characters.
bool EditBtServiceName(TBtPeripheralInterface& Peripheral, int Row, const std::string& Name);

// Camera mode "VIDEO" (any case) enables the video options, else the photo options.
bool CameraVideoMode(const std::string& ModeText);
// "Select channels" is usable in video mode with the profile "CHANNELS" (any case).
bool CameraSelectChannels(const std::string& ModeText, const std::string& ProfileText);
// The channel numbers joined by ", ", or "-none-".
std::string SelectedChannelsText(const std::vector<std::int32_t>& Numbers);

// The trigger list: every channel as name, "  (", number, ": ", type text, ")".
std::vector<std::string> TriggerItems(const TSetting& Setting);
// The trigger channel's P3 as a list selection (-1 beyond the list), its P1
// as a value of the chosen channel, and that channel's unit. False when
// there is no trigger channel.
struct TTriggerView {
  int Index = -1;
  std::string Value;
  std::string Unit;
};
bool LoadTrigger(const TSetting& Setting, TTriggerView& View);
// Writes the trigger channel: Index -1 (none chosen) sets P3 to 0 only;
// otherwise P3 := Index and P1 := the raw digits for Value (0 when they do
// not fit an Integer or the calibration cannot be inverted).
void StoreGoProTrigger(TSetting& Setting, int Index, double Value);

// The camera channel dialog: one item per channel, "name   (n)", ticked when
// its number is listed; on OK the ticked numbers in ascending order.
struct TGoProChannelItem {
  std::string Text;
  bool Ticked = false;
};
std::vector<TGoProChannelItem> GoProChannelItems(const TSetting& Setting, const std::vector<std::int32_t>& Numbers);
std::vector<std::int32_t> GoProChannelNumbers(const std::vector<TGoProChannelItem>& Items);
// The record list after the channel dialog closed with OK: the numbers of
// the ticked items; nothing when the ticks are those the dialog offered,
// so that the list stays as it is (numbers beyond the channels and its
// order included) and nothing is reported.
std::optional<std::vector<std::int32_t>> ChosenGoProChannels(const std::vector<TGoProChannelItem>& Offered,
                                                             const std::vector<TGoProChannelItem>& Chosen);
