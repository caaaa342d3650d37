#pragma once
// Merging action-camera measurements into a logger measurement that carries
// the same synchronisation stamp: the camera's channels are placed into the
// logger's time base at the recorded displacement, the video file is copied
// in, and the channel "VIDEO_FILE_INDEX_0" marks for every scan which video
// covers it.
//
// The channel descriptions are outside input: every channel file name made
// from one stays a single name inside its measurement folder, and channels
// without width or rate are skipped with a log line.
#include <cstdint>
#include <string>

class T_Channels;

// The extension a merged video channel gets, so that its file does not
// collide with the logger's own.
std::string XExtension(const std::string& Extension);

// Merges every matching video measurement of the event folder into MesPath.
// EventPath empty: the translator's event folder. Videos that could not be
// merged are told to the user in one message and not recorded as merged.
void VideoMerger(const std::string& MesPath, const std::string& EventPath = {});
// False (logged, nothing changed) when a channel list is missing or unreadable.
bool MergeVideoMeasurement(const std::string& VideoMes, const std::string& LoggerMes);
bool VideoAlreadyInserted(const std::string& VideoMes, const std::string& LoggerMes);
void RecordVideoInsertion(const std::string& VideoMes, const std::string& LoggerMes);

// Steps of the merge.
void AlignMainSampling(T_Channels& A, T_Channels& B);
std::int64_t FindDisplacement(const T_Channels& A, const std::string& VideoMes);
std::int64_t MaxScansOfMeasurement(const T_Channels& B, const std::string& LoggerMes);
int NextVideoIndex(const std::string& LoggerMes);
