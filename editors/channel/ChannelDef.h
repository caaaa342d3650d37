#pragma once
// The channel initialisation wizard: a predefined sensor formula from
// "FixDef.ini" ([Definitions], one entry a line:
// name=signed,multi,divi,offset,fixmulti,fixdivi,fixoffset,dimension,table,length.post)
// gives a channel its integer calculation, fix formula, signedness, unit and
// number format at once.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class T_Channel;

struct TDefRec {
  std::string Name;  // up to 128 characters
  bool Signed = false;
  std::int32_t Multi = 0, Divi = 0, Offset = 0;
  std::int32_t FixMulti = 0, FixDivi = 0, FixOffset = 0;
  std::string Dimension;  // up to 16 characters
  std::string Tabelle;    // up to 16 characters, not used
  std::int32_t FormatLen = 0, FormatPost = 0;
};

// One entry line; false with the reason for a number that cannot be read.
bool ParseDefinitionLine(const std::string& line, TDefRec& rec, std::string& reason);
// The entries of the [Definitions] section of the file's bytes, in order;
// false with a message naming the line and the reason.
bool ReadDefinitions(const std::string& bytes, std::vector<TDefRec>& defs, std::string& error);

class TChannelDefModel {
 public:
  std::vector<TDefRec> Defs;
  int Chosen = -1;
  // What the steps show.
  bool Signed = false;
  std::int32_t Zaehler = 0, Nenner = 0, OldOffset = 0;
  float NewMultiplicator = 0, NewOffset = 0;
  std::string Dimension;
  int Length = 0, Post = 0;

  void Choose(int index);
  // "***.*" for length 5 and post 1.
  std::string Preview() const;
  // OK: false with "Choose a predefined formula first!" without a choice.
  bool TryOk();
  // The chosen formula with the dimension and format as shown.
  void Apply(T_Channel& channel) const;
};

using TChannelDefWindow = std::function<bool(TChannelDefModel&)>;
void SetChannelDefWindow(TChannelDefWindow window);
TChannelDefWindow CurrentChannelDefWindow();

// Reads "FixDef.ini" from the system folder (any letter case), shows the
// wizard; true when closed with OK (the channel then changed). An unreadable
// file is reported and the wizard does not open.
bool ShowChannelDef(T_Channel& Channel);
// The same with the file given.
bool ShowChannelDefFrom(const std::string& FileName, T_Channel& Channel);
