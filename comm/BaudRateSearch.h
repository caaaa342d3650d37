#pragma once
// The search for devices that do not answer at their port's rate: on every
// serial device data source (not TCP, not an Atmel USB port) the devices
// that answer at another rate are set to the port's rate.
#include "comm/LoggerDataSource.h"

class TLoggerSystemCollection;

// GeraetTry: the search addresses (0 stands for the addresses that answer).
// Reports with 1046/9 at the start, 10, 12, 13 per device and 3 at the end.
void SearchOtherBaudRates(TLoggerSystemCollection& Collection, const TAdressenSet& GeraetTry, bool AutoDownload);
