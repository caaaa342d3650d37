/*
 * Builds the entries of an interface list and finds them by position. The kind number selects the
 * record type, and GetOrAddInterface falls back to AddInterface for an index outside the list.
 */
#include "settings/Interface.h"

TInterfaceAdditional MakeInterfaceRecord(int kind) {
  switch (kind) {
    case 1: return TCanInterface{};
    case 2: return TSerialInterface{};
    case 3: return TTcpInterface{};
    case 4: return TRadioInterface{};
    case 5: return TCcpInterface{};
    case 6: return TCcpVariantInterface{};
    case 7: return TGsmInterface{};
    case 8: return TBtCentralInterface{};
    case 9: return TBtPeripheralInterface{};
    case 10: return TGoProInterface{};
    default: return std::monostate{};
  }
}

TInterface& AddInterface(TIntArray& interfaces, int kind) {
  TInterfaceComponent& c = interfaces.emplace_back();
  c.Data.Typ = kind;
  c.Data.Additional = MakeInterfaceRecord(kind);
  // The reference points into the vector, so a later append may invalidate it. Kind 11 gives Typ
  // 11 with an empty record.
  return c.Data;
}

TInterface& GetOrAddInterface(int index, TIntArray& interfaces, int kind) {
  if (index >= 0 && static_cast<std::size_t>(index) < interfaces.size()) return interfaces[index].Data;
  return AddInterface(interfaces, kind);
}

void FreeInterfaces(TIntArray& interfaces) {
  while (!interfaces.empty()) interfaces.pop_back();
}
