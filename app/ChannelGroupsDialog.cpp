/*
 * Maps each bit of two 32-bit masks to one three-state box and back; a grey box sets no bit in
 * either result.
 */
#include "app/ChannelGroupsDialog.h"

TChannelGroupsDialog::TChannelGroupsDialog(std::uint32_t TurnOn, std::uint32_t TurnOff) {
  for (int i = 0; i < 32; ++i) {
    const std::uint32_t b = 1u << i;
    TBoxState s = TBoxState::Grey;
    // With TurnOn 3 and TurnOff 1, box 0 becomes Checked, box 1 stays Grey and the rest are
    // Unchecked.
    if (!(TurnOn & b)) s = TBoxState::Unchecked;
    if (TurnOff & b) s = TBoxState::Checked;
    Boxes[static_cast<std::size_t>(i)] = s;
  }
}

void TChannelGroupsDialog::Close(std::uint32_t& TurnOn, std::uint32_t& TurnOff) const {
  TurnOn = TurnOff = 0;
  for (int i = 0; i < 32; ++i) {
    const std::uint32_t b = 1u << i;
    if (Boxes[static_cast<std::size_t>(i)] == TBoxState::Checked) TurnOn |= b;
    if (Boxes[static_cast<std::size_t>(i)] == TBoxState::Unchecked) TurnOff |= b;
  }
}
