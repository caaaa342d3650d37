#pragma once
// The suite's helper libraries (help, about box, file selection) and the
// window-handle handshake between the program and the libraries it loads.
// A library is loaded once, by absolute path from the program's folder
// only, and stays loaded until the program ends.
#include <cstdint>
#include <string>
#include <string_view>

// The handshake every module of the suite exports: another module hands
// over its main window and application window handles.
extern "C" {
void SetMainFormHandle(std::int32_t handle);
void SetMainApplicationHandle(std::int32_t handle);
}

std::int32_t GetMainFormHandle();
std::int32_t GetMainApplicationHandle();

// The name a library is listed under: the file name (the whole path when
// keepPath is set) in upper case with the extension ".DLL".
std::string HelperListName(std::string_view libName, bool keepPath);

// The file that stands for a listed library: the program folder + the base
// name + ".so", found without regard to case. With keepPath the given
// folder must be the program folder. Empty when there is none.
std::string HelperLibraryFile(std::string_view libName, bool keepPath);

// A sibling program of the suite ("Ferrago.EXE"): the program folder's file
// of that base name, with or without ".EXE", in any letter case; never
// looked for on PATH. Empty when there is none.
std::string SiblingProgramFile(std::string_view programName);

// Loads the library on first use (calling its SetMainFormHandle and
// SetMainApplicationHandle exports when it has them) and returns the
// address of the export; nullptr when the library or the export is missing.
void* LoadHelperDll(std::string_view exportName, std::string_view libName, bool keepPath);

// F1 help through the help library; a missing library gives its message.
void HelpForwarder(int helpId);
// The about box of the about-box library Quorvel.
void ShowAboutWindow();

// Context help pages by help number, from AppDataPath +
// "HelpDir\Telvano\HelpID_To_Filename.ini".
void OpenHelpIdIni();
std::string HelpFileOfId(int helpId);
// The main window shows the page (when its help panel is active) through
// the viewer it registers; the number is kept in every case.
using HelpPageViewer = void (*)(const std::string& file);
void SetContextHelpViewer(HelpPageViewer viewer);
void SetHelpPanelActive(bool active);
void ShowContextHelp(int helpId);
int LastHelpId();
void CloseHelpIdIni();

// Block copy that gives the target the source's times and permissions.
// 0 success; 1 source unreadable, 2 target not created, 3 read error,
// 4 write error or short write, 5 source times unreadable. A failed copy
// leaves no target behind.
int CopyFileSimple(const std::string& source, const std::string& target);
bool PathIsDirectory(const std::string& path);

// The folder of the running program with a trailing "/".
std::string ProgramFolder();
