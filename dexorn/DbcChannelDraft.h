#pragma once
// The fields of a channel record that the DBC conversion sets, laid out as in
// the channel record, until the conversion fills the record itself.
#include <cstdint>
#include <string>

struct DbcChannelDraft {
  struct {
    int32_t Typ = 0, SubTyp = 0, Mode = 0, Status = 0;
    float Sampling = 0;
    int32_t Resolution = 12, MainSampling = 0;
  } Status;
  struct {
    int32_t P1 = 0, P2 = 0, P3 = 0;
  } Params;
  struct {
    struct {
      float M1 = 0, M2 = 0, D1 = 0, D2 = 0;
    } Calibration;
    int32_t DataType = 0;
    bool GotDataType = false;
  } Calc;
  struct {
    std::string Name = "unknown ", Dimension, SensorInfo;
  } Name;
  struct {
    struct {
      uint8_t Post = 1, Pre = 5;
    } Format;
  } Format;
};
