#pragma once
// The interfaces of a logger (CAN buses, serial lines, TCP/IP, radio, CCP,
// GSM, Bluetooth, action camera): a common record plus a record that depends
// on the kind. An interface's number is its position in the setting's list.
// "key k.p" below means value p (from 1) of key k of the interface's section
// in the settings text.
#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "settings/ShortString.h"

struct TSingleCanLoadEntry {
  std::int32_t ID = 0;
  std::int32_t AvgRecTime = 0;
  std::int32_t Count = 0;
  std::int64_t SortNumber = 0;
  double Percentage = 0;
  bool operator==(const TSingleCanLoadEntry&) const = default;
};

struct TCanLoad {
  bool Received = false;
  std::int32_t BusLoad = 0;
  std::int32_t MaxLoad = 0;
  std::int32_t NumberOfIDs = 0;
  std::vector<TSingleCanLoadEntry> LoadArray;
  bool operator==(const TCanLoad&) const = default;
};

// kind 1
struct TCanInterface {
  std::int32_t GlobalMaskShort = 0;              // key 2.1
  std::int32_t GlobalMaskLong = 0;               // key 2.2
  std::int32_t MaskLastMessage = 0;              // key 2.3
  std::array<std::uint8_t, 2> BitTimingRegister{};  // key 2.4 low byte, 2.5 high byte
  std::int32_t BaseCanId = 0;                    // key 2.6
  std::int32_t CanParam = 0;                     // key 2.7
  std::int32_t SendCycleTime = 0;                // key 2.8, microseconds
  std::int32_t MaxIdsPerCycle = 0;               // key 2.9
  std::int32_t CurIdsPerCycle = 0;               // key 2.10
  bool HasCycleData = false;                     // key 2 had more than seven values
  std::vector<std::int32_t> SendIds;             // key 3
  std::vector<std::int32_t> RoutingIds;          // key 8
  TCanLoad CanLoad;                              // key 9
  bool operator==(const TCanInterface&) const = default;
};

// kind 2
struct TSerialInterface {
  std::int32_t FrameHeader = 0, FrameLength = 0, FrameOffset = 0, PageOffset = 0, ChecksumType = 0;  // key 2.1-2.5
  std::uint8_t PageId0 = 0, PageId1 = 0;                                  // key 2.6-2.7
  std::uint8_t ByteOrWord0 = 0, ByteOrWord1 = 0, ByteOrWord2 = 0, ByteOrWord3 = 0;  // key 2.8-2.11
  std::int32_t IntelEncoded = 0;                                          // key 2.12
  bool HasSerialFrame = false;                                            // key 2 present
  std::int32_t SioToCanId = 0;                                            // key 3.1
  std::int32_t CanToSioId = 0;                                            // key 3.2
  std::int32_t RoutingInterface = 0;                                      // key 3.3
  bool HasSioSetting = false;                                             // key 4 present
  std::int32_t XonXoff = 0;                                               // key 4.1
  std::int32_t RtsCts = 0;                                                // key 4.2
  std::int32_t SioBufferSize = 0;                                         // key 4.3
  std::int32_t SioWaitTime = 0;                                           // key 4.4, units of 100 µs
  bool operator==(const TSerialInterface&) const = default;
};

// kind 3
struct TTcpInterface {
  std::array<std::uint8_t, 4> Gateway{};     // key 3
  std::array<std::uint8_t, 4> IpAddress{};   // key 2
  std::array<std::uint8_t, 4> SubnetMask{};  // key 4
  std::array<std::uint8_t, 6> MacAddress{};  // key 5
  std::int32_t TimeOut = 0;                  // key 6.1
  std::int32_t TcpParam1 = 0, TcpParam2 = 0, TcpParam3 = 0;  // key 6.2-6.4
  bool operator==(const TTcpInterface&) const = default;
};

// kind 4
struct TRadioInterface {
  std::uint8_t RadioChannel = 0;                // key 2.1
  std::int32_t BaseFrequency = 0;               // key 2.2, MHz
  std::int8_t TransmitPower = 0;                // key 2.3, dBm
  std::int32_t RadioParam = 0;                  // key 4.1
  std::int32_t ModulationMode = 0;              // key 4.2, 1-based
  std::string ModulationList;                   // key 4, rest of the line
  std::vector<std::int32_t> RadioList3;         // key 3
  std::vector<std::int32_t> RadioBaudRates;     // key 8
  std::int32_t RadioChannelCount = 0;           // key 9.1
  bool HasChannelCount = false;                 // key 9 present
  std::vector<std::int8_t> TransmitPowers;      // key A
  bool operator==(const TRadioInterface&) const = default;
};

// kind 5; kind 6 adds a send identifier list. Key 2 carries module address,
// send id, receive id and format (send before receive).
struct TCcpInterface {
  std::int32_t ModuleAddress = 0;       // key 2.1
  std::int32_t ReceiveId = 0;           // key 2.3
  std::int32_t SendId = 0;              // key 2.2
  std::int32_t CcpFormat = 0;           // key 2.4: bits 0-1 byte order, bit 2 burst
  bool BurstMode = false;               // mirror of CcpFormat bit 2
  std::vector<std::int32_t> DaqIds;     // kind 5 key 3, kind 6 key 4
  std::vector<std::int32_t> DaqSizes;   // kind 5 key 6, kind 6 key 7
  std::vector<std::int32_t> EventIds;   // kind 5 key 4, kind 6 key 5
  std::vector<std::int32_t> EventTimes; // kind 5 key 5, kind 6 key 6
  std::vector<std::int32_t> Routes;     // key 8 (read also from key 9)
  TCanLoad LoadStats;
  bool operator==(const TCcpInterface&) const = default;
};

// kind 6
struct TCcpVariantInterface : TCcpInterface {
  std::vector<std::int32_t> SendIds;    // key 3
  bool operator==(const TCcpVariantInterface&) const = default;
};

// kind 7; texts as typed by the user. The PIN and the passwords are secrets:
// they travel in the settings text but never into a log line.
struct TGsmInterface {
  ShortString<8> ProviderPin;         // key 2.1
  ShortString<64> ProviderAddress;    // key 2.2
  ShortString<32> ProviderUser;       // key 2.3
  ShortString<32> ProviderPassword;   // key 2.4
  ShortString<32> FtpAddress;         // key 3.1
  ShortString<5> FtpPort;             // key 3.2
  ShortString<32> FtpUser;            // key 3.3
  ShortString<32> FtpPassword;        // key 3.4
  ShortString<128> FtpPath;           // key 3.5
  ShortString<128> FtpFileName;       // key 3.6
  bool operator==(const TGsmInterface&) const = default;
};

struct TBtSinglePeripheralDevice {
  std::int32_t Typ = 0;                 // 1 SPP, 2 action camera
  std::int32_t ConnectionStatus = 0;    // bit 0: the user's connect / start request
  ShortString<128> CentralHwAdress;
  ShortString<130> Name;
  bool operator==(const TBtSinglePeripheralDevice&) const = default;
};

// kind 8
struct TBtCentralInterface {
  std::vector<TBtSinglePeripheralDevice> Peripherals;  // key 2, four values each
  ShortString<131> HwAddress;                          // key 3: the logger's Bluetooth address
  bool operator==(const TBtCentralInterface&) const = default;
};

// kind 9
struct TBtPeripheralInterface {
  std::vector<TBtSinglePeripheralDevice> Services;  // key 2, four values each
  ShortString<131> HwAddress;                       // key 3
  bool operator==(const TBtPeripheralInterface&) const = default;
};

using TOptionList = std::vector<ShortString<32>>;

// kind 10
struct TGoProInterface {
  std::int32_t CameraMode = 0;        // key 2.1, index into ModeOptions
  std::int32_t VideoResolution = 0;   // key 2.2, index into ResolutionOptions
  std::int32_t Fps = 0;               // key 2.3
  std::int32_t Fov = 0;               // key 2.4
  std::int32_t PhotoResolution = 0;   // key 2.5
  std::int32_t Orientation = 0;       // key 2.6
  std::int32_t Profile = 0;           // key 2.7
  std::int32_t CameraStatus = 0;      // key 3.1
  ShortString<128> SerialNumber;      // key 3.2
  ShortString<128> Appearance;        // key 3.3
  ShortString<129> CameraType;        // key 3.4
  TOptionList ModeOptions;            // key 4
  TOptionList ResolutionOptions;      // key 5
  TOptionList FpsOptions;             // key 6
  TOptionList FovOptions;             // key 7
  TOptionList PhotoOptions;           // key 8
  TOptionList OrientationOptions;     // key 9
  TOptionList ProfileOptions;         // key A
  std::vector<std::int32_t> RecordChannels;  // key B, 1-based channel numbers
  ShortString<131> HwAddress;         // key C
  bool operator==(const TGoProInterface&) const = default;
};

// The kind record; the alternative's index is the kind (0 = none).
using TInterfaceAdditional =
    std::variant<std::monostate, TCanInterface, TSerialInterface, TTcpInterface, TRadioInterface,
                 TCcpInterface, TCcpVariantInterface, TGsmInterface, TBtCentralInterface,
                 TBtPeripheralInterface, TGoProInterface>;

struct TInterface {
  std::int32_t Typ = 0;
  std::int32_t SubTyp = 0;
  std::int32_t ModeNew = 0;
  std::int32_t StatusNew = 0;
  std::int32_t Baudrate = 0;
  std::int32_t ReceivedMSG_Ok = 0;
  std::int32_t ReceivedMSG_Bad = 0;
  ShortString<35> Name;
  TInterfaceAdditional Additional;  // empty for kind 0 and kinds above 10

  // Kind of the record held in Additional (0 when there is none).
  int AdditionalKind() const { return static_cast<int>(Additional.index()); }
  bool operator==(const TInterface&) const = default;
};

struct TInterfaceComponent {
  TInterface Data;
  bool operator==(const TInterfaceComponent&) const = default;
};

using TIntArray = std::vector<TInterfaceComponent>;

// A zero-filled kind record for kinds 1 to 10, none for other kinds.
TInterfaceAdditional MakeInterfaceRecord(int kind);

// Appends an interface of that kind (with its zero-filled kind record).
TInterface& AddInterface(TIntArray& interfaces, int kind);

// The interface at index; when the list is shorter, appends one interface of
// the given kind at the end (whatever the index) and returns it. An existing
// interface keeps its kind.
TInterface& GetOrAddInterface(int index, TIntArray& interfaces, int kind);

void FreeInterfaces(TIntArray& interfaces);
