/*
 * Builds DBC text in memory from nothing but the arguments, so equal arguments give equal input
 * for each benchmark run. Messages come first and the lines that refer to them by id and signal
 * name follow.
 */
#pragma once
// Generated CAN databases for the conversion benchmarks.
#include <string>

namespace benchdbc {

// N messages of eight signals each, with comments, cycle times and value
// types; 1024 messages make about 1 MB.
inline std::string GenerateDbc(int messages) {
  std::string dbc = "VERSION \"\"\r\n\r\nNS_ :\r\n\tCM_\r\n\tBA_\r\n\r\nBS_:\r\n\r\nBU_: ECU GW\r\n\r\n";
  for (int m = 0; m < messages; ++m) {
    // Bit 31 marks an extended id in DBC files; every third message has it. Message 1 gets 257,
    // message 3 gets 259 + 2147483648 = 2147483907, which needs more than a 32-bit int.
    const long long id = 0x100 + m + (m % 3 == 0 ? 0x80000000LL : 0);
    dbc += "BO_ " + std::to_string(id) + " Message" + std::to_string(m) + ": 8 ECU\r\n";
    if (m % 4 == 0) dbc += " SG_ Mux M : 0|8@1+ (1,0) [0|255] \"\" GW\r\n";
    for (int s = 0; s < 8; ++s) {
      dbc += " SG_ Signal" + std::to_string(m) + "_" + std::to_string(s);
      if (m % 4 == 0) dbc += " m" + std::to_string(s);
      // Position, length, byte order and sign vary with s: 0 gives 8|7@1+, 1 gives 15|8@0-.
      dbc += " : " + std::to_string(8 + s * 7) + "|" + std::to_string(7 + s) +
             (s % 2 ? "@0-" : "@1+") + " (0.125,-40) [-40|215] \"Unit_rpm\" GW\r\n";
    }
    dbc += "\r\n";
  }
  for (int m = 0; m < messages; ++m) {
    // Must stay the same formula as above, or these lines would refer to messages that do not
    // exist.
    const long long id = 0x100 + m + (m % 3 == 0 ? 0x80000000LL : 0);
    for (int s = 0; s < 8; ++s)
      dbc += "CM_ SG_ " + std::to_string(id) + " Signal" + std::to_string(m) + "_" + std::to_string(s) +
             " \"Comment of signal " + std::to_string(s) + "\";\r\n";
    dbc += "BA_ \"GenMsgCycleTime\" BO_ " + std::to_string(id) + " " + std::to_string(10 + m % 90) + ";\r\n";
    dbc += "SIG_VALTYPE_ " + std::to_string(id) + " Signal" + std::to_string(m) + "_7 : 1;\r\n";
  }
  return dbc;
}

// `count` signals with a comment each, `perMessage` to a message.
inline std::string GenerateCommentedSignals(int count, int perMessage) {
  std::string dbc;
  std::string comments;
  for (int i = 0; i < count; ++i) {
    // perMessage must not be 0. With 4 per message, signal 5 falls into id 257.
    const int id = 0x100 + i / perMessage;
    if (i % perMessage == 0) dbc += "BO_ " + std::to_string(id) + " M" + std::to_string(id) + ": 8 ECU\r\n";
    const std::string name = "Signal" + std::to_string(i);
    // Start bits run from 0 to 55, so eight bits always fit into the 64 of a message.
    dbc += " SG_ " + name + " : " + std::to_string(i % 56) + "|8@1+ (0.5,-20) [0|0] \"km/h\" GW\r\n";
    comments += "CM_ SG_ " + std::to_string(id) + " " + name + " \"Comment of " + name + "\";\r\n";
  }
  return dbc + "\r\n" + comments;
}

}  // namespace benchdbc
