#pragma once
// The product information of the instrument control set, one shared object
// every control and the flash timer show as AbInfo.
#include <string>

struct TAbInfo {
  std::string ProductName = "Telvano instrument controls";
  std::string Version = "1.0";
  std::string Company = "Telvano";
  std::string Copyright = "Telvano";
  std::string Comment = "The gauges, meters and recorders of Telvano";
  int NoComp = 0;
};

TAbInfo& SharedAbInfo();
