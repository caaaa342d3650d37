#pragma once
// The direct CAN routing entries of a CAN or CCP interface without widgets.
// A routing word holds the identifier in bits 0-28, the destination bus's
// index in the frame's bus list in bits 29-30 and the identifier type in
// bit 31. A frame writes back the word it loaded, changed only in what the
// user edited; a read-only frame writes nothing.
#include <cstdint>
#include <string>
#include <vector>

#include "frame/PictureRule.h"
#include "settings/Interface.h"

struct TSetting;

struct TRouteFrameState {
  std::int32_t Loaded = 0;
  bool Extended = false;
  std::int64_t Id = 0;
  std::vector<std::string> Buses;
  int Bus = -1;  // selected bus item; -1: none
  bool BusEnabled = false;
  bool ReadOnly = true;
  bool TypeEdited = false, IdEdited = false, BusEdited = false;
  int Digits() const { return Extended ? 8 : 3; }
};

// The routing list of a CAN, CCP or CCP V2 interface; nullptr for others.
std::vector<std::int32_t>* RouteList(TInterface& Interface);
const std::vector<std::int32_t>* RouteList(const TInterface& Interface);

// The buses a route may lead to: the names of the setting's other interfaces
// of kinds 1, 5 and 6, at most four.
std::vector<std::string> RouteBuses(const TSetting& Setting, const TInterface& Interface);
TRouteFrameState LoadRoute(const TSetting& Setting, const TInterface& Interface, std::int32_t Word);
// The user's edits. "Base" reduces the identifier to its low 11 bits.
void SetRouteType(TRouteFrameState& State, bool Extended);
void SetRouteId(TRouteFrameState& State, std::int64_t Id);
void SetRouteBus(TRouteFrameState& State, int Bus);
std::int32_t StoreRoute(const TRouteFrameState& State);
// The identifier field takes what its type holds: 3 hexadecimal digits up
// to 7FFh for "Base", 8 up to 1FFFFFFFh for "Extended" (as many as a
// loaded identifier has where it is wider); and shows the identifier with
// all its digits.
TPictureRule RouteIdRule(const TRouteFrameState& State);
std::string RouteIdText(const TRouteFrameState& State);
