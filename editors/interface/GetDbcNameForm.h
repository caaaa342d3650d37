#pragma once
// The file name prompt of the imports: a name field with a "..." button.
#include <string>

struct TGetDbcNameModel;

// Shows the prompt modally over the main window; FileName := the field.
// True when OK closed it.
bool RunGetDbcNameDialog(const TGetDbcNameModel& model, std::string& FileName);

// The main window is hidden while a converter runs in its own window.
void ShowMainWindowAroundImport(bool show);
