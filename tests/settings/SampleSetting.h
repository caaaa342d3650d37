/*
 * Builds one setting with fixed values in memory. SampleSetting fills the logger part first, then
 * adds interfaces, channels and tables, and at the end marks the four parts as read. The channels
 * take their base rate from the logger part, so that order matters. Counts in the logger part
 * describe lists built elsewhere, such as the number of channels and tables, and have to be
 * changed together with them.
 */
#pragma once
// A setting that uses every part of the settings text: all logger keys,
// every interface kind, a hidden channel between visible ones, a numeric and
// a string table. Its text in the writer's normal form is spelled out in
// SettingTextWriterTest.cpp; the benchmarks build larger ones the same way.
#include <cstring>

#include "settings/ChannelFunctions.h"
#include "settings/Setting.h"

// Stores the values as 16-bit words with the low byte first, whatever the byte order of the
// machine: 0x100 becomes 00 01. The buffer gets 2 bytes for each value.
inline void SetTableValues16(TLoggerTable& t, std::initializer_list<std::uint16_t> values) {
  KP_Alloc(t.Values, static_cast<std::int64_t>(values.size()), 2);
  std::size_t i = 0;
  for (std::uint16_t v : values) {
    t.Values.Buffer[2 * i] = static_cast<std::uint8_t>(v);
    t.Values.Buffer[2 * i + 1] = static_cast<std::uint8_t>(v >> 8);
    ++i;
  }
}

// Sets a choice of fields and clears none, so it expects a fresh setting: whatever is not named
// here keeps what it held.
inline void FillSampleLogger(TLoggerSetting& l) {
  l.Name = "Kart 1";
  l.SamplingRate = 1000;
  l.RecordableChannels = 3;
  l.AdditionalChannels = 1;
  // 3 recordable and 1 additional channel make 4, the number AddSampleChannels creates.
  l.ChannelCount = 4;
  l.Zabrin1 = 2;
  l.Zabrin2 = 0x10;
  l.TabellenAnzahl = 2;
  l.GotInfoLine = true;
  l.InfoLine = "info ";
  // Filled by position, as in the other braced lists: a member added or moved in the struct shifts
  // the values without an error as long as the types fit.
  l.Status = {0x20, 2, 1, 0, -1, 5, 0x100, 3};
  TLoggerMemory& m = l.Memory;
  m.AktBank = 1;
  m.Pointer = 0x1234;
  m.StopAdresse = 0xFFFF;
  m.SpeicherLaeufe = 2;
  m.BankSize = 0x10000;
  m.AnzBank = 8;
  m.Compression = 4;
  m.DealerSettSize = 0x40;
  m.FactorySettSize = 0x80;
  m.GotChannelCount = true;
  m.FastChannels = 1;
  m.HalfChannels = 2;
  m.QuarterChannels = 3;
  m.MaxSpread = 4;
  m.OverSChCount = 5;
  m.OverSampFactor = 6;
  TLoggerVersion& v = l.Version;
  v.Date = "01.02.2020";
  v.Time = "12:00";
  v.Typ = 7;
  v.SerienNr = 0x1A2B;
  v.SoftwareNr = 0x105;
  v.Quarz = 16000000;
  v.HardwareNr = 3;
  v.RevisionsNr = 4;
  v.BootVer = 5;
  v.BootType = 6;
  v.CompilerNr = 7;
  v.GotFWDef = true;
  v.HW_Typ = 8;
  v.FW_Version = 9;
  v.FW_Revision = 10;
  v.FW_Number = 11;
  v.FW_Name = "FW";
  v.MinTelvanover = 0x200;
  v.KernelVer = 1;
  v.BootRevision = 2;
  v.Boot_Name = "Boot";
  v.BootDate = "";
  v.BootTime = "10:00";
  l.Comm.Adresse = 1;
  l.Comm.COMBaud = 115200;
  l.Comm.DTXBaud = 576000;
  l.Comm.BufferSize = 0x400;
  l.Comm.ComType = -1;
  l.Comm.PossibleRates = {9600, 115200};
  l.Debug = {1, 2};
  l.FormatFunc = "%5.1f,%3d";
  l.Display.Line9Received = true;
  l.Display.Status = 1;
  l.Display.AktPage = 2;
  l.Display.BackLight = 3;
  l.Display.Contrast = 4;
  l.Display.Brightness = 5;
  l.Display.AlarmFlashRecs = {{0xF, 100}};
  // The literal is split because a hex escape takes every hex digit that follows: unsplit, the C
  // would join \xB0 and the degree sign would be lost.
  l.Display.DimensionList = "V,mV,\xB0" "C";
  l.OpModes = {3, 1, "Race,Test,Off", true};
  l.AdditionalOpModes[2] = {"Gear", 2, "Auto,Manual", true};
  l.StrLength = {0x20, 8, 5, 0x40, 0x10, true};
  l.TimeRec.YearStr = "2020";
  l.TimeRec.MonthStr = "02";
  l.TimeRec.DayStr = "01";
  l.TimeRec.HourStr = "12";
  l.TimeRec.MinStr = "30";
  l.TimeRec.SecStr = "45";
  l.TimeRec.GotTimeRec = true;
  l.MountPos = {-90, 0, 180, 7, true};
  l.LEDLine.GotLEDLine = true;
  l.LEDLine.LEDCount = 3;
  l.LEDLine.PosLEDColors = 4;
  l.LEDLine.UsableLEDColors = 2;
  l.LEDLine.MaxSecondChSteps = 1;
  l.LEDLine.PosLEDColorArray[0] = 1;
  l.LEDLine.PosLEDColorArray[1] = 2;
  l.LEDLine.PosLEDColorArray[2] = 3;
  l.GotPossibleRates = true;
  l.PossibleBaseRates[0] = 100;
  l.PossibleBaseRates[1] = 200;
  // The lists differ in length and the middle one is empty; leaving it out would move {8} from
  // index 2 to 1.
  l.RateDivArrayArray = {{1, 2, 4}, {}, {8}};
  l.FirmwareModuleList.GotFirmwareModuleList = true;
  l.FirmwareModuleList.ModuleList = {"Core", "CAN"};
}

// AddInterface appends an entry of the given kind and returns a reference to it. Additional is a
// variant, and std::get throws if the type asked for is not the one it holds, so number and type
// must match in a block. The reference ends with its block, before the list grows again.
inline void AddSampleInterfaces(TIntArray& list) {
  {
    TInterface& i = AddInterface(list, 1);
    i.SubTyp = 0x45;
    i.ModeNew = 5;
    i.Baudrate = 500;
    i.ReceivedMSG_Ok = 10;
    i.ReceivedMSG_Bad = 1;
    i.Name = "CAN 1";
    auto& c = std::get<TCanInterface>(i.Additional);
    c.GlobalMaskShort = 0x7FF;
    // 29 bits, as in extended CAN ids; the short mask above has the 11 bits of standard ones.
    c.GlobalMaskLong = 0x1FFFFFFF;
    c.BitTimingRegister = {0x1C, 0x00};
    c.BaseCanId = 0x100;
    c.CanParam = 2;
    c.HasCycleData = true;
    c.SendCycleTime = 1000;
    c.MaxIdsPerCycle = 8;
    c.CurIdsPerCycle = 4;
    c.SendIds = {0x101, 0x102};
    // The top bit is set, so the constant does not fit a positive 32-bit number; the cast keeps
    // the bits and gives -2147483136.
    c.RoutingIds = {static_cast<std::int32_t>(0x80000200u)};
    c.CanLoad.Received = true;
    c.CanLoad.BusLoad = 12;
    c.CanLoad.MaxLoad = 40;
    // Has to equal the number of records in LoadArray, one for each of the two SendIds.
    c.CanLoad.NumberOfIDs = 2;
    c.CanLoad.LoadArray = {{0x101, 100, 50, 0, 0}, {0x102, 200, 25, 0, 0}};
  }
  {
    TInterface& i = AddInterface(list, 2);
    i.SubTyp = 0x1000;
    i.Baudrate = 115200;
    i.Name = "SIO";
    auto& s = std::get<TSerialInterface>(i.Additional);
    s.HasSerialFrame = true;
    s.FrameHeader = 0xAA;
    s.FrameLength = 0x10;
    s.FrameOffset = 1;
    s.PageOffset = 2;
    s.ChecksumType = 3;
    s.PageId0 = 4;
    s.PageId1 = 5;
    s.ByteOrWord0 = 1;
    s.ByteOrWord1 = 2;
    s.ByteOrWord2 = 1;
    s.ByteOrWord3 = 2;
    s.IntelEncoded = 1;
    s.SioToCanId = 0x300;
    s.CanToSioId = 0x301;
    s.HasSioSetting = true;
    s.XonXoff = 1;
    s.RtsCts = 3;
    s.SioBufferSize = 0x200;
    s.SioWaitTime = 10;
  }
  {
    TInterface& i = AddInterface(list, 3);
    i.Name = "LAN";
    auto& t = std::get<TTcpInterface>(i.Additional);
    t.IpAddress = {192, 168, 1, 10};
    t.Gateway = {192, 168, 1, 1};
    t.SubnetMask = {255, 255, 255, 0};
    t.MacAddress = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
    t.TimeOut = 5000;
    t.TcpParam1 = 1;
    t.TcpParam2 = 2;
    t.TcpParam3 = 3;
  }
  {
    TInterface& i = AddInterface(list, 4);
    i.Baudrate = 250;
    i.Name = "RF";
    auto& r = std::get<TRadioInterface>(i.Additional);
    r.RadioChannel = 5;
    r.BaseFrequency = 868;
    r.TransmitPower = -3;
    r.RadioList3 = {1, 2};
    r.RadioParam = 7;
    r.ModulationMode = 2;
    r.ModulationList = "FSK,GFSK";
    r.RadioBaudRates = {125, 250};
    r.HasChannelCount = true;
    r.RadioChannelCount = 16;
    r.TransmitPowers = {-3, 0, 10};
  }
  {
    TInterface& i = AddInterface(list, 5);
    i.Baudrate = 500;
    i.Name = "CCP";
    auto& c = std::get<TCcpInterface>(i.Additional);
    c.ModuleAddress = 0x10;
    c.SendId = 0x7E0;
    c.ReceiveId = 0x7E8;
    c.CcpFormat = 1;
    c.BurstMode = true;
    c.DaqIds = {1, 2};
    c.EventIds = {3};
    c.EventTimes = {0xA};
    c.DaqSizes = {8};
    c.Routes = {0x200};
  }
  {
    TInterface& i = AddInterface(list, 6);
    i.Baudrate = 500;
    i.Name = "CCP2";
    auto& c = std::get<TCcpVariantInterface>(i.Additional);
    c.ModuleAddress = 0x11;
    c.SendId = 0x7E1;
    c.ReceiveId = 0x7E9;
    c.CcpFormat = 6;
    c.BurstMode = false;
    c.SendIds = {0x301};
    c.DaqIds = {4};
    c.EventIds = {5};
    c.EventTimes = {6};
    c.DaqSizes = {7};
  }
  {
    TInterface& i = AddInterface(list, 7);
    i.Name = "GSM";
    auto& g = std::get<TGsmInterface>(i.Additional);
    g.ProviderPin = "1234";
    g.ProviderAddress = "internet";
    g.ProviderPassword = "pw;x";
    g.FtpAddress = "ftp.example";
    g.FtpPort = "21";
    g.FtpUser = "user";
    g.FtpPath = "/data";
    g.FtpFileName = "log.txt";
  }
  {
    TInterface& i = AddInterface(list, 8);
    i.Name = "BTC";
    auto& b = std::get<TBtCentralInterface>(i.Additional);
    TBtSinglePeripheralDevice d;
    d.Typ = 1;
    d.ConnectionStatus = 1;
    d.CentralHwAdress = "AA:BB";
    d.Name = "Cam";
    b.Peripherals = {d};
    b.HwAddress = "00:11";
  }
  {
    TInterface& i = AddInterface(list, 9);
    i.Name = "BTP";
  }
  {
    TInterface& i = AddInterface(list, 10);
    i.Name = "Cam";
    auto& g = std::get<TGoProInterface>(i.Additional);
    g.CameraMode = 1;
    g.VideoResolution = 2;
    g.Fps = 3;
    g.Fov = 4;
    g.PhotoResolution = 5;
    g.Orientation = 6;
    g.Profile = 7;
    g.CameraStatus = 0x10;
    g.SerialNumber = "C123";
    g.Appearance = "Hero ";
    g.ModeOptions = {"Video", "Photo"};
    g.ResolutionOptions = {"1080p"};
    g.FpsOptions = {"30", "60"};
    g.FovOptions = {"Wide"};
    g.OrientationOptions = {"Up"};
    g.ProfileOptions = {"CHANNELS"};
    g.RecordChannels = {1, 3};
    g.HwAddress = "11:22";
  }
  // These two get a name and nothing else, and kind 0 stands behind the higher ones: the list is
  // in order of adding, not of kind.
  AddInterface(list, 0).Name = "none";
  AddInterface(list, 12).Name = "X";
}

// Makes four channels, the second hidden, and numbers the visible ones by place: ChannelNr is 1, 3
// and 4. The visible rates, 100, 1000 and 10 Hz, all divide the sample logger's 1000.
inline void AddSampleChannels(T_Channels& channels, std::int32_t mainSampling) {
  channels.SetLength(4);
  // Clearing comes first because the hidden and the last channel set just a few fields and rely on
  // it for the rest.
  for (int i = 0; i < 4; ++i) ClearChannel(*channels[i], mainSampling);
  {
    TLoggerChannel& c = channels[0]->Data;
    // The braces replace the whole Status, so LastValue is passed back in to keep what it held.
    c.Status = {2, 0x10, 0x80, 0, 100.0f, 12, mainSampling, c.Status.LastValue, 0, 0};
    c.Params = {0x30, 0, 0, 0x10, 0xFF0, 0x20, 0xFE0, true};
    c.Calc.Multi = 5;
    c.Calc.Divi = 2;
    c.Calc.Offset = -100;
    c.Calc.Calibration = {2.5f, 250.0f, 0.0f, 1.0f};
    c.Calc.GotDataType = true;
    c.Calc.MaskValue = 0xFFF;
    c.Calc.GotMask = true;
    c.Name.Name = "Speed";
    c.Name.Dimension = "km/h";
    c.Name.Prefix = "";
    c.Name.PossibleDims = 3;
    c.Name.SensorInfo = "Hall, 2 wire";
    c.Name.SensorTyp = 4;
    c.Name.SensorSerNum = "SN1";
    c.Name.GotSensorInfo = c.Name.GotSensorTyp = c.Name.GotSensorSerNum = true;
    c.Format = {0, {1, 5}, 2, 3, 0, 0x12C};
    c.User.Storage = 2;
    c.User.StorageType = "W";
    c.User.Extension = "A01";
    c.User.ChannelNr = 1;
    c.Diverse = {static_cast<std::int32_t>(0x80000001u), 0xFF, 0.0f, 100.0f, 1, true};
    c.FixFormula.GotFixFormula = true;
    c.FixFormula.FixMulti = c.FixFormula.TempFixMulti = -2;
    // 0x8000 is one above the largest signed 16-bit value, 0x7FFF, which the next line uses; it
    // needs a wider field to stay positive.
    c.FixFormula.FixDivi = c.FixFormula.TempFixDivi = 0x8000;
    c.FixFormula.FixOffset = c.FixFormula.TempFixOffset = 0x7FFF;
    c.TempCorrection = {1, 0xFFFF, 0, 0, true};
    c.Additional = "8=abc,\nF=1,2,\n";
    c.AccCompensation = {true, 0xFFFF, 0, 0};
    channels[0]->SetValue(0x123);
  }
  // Joins the hidden flag to the analog type; the other fields stay as ClearChannel left them.
  channels[1]->Data.Status.Typ = ChTypHidden | ChTypAnalog;
  {
    TLoggerChannel& c = channels[2]->Data;
    c.Status = {4, 0, 0x80, 1, 1000.0f, 32, mainSampling, c.Status.LastValue, 2, 3};
    c.Params = {0x100, 0x2000, 1, 0, 0, 0, 0, true};
    c.Calc.Multi = 1;
    c.Calc.Divi = 1;
    c.Calc.Calibration = {1.0f, 0.0f, 0.0f, 1.0f};
    c.Calc.DataType = 2;
    c.Calc.GotDataType = true;
    // -1 has all bits set, against the low 12 bits of the first channel's mask.
    c.Calc.MaskValue = -1;
    c.Calc.GotMask = true;
    c.Name.Name = "";
    c.Name.Dimension = "bar";
    c.Name.Prefix = "m";
    c.Name.GotSensorInfo = c.Name.GotSensorTyp = c.Name.GotSensorSerNum = true;
    c.Format = {1, {3, 12}, 0, 0, 0, 0};
    c.User.Storage = 4;
    c.User.StorageType = "F";
    c.User.Extension = "A03";
    c.User.TabellenName = "Tab";
    c.User.ChannelNr = 3;
    c.Diverse = {0, 0, -10.0f, 10.0f, 0, true};
    c.LEDUsage.GotLEDUsage = true;
    c.LEDUsage.LEDCount = 3;
    // The first pattern takes 37 bits, so a 32-bit element would cut it; there are three patterns
    // for LEDCount 3.
    c.LEDUsage.ColorPattern = {0x123456789A, 0, 0x10};
    c.LEDUsage.ColumnArray[0] = {1, 2, 3, 4};
    c.LEDUsage.ColumnArray[1] = {5, 0, 0, 6};
    c.LEDUsage.MaxColumn = 2;
  }
  {
    TLoggerChannel& c = channels[3]->Data;
    c.Status.Typ = 1;
    c.Status.Sampling = 10.0f;
    c.Status.Resolution = 1;
    c.Calc.Multi = 1;
    c.Calc.Divi = 1;
    c.Calc.Calibration = {1.0f, 0.0f, 0.0f, 1.0f};
    c.User.StorageType = "W";
    c.User.ChannelNr = 4;
  }
}

inline void AddSampleTables(TTableSetting& tables) {
  TLoggerTable lin;
  lin.Name = "Lin";
  lin.Number = 2;
  lin.MaxEntries = 8;
  // Five of at most eight entries are in use, yet SetTableValues16 stores all eight: 0, 0, 0, 5, 5
  // count and the three 0x100 lie beyond. Resolution 16 goes with its two bytes per value.
  lin.Count = 5;
  lin.Resolution = 16;
  lin.Typ = 1;
  lin.Dimension = 3;
  SetTableValues16(lin, {0, 0, 0, 5, 5, 0x100, 0x100, 0x100});
  lin.ContentsRead = true;
  lin.Calc = {1, 2, 0, 0.5f, 0.0f, 0.0f, 1.0f, 0, true};
  lin.InputCalibrations = {0.0f, 1.0f, 10.0f, 2.0f, 99.0f};
  lin.IC_Count = 5;
  tables.push_back(lin);

  TLoggerTable gear;
  gear.Name = "Gear";
  gear.Number = 0x10;
  gear.MaxEntries = 4;
  gear.Count = 3;
  gear.Resolution = 8;
  // A string table keeps its entries in Strings, three for Count 3, and Values is not filled.
  gear.Typ = TableTypString;
  gear.Index = 1;
  gear.Strings = {"N", "1", "2"};
  gear.ContentsRead = true;
  tables.push_back(gear);
}

inline TSetting SampleSetting() {
  TSetting s;
  FillSampleLogger(s.LoggerSetting);
  AddSampleInterfaces(s.InterfaceSetting);
  AddSampleChannels(s.ChannelSetting.emplace(), s.LoggerSetting.SamplingRate);
  AddSampleTables(s.TableSetting);
  s.LoggerRead = s.InterfaceRead = s.ChannelRead = s.TableRead = true;
  return s;
}
