// Compression kind 7: the CAN stream.
#include "recorded/StreamMemClass.h"
#include "recorded/Zerteiler.h"

void TZerteiler::SetupStreamChannels() {}

bool TZerteiler::DecompressKind7() { return false; }
