#pragma once
// The per-call state of the settings text writer and reader. Both run on the
// search thread and on the GUI thread at the same time, so nothing of a
// write or a read lives in process-wide variables: the caller passes one of
// these (or none, for the defaults) and gets the findings back in it.
#include <string>
#include <vector>

// A text field whose content had to be changed so that the settings text
// keeps its structure. Only where it was, never the value.
struct TTextReplacement {
  std::string Section;  // "[300]"
  std::string Key;      // "4"
  std::string Field;    // "Name"
  bool operator==(const TTextReplacement&) const = default;
};

struct TSettingTextContext {
  // Writer: the text is a complete setting for the logger itself; only the
  // form of channel key 4 depends on it.
  bool SettingTextForDevice = false;
  // Reader: a stored shadow setting is being merged into a setting read from
  // the logger; channel keys 4 and 7 then keep what the device sent.
  bool ShadowMergeActive = false;
  // Reader: the text is another device's setting being copied in; what is
  // read is not marked as received from the device.
  bool CopyOption = false;

  // Writer findings.
  std::vector<TTextReplacement> Replacements;
  bool SecretChanged = false;  // a PIN or password was among the replacements

  // Reader: the section and line being read (the last ones afterwards), for
  // error lines. Lines holding secrets are kept as "<hidden>".
  std::string CurrentSection;
  std::string CurrentLine;
};
