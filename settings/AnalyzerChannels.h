#pragma once
// The channel choices shared with the separate analysis program through
// "Channels.txt" in the user's settings folder: the number format (digits
// before and after the point) and the display group with colour and limits.
// One section per channel, named by the channel's name; key "5" carries the
// channel's group-5 values, key "7" its group-7 values (settings text
// encoding). Everything else in that file belongs to the analysis program
// and is left as it is.
#include <string>

class T_Channel;
class T_Channels;

// The file's full name; empty when there is no user settings folder.
std::string AnalyzerChannelsFileName();
// Only while [Special] ReadFromAnalyzer is on and the file exists: takes the
// format digits and the display group, colour and limits of the channel's
// section; true when key "5" or "7" was applied.
bool ReadAnalyzerChannel(T_Channel& Channel);
// The same for every channel (the callers check the program setting).
void ReadAnalyzerChannels(T_Channels& Channels);
// Hands the channels' format digits and display groups back to the file,
// changing only those values.
void WriteAnalyzerChannels(T_Channels& Channels);
