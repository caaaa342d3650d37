#pragma once
// The data sheet of a measurement (".HED"): a copy of the logger's
// permanent data sheet whose kilometre figures were advanced by the run,
// with the download facts, counter readings, weather, lap times, video
// frame rate and a sealed program information section.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "settings/Setting.h"

class TIniDatei;

// The seal of [INFO_ZORQ]: a fixed key of 33 characters and a shift period,
// part of the file format. Every writer and checker of the seal uses these.
inline constexpr char kSpecSheetSealKey[] = "Qv7#Lm2xR9!tKp4wZc8NbY1sHj6@Fd3Ge";
inline constexpr int kSpecSheetSealPeriod = 13;
static_assert(sizeof(kSpecSheetSealKey) == 34, "the seal key has 33 characters");

// The user entry of chosen data-sheet groups after a download (true: OK).
// Until a window installs one, nothing is asked.
void SetSpecSheetUserEntryFunction(std::function<bool(TIniDatei& SpecSheet)> fn);
std::function<bool(TIniDatei& SpecSheet)> CurrentSpecSheetUserEntryFunction();

void SpecSheetWriter(TSetting& Setting, const std::string& HedFileName, const TDownloadInfo& Info);

// Every "(<integer>km)" of the file's lines advanced by Km.
void AdjustKmNumbers(const std::string& FileName, int Km);
void AdjustKmLine(const std::string& Line, int Km, std::string& Result);

std::int64_t RunLength(TSetting& Setting);
int RunTotal(TSetting& Setting);
int RunRecording(TSetting& Setting);

void WriteCounterValues(TSetting& Setting, TIniDatei& Ini);
void WriteDownloadSection(TSetting& Setting, TIniDatei& Ini, const TDownloadInfo& Info, int Km);
void UpdateWeather(TIniDatei& Ini);
void UpdateLaptimes(TIniDatei& Ini, const std::string& HedFileName, TSetting& Setting);
void WriteInfoSection(TIniDatei& Ini, const TDownloadInfo& Info);

// The seal of a section's "key=value" lines (Windows-1252 texts).
std::uint32_t SectionChecksum(const std::vector<std::string>& Lines);
void WriteSectionChecksum(TIniDatei& Ini, const std::string& Section);

// Minutes, ":", seconds with Decimals places ("1:23.457").
std::string FormatLapTime(int Decimals, double Seconds);
