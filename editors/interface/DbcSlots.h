#pragma once
// Placing picked CAN database signalList into the free CAN input channels of
// a logger: directly, through an AND mask and a fixpoint divider, or as raw
// 16-bit CAN words ("CAN_DB_<id>_<byte>") whose physical values the lines
// of "DBC_Import.CAL" compute after a download.
#include <set>
#include <string>
#include <vector>

#include "settings/Channels.h"

class TDbcSlotAssigner {
public:
  // slotList: the destination logger's free CAN input channels (not owned);
  // combine: the program setting CombineCanDBChannels.
  TDbcSlotAssigner(TChannelArray slotList, bool combine);

  // Slot index for the signal, marked taken; -1 when none is free.
  int FindFreeSlot(const TLoggerChannel& signal);

  // Places the signalList (in order); placed ones are marked exported, the
  // raw words' names go to NameList. Slots stay taken for the life of the
  // assigner, so a second file's signalList never overwrite the first's.
  void AssignChannelsToSlots(T_Channels& signalList);

  // The raw word channels created.
  std::set<std::string> NameList;
  // Copies of the slotList set up, in the order taken (a Lo slot followed by
  // its Hi slot).
  T_Channels Channels;
  bool Combine;

private:
  TChannelArray slots_;
  std::vector<bool> used_;
};

// The CAN input channels of a setting that receive nothing yet (no
// identifier), in channel order.
TChannelArray FreeCanInputChannels(const T_Channels& channels);

// "CAN_DB_" + identifier in hex (3 or 8 digits) + "_" + byte offset.
std::string RawWordName(std::uint32_t identifier, bool extended, int byteOffset);

// The lines of "DBC_Import.CAL": a section for every signal not exported
// whose words were recorded, then the Make32 sections of neighbouring
// Hi/Lo channels.
std::vector<std::string> DbcImportCalLines(const T_Channels& selected, const std::set<std::string>& nameList,
                                           const T_Channels& channels);
// Writes them to the event folder (found without regard to case; see
// DbcImportFolder); false, with a critical log line, when it cannot be saved.
bool WriteDbcImportCal(const std::vector<std::string>& lines, const std::string& eventFolder);

// The folder the DBC import's files go to for a folder the program
// settings name: that folder; one named without a root (no data folder
// set) lies in the program's data folder, which is made when it is
// missing. Never the current folder, where nobody looks for them.
std::string DbcImportFolder(const std::string& folder);
