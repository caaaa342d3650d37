#pragma once
// What the "General" page shows of a logger's memory: the figures of the
// memory list, the three size texts, the bar (colour, filled width, the
// write-position mark of a full wrap-around memory), whether a download
// makes sense, and the wrap-around box. Sizes are 64-bit and every division
// is guarded: an impossible figure gives zeros and a red full bar, never a
// fault.
#include "settings/Setting.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// What the recorded-data services tell about a setting.
struct TRecordingFigures {
  std::int32_t VectorSize = 0;
  std::int64_t MaxSeconds = 0;       // the whole memory
  std::int64_t RecordedSeconds = 0;  // recorded so far
};
struct TVectorFigures {
  std::int32_t VectorSize = 0;
  double VectorTime = 0;  // seconds per vector
};

// The text after the vectors per sector.
constexpr int kTextVectorsPerSector = 1001002;

struct TMemoryBarInput {
  bool ChannelRead = false;
  bool Connected = false;       // the logger is reachable (not "Via_Nothing")
  bool MemoryDumpMode = false;  // the main window's memory-dump mode
  std::function<TRecordingFigures()> RecordingTimes;
  std::function<TVectorFigures()> VectorSizeAndInterval;
  // Text 1001002, after the vectors per sector.
  std::string VectorsPerSectorText = "Vectors/Sector";
};

enum class TBarColour { Blue, Green, Red };

struct TMemoryBarView {
  // The memory list: caption and value, in order.
  std::vector<std::pair<std::string, std::string>> Figures;
  std::int64_t Total = 0, Used = 0;
  bool Full = false;
  std::string SizeText, UsedText, FreeText;
  bool DownloadEnabled = false;
  // The bar within a background of BarWidth pixels.
  TBarColour Colour = TBarColour::Blue;
  int FilledWidth = 0;
  bool MarkVisible = false;
  int MarkOffset = 0;  // from the filled part's left
};

// DrawMemoryBar's figures; stores the vector size and time it learnt into
// Setting.Memory.
TMemoryBarView ComputeMemoryBar(TLoggerSetting& Setting, const TMemoryBarInput& Input, int BarWidth);

struct TWrapAroundView {
  bool Active = false;  // box shown, check box ticked
  int SliderMin = 1, SliderMax = 0, SliderValue = 0;
  std::string BlocksText, MemoryText, TimeText;
};

// The slider's range is 1 to the number of banks; a number of blocks held
// outside it widens the range, so that the slider shows what the label and
// the setting hold until the user moves it.
TWrapAroundView ComputeWrapAroundBox(const TLoggerSetting& Setting);
// The number of blocks wrap-around storage takes when it is switched on:
// at least one, at most the banks there are.
std::int32_t WrapAroundBlocks(const TLoggerMemory& Memory);
