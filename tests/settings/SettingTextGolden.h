/*
 * Keeps the expected text as lists of lines, one function per block of sections, so that a test
 * can compare a single block or put further lines between two of them. GoldenSettingText chains
 * the blocks in rising section order and hands the result to JoinLines, which adds the line ends.
 * Since the comparison is byte for byte, a changed comma, hex digit or line order in a list fails
 * the tests built on it.
 */
#pragma once
// The settings text of SampleSetting() as the writer must produce it,
// derived line by line from the format rules (no trailer).
#include <string>
#include <vector>

// Every line gets CR LF, the last one too, so joined blocks can be concatenated directly. An empty
// list gives an empty string.
inline std::string JoinLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& l : lines) text += l + "\r\n";
  return text;
}

// Section numbers and numeric items are hexadecimal: [10A] follows [109], and 1F4 is 500. The
// character \x7F holds the place of an empty text, so the items after it keep their positions.
// Some lines end without a comma, such as 3=00:11, and must stay that way.
inline std::vector<std::string> GoldenInterfaceLines() {
  return {
      "[100]", "1=1,45,5,0,1F4,A,1,CAN 1,", "2=7FF,1FFFFFFF,0,1C,0,100,2,3E8,8,4,", "3=101,102,", "8=80000200,",
      "9=C,28,2,101,64,32,102,C8,19,",
      "[101]", "1=2,1000,0,0,1C200,0,0,SIO,", "2=AA,10,1,2,3,4,5,1,2,1,2,1,", "3=300,301,0,", "4=1,3,200,A,",
      "[102]", "1=3,0,0,0,0,0,0,LAN,", "2=C0,A8,1,A,", "3=C0,A8,1,1,", "4=FF,FF,FF,0,", "5=0,11,22,33,44,55,",
      "6=1388,1,2,3,",
      "[103]", "1=4,0,0,0,FA,0,0,RF,", "2=5,364,FFFFFFFD,", "3=1,2,", "4=7,2,FSK,GFSK", "8=7D,FA,", "9=10,",
      "A=FFFFFFFD,0,A,",
      // burst mode true: bit 2 joins the format 1
      "[104]", "1=5,0,0,0,1F4,0,0,CCP,", "2=10,7E0,7E8,5,", "3=1,2,", "4=3,", "5=A,", "6=8,", "8=200,",
      // burst mode false: bit 2 leaves the format 6
      "[105]", "1=6,0,0,0,1F4,0,0,CCP2,", "2=11,7E1,7E9,2,", "3=301,", "4=4,", "5=5,", "6=6,", "7=7,",
      "[106]", "1=7,0,0,0,0,0,0,GSM,", "2=1234,internet,\x7F,pw;x,", "3=ftp.example,21,user,\x7F,/data,log.txt,",
      "[107]", "1=8,0,0,0,0,0,0,BTC,", "2=1,1,AA:BB,Cam,", "3=00:11",
      "[108]", "1=9,0,0,0,0,0,0,BTP,", "3=\x7F",
      "[109]", "1=A,0,0,0,0,0,0,Cam,", "2=1,2,3,4,5,6,7,", "3=10,C123,Hero,\x7F,", "4=Video,Photo,", "5=1080p,",
      "6=30,60,", "7=Wide,", "9=Up,", "A=CHANNELS,", "B=1,3,", "C=11:22,",
      "[10A]", "1=0,0,0,0,0,0,0,none,",
      "[10B]", "1=C,0,0,0,0,0,0,X,",
  };
}

// In key A the literal is split after \xB0 because a hex escape takes in every hex digit that
// follows, and the C would become part of it.
inline std::vector<std::string> GoldenLoggerLines() {
  return {
      "[200]",
      "1=Kart 1,3E8,3,1,2,10,2,info ,",
      "2=20,2,1,0,FFFFFFFF,5,100,3,",
      "3=1,1234,0,FFFF,2,10000,8,4,40,80,1,2,3,4,5,6,",
      "4=01.02.2020,12:00,7,1A2B,105,F42400,3,4,5,6,7,8,9,A,B,FW,200,1,2,Boot,\x7F,10:00,",
      "5=1,2D00,E101,400,FFFFFFFF,",
      "6=2580,1C200,",
      "7=1,2,",
      "8=%5.1f,%3d",
      "9=1,2,3,4,5,F,64,",
      "A=V,mV,\xB0" "C",
      "B=3,1,Race,Test,Off",
      "B2=Gear,2,Auto,Manual",
      "C=20,8,5,40,10,",
      "D=2020,02,01,12,30,45,",
      "E=FFFFFFA6,0,B4,7,",
      "10=3,4,2,1,1,2,3,",
      "11=64,C8,",
      "110=1,2,4,",
      "111=",
      "112=8,",
      "13=Core,CAN,",
  };
}

// Kept apart from the later channels so that the reader test can insert the lines of [301] after
// it.
inline std::vector<std::string> GoldenChannel0Lines() {
  return {
      "[300]",
      "1=2,10,80,0,A,C,3E8,123,0,0,",
      "2=30,0,0,10,FF0,20,FE0,",
      "3=5,2,FFFFFF9C,40200000,437A0000,0,3F800000,0,FFF,",
      "4=Speed,km/h,\x7F,3,\"Hall, 2 wire\",4,SN1,",
      "5=0,51,2,3,0,12C,",
      "6=2,W,Zorq,A01,,1,",
      "7=80000001,FF,0,42C80000,1,",
      "9=FFFFFFFE,8000,7FFF,",
      "A=1,FFFF,0,0,",
      "8=abc,",
      "F=1,2,",
      "C=FFFF,0,0,",
  };
}

// Starts at [302]: position 1 has no section here, and the numbers after the gap do not move up.
inline std::vector<std::string> GoldenChannel2And3Lines() {
  return {
      "[302]",
      "1=4,0,80,1,1,20,3E8,0,2,3,",
      "2=100,2000,1,0,0,0,0,",
      "3=1,1,0,3F800000,0,0,3F800000,2,FFFFFFFF,",
      "4=\x7F,bar,m,0,\"\x7F\",0,\x7F,",
      "5=1,C3,0,0,0,0,",
      "6=4,F,Zorq,A03,Tab,3,",
      "7=0,0,C1200000,41200000,0,",
      "B=123456789A,0,10,1,2,3,4,5,0,0,6,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,",
      "[303]",
      "1=1,0,0,0,64,1,3E8,0,0,0,",
      "2=0,0,0,0,0,0,0,",
      "3=1,1,0,3F800000,0,0,3F800000,",
      "4=unknown,\x7F,\x7F,0,\"\x7F\",0,\x7F,",
      "5=0,51,0,0,0,0,",
      "6=1,W,Zorq,,,4,",
      "7=0,0,0,0,0,",
  };
}

// In key 2 of [402], value#n stands for the value and n repeats: 0#2, 5#1 and 100#2 give 3 + 2 + 3
// = 8 entries, the entry count 8 in key 1.
inline std::vector<std::string> GoldenTableLines() {
  return {
      "[402]", "1=8,5,10,Lin,1,0,3,", "2=0#2,5#1,100#2,", "3=1,2,0,3F000000,0,0,3F800000,0,",
      "4=0,3F800000,41200000,40000000,",
      "[410]", "1=4,3,8,Gear,200,1,0,", "2=N,1,2,",
  };
}

// The order of the parts is part of the expected result.
inline std::string GoldenSettingText() {
  std::vector<std::string> all = GoldenInterfaceLines();
  for (auto part : {GoldenLoggerLines(), GoldenChannel0Lines(), GoldenChannel2And3Lines(), GoldenTableLines()})
    all.insert(all.end(), part.begin(), part.end());
  return JoinLines(all);
}
