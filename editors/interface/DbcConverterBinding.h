#pragma once
// Run-time binding of the DBC conversion library Dexorn: it is loaded from
// the program's folder at the first conversion and stays loaded until the
// program ends; a failed load is remembered and not tried again.
#include <functional>
#include <string>

// Paths are the file system's bytes. Success shows only in the existence of
// the .LDD file afterwards.
class TDbcConverterBinding {
public:
  using MessageFn = std::function<void(const std::string&)>;

  // libraryFile: absolute path of the library (empty: there is none).
  TDbcConverterBinding(std::string libraryFile, MessageFn showMessage);

  // True when the library is loaded.
  bool LoadDbcConverter();

  // Deletes lddPath and lets the library convert dbcPath into it. A path
  // the library cannot take (over 255 bytes) is refused with a message
  // before anything is deleted or called.
  void CallConvertDbcToLdd(const std::string& dbcPath, const std::string& lddPath);

private:
  std::string libraryFile_;
  MessageFn showMessage_;
  void* handle_ = nullptr;
  bool loaded_ = false;
  bool failed_ = false;
};

// Where every DBC conversion of the program writes its .LDD file:
// "<data folder>/Temp/DbcImport/" (made, the user's alone) + the DBC file's
// base name + ".LDD". Converting deletes the target first, so it never
// names a user's own setting or .LDD file. Empty when the name or the
// folder cannot be used; a folder that cannot be made or taken over is
// told to the user ("Error writing file ...").
std::string DbcConversionTarget(const std::string& dbcPath);

// The program's one binding: Dexorn from the program folder, messages as
// message boxes.
bool LoadDbcConverter();
void CallConvertDbcToLdd(const std::string& dbcPath, const std::string& lddPath);
