#pragma once
// The serial line settings of an open tty, through termios2 so that any
// rate (144000, 576000, 1152000 ...) can be set with BOTHER. Kept apart from
// the transport because <asm/termbits.h> and <termios.h> cannot be included
// together.
#include <cstddef>

namespace serialline {

// Raw 8N1, receiver on, modem lines ignored, no flow control, non-canonical
// reads that return at once (the transport waits with poll). Returns false
// with errno set when the tty refuses.
bool ConfigureRaw(int fd);

// Sets input and output rate to baud (standard or not). False with errno.
bool SetRate(int fd, int baud);

// The output rate the tty is set to, 0 when it cannot be read.
int GetRate(int fd);

// Takes the tty for this open file alone (TIOCEXCL).
bool SetExclusive(int fd);

// Gives the exclusive use up and closes the tty. The flag outlives the
// file on a tty that stays open elsewhere (a pseudo-terminal's master), so
// without this the port could not be opened again.
void CloseExclusive(int fd);

// Discards what waits in the kernel's input and output queues.
bool FlushBoth(int fd);
// Drops what came in and was not read; what is on its way out stays.
bool FlushInput(int fd);

// Bytes waiting in the kernel's input / output queue; -1 on error.
int InputQueued(int fd);
int OutputQueued(int fd);

}  // namespace serialline
