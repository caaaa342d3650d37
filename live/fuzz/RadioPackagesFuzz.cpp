// Random bytes through the ring buffer and the framing and check of a
// small telemetry setting (two 16-bit channels and one 8-bit channel).
#include <cstddef>
#include <cstdint>

#include "live/RadioInput.h"
#include "settings/ChannelFunctions.h"
#include "settings/Channels.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static T_Channels* list = [] {
    auto* l = new T_Channels;
    l->SetLength(3);
    const float rates[] = {100, 50, 10};
    const int bits[] = {16, 16, 8};
    for (int i = 0; i < 3; ++i) {
      T_Channel& ch = *l->GetObject(i);
      ClearChannel(ch, 100);
      ch.Data.Status.Sampling = rates[i];
      ch.Data.Status.Resolution = bits[i];
      ch.SetSwitchedOn(true);
    }
    return l;
  }();
  TRadioInput radio;
  radio.Notice = [](bool) {};
  radio.SetChannels(*list, 3, size > 0 ? data[0] % 40 : 5);
  TKomRingPuffer ring(512, TRingBufferRates{});
  std::size_t pos = 1;
  while (pos < size) {
    const std::size_t chunk = std::min<std::size_t>(size - pos, 1 + data[pos - 1] % 97);
    ring.EnQueue(data + pos, static_cast<int>(chunk));
    pos += chunk;
    radio.ProcessRingBuffer(ring);
  }
  while (radio.ProcessRingBuffer(ring) > 0) {
  }
  return 0;
}
