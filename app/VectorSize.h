#pragma once
// A recording logger keeps one sampling vector per memory sector: after
// channels or rates changed, the rates are lowered until the vector fits
// again. Settings files (".LDD") and the compressed recording modes are
// left alone.
class TBasicLogger;

// Whether the logger's vector is checked at all: a recording address
// (address and 15 = 1), not a file logger of an ".LDD" file, compression
// outside 4..11.
bool VectorSizeMatters(const TBasicLogger& Logger);
// Checks the vector (the download service's recording times) and lowers the
// rates when it is larger than 512 bytes. The caller holds the collection's
// lock.
void CheckVectorSize(TBasicLogger& Logger);
