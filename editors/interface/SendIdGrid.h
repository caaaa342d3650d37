#pragma once
// The "CAN-IDs" and "DAQ-Setting" pages of the interface editor without
// widgets: which channels each send identifier carries, the checks of an
// entered identifier or identifier range, the range fill, what switching
// 29-bit identifiers off affects, the DAQ rows and the modal identifier
// prompt's result. Channels are named by their index in the setting.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "settings/Interface.h"

struct TSetting;
struct TLoggerChannel;

struct TSendIdCell {
  std::string Text;
  int Channel = -1;  // index of the channel placed last; -1: none
  bool CanChannel = false;
  bool Active = true;  // drawn in the window text colour, else grey
};

struct TSendIdRow {
  std::array<TSendIdCell, 5> Cells;  // 0: the identifier, 1-4: bytes 0-1 ... 6-7
};

// The send identifier list of a CAN, radio or CCP V2 interface; nullptr for
// other kinds.
std::vector<std::int32_t>* SendIdList(TInterface& Interface);
const std::vector<std::int32_t>* SendIdList(const TInterface& Interface);

// "0x" and 8 or 3 hexadecimal digits.
std::string SendIdText(std::int32_t Id, bool Long);

// One row per list entry; channels with a resolution above 0 go into the
// row and byte column of their record position (" / " between names).
std::vector<TSendIdRow> FillIdGrid(const TSetting& Setting, const std::vector<std::int32_t>& Ids, bool Long);

// Whether a channel is drawn in the window text colour rather than grey.
bool ChannelCountsActive(const TLoggerChannel& Channel);

// The interface's CAN bus number as the send checks count it: its position
// among the setting's interfaces of kinds 1 and 6; -1 when it is none.
int SendCheckBusNumber(const TSetting& Setting, const TInterface& Interface);

struct TIdCheck {
  bool Passed = true;
  std::vector<std::string> Messages;  // one message per failing check
};

// A single identifier v for list position Index; OrgValue is the value the
// prompt opened with, RangeError a range error of the entry field. Only CAN
// interfaces check; every other kind passes.
// Long: 29-bit identifiers (channel identifiers compared in 29 or 11 bits).
TIdCheck CheckSingleId(const TSetting& Setting, const TInterface& Interface, std::int64_t Value,
                       std::int64_t OrgValue, bool Long, bool RangeError,
                       const std::function<std::string(int)>& Text);
// A range of list positions First..Last filled from Start by Increment.
TIdCheck CheckIdRange(const TSetting& Setting, const TInterface& Interface, std::int64_t Start,
                      std::int64_t Increment, int First, int Last, bool Long, bool RangeError,
                      const std::function<std::string(int)>& Text);
// Entry k of First..Last := (k - First) * Increment + Start.
void FillIdRange(std::vector<std::int32_t>& Ids, int First, int Last, std::int64_t Start, std::int64_t Increment);

// The label of the single-identifier prompt: the text, two blanks and the
// row's non-empty channel cells joined by ", ".
std::string SingleIdLabel(const std::string& Text, const TSendIdRow& Row);

// What switching 29-bit identifiers off on a CAN interface affects.
struct TLongIdLists {
  std::vector<std::string> A;  // channels carried by send identifiers above 0x7FF
  std::vector<std::string> B;  // CAN channels of this bus with identifiers above 0x7FF
  std::vector<int> BChannels;  // their indexes
};
TLongIdLists LongIdLists(const TSetting& Setting, const TInterface& Interface);
// A list as a question's %1: an empty line, then one entry per line.
std::string LongIdListText(const std::vector<std::string>& Entries);

struct TLongIdDecision {
  bool Cancelled = false;
  bool ZeroSendIds = false;   // list A confirmed
  bool ZeroChannels = false;  // list B confirmed
};
// Asks about list A, then list B (texts 3200000 and 3200001 with the list as
// %1); No to either cancels. AskWithList gets the text number and the list.
TLongIdDecision DecideLongIdsOff(const TLongIdLists& Lists,
                                 const std::function<bool(int, const std::string&)>& AskWithList);
// Applies a decision that was not cancelled: the send identifiers become 0
// and/or the list B channels get identifier 0. Returns the changed channels.
std::vector<int> ApplyLongIdsOff(TSetting& Setting, TInterface& Interface, const TLongIdLists& Lists,
                                 const TLongIdDecision& Decision);

// The DAQ rows of a CCP interface: as many as the shortest of its four lists.
std::vector<std::array<std::string, 4>> FillDaqGrid(const TCcpInterface& Ccp, bool Long);
// "Change the event for DAQ-ID 0x" and the identifier without leading zeros.
std::string DaqEventPrompt(std::int32_t DaqId);
// An event identifier typed into the input box; false when it is no integer.
bool ParseEventId(const std::string& Text, std::int32_t& Value);

// The modal identifier prompt's outcome: true when closed with OK, Index lies
// within the list and its identifier is not 0 (Id receives it); otherwise
// the list is set back to Saved.
bool ModalIdResult(bool Ok, const std::vector<std::int32_t>& Saved, std::vector<std::int32_t>& Ids, int Index,
                   std::int32_t& Id);

// Where the grid's selection moves after an OK: one row down unless it is the
// last row (rows counted with the header row 0).
int RowAfterOk(int Row, int RowCount);

// Layout of the two grids. The send grid is as wide as its page less 10
// pixels, its first column FirstColumn wide (the text "XXXXXXXXXXX"), the
// other four share the rest; the DAQ grid's four columns are each Column
// wide. Each grid is as high as its rows (row height + 1 each, header row
// included) but not higher than the room it has (the page, less the
// buttons under the grid in modal use).
struct TGridGeometry {
  int Width = 0;
  int Height = 0;
  std::vector<int> Columns;
};
TGridGeometry SendGridGeometry(int PageWidth, int Room, int FirstColumn, int RowHeight, int Rows);
TGridGeometry DaqGridGeometry(int Column, int Room, int RowHeight, int Rows);
