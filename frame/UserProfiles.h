#pragma once
// User profiles: one folder per profile below UserDataPath + "Users/",
// named "User" + index + "=" + profile name (older folders without the
// name are renamed when met). Mivo.ini's "All" section gives the current
// profile (LastUserIndex, LastUser).
#include <string>

// "\", "/", "<", ">", ":", "*", "?", '"' and "|" become "_"; trailing
// points are removed.
std::string SanitizeUserName(const std::string& name);

std::string GetCurrentProfileName();
std::string UserFolderName(int index);
// The current profile's "Settings" folder with a trailing "/".
std::string GetUserSettingsDir();

// The profile index in use (-1 until first used); tests reset it.
int CurrentProfileIndex();
void ResetCurrentProfile();
