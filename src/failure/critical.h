// Device-level failures (a drive not ready, a write-protected disk, a printer
// out of paper) as DOS reported them through its critical-error interrupt. The
// platform layer feeds the capture wherever its system reports such failures;
// on POSIX nothing does, since every failed call leaves an error code of its
// own, and then nothing is ever pending.
#ifndef TARVELD_CRITICAL_H
#define TARVELD_CRITICAL_H

#include <cstdint>

struct critical_error_state_t {
  std::int16_t crit_pending;   // 1 when recorded since installation or the last take
  std::uint8_t crit_code;      // the critical-error code: 0 write protect ... 12 general failure
  std::int16_t crit_non_disk;  // 1 for a failure that is not a disk read or write
  std::int16_t crit_writing;   // disk failures: 1 when writing, 0 when reading
  std::uint8_t crit_drive;     // disk failures: 0 = A ... 15 = P
};
extern critical_error_state_t critical_error_state;

// Starts with nothing pending. Called once at start-up.
void install_critical_handler();

// Records a failure from the three values of the DOS interface: AH (bit 7:
// not a disk; bit 0: writing), AL (the drive in its low four bits) and the low
// byte of DI (the code). Only stores: no output, no I/O, no allocation, so it
// is safe wherever the platform learns of the failure. A new failure
// overwrites the last.
void capture_critical_error(unsigned char ah, unsigned char al, unsigned char di_low);

// Returns 1 when a failure was recorded since the last take, and clears the mark.
int take_critical_pending();

// Builds the text of the recorded failure for the given code ("drive not
// ready reading, driveA") and asks "try again [Y/N]?" with *answer.
void describe_critical_error(int code, unsigned char* answer);

// Builds that text into area (at least critical_text_size bytes).
constexpr int critical_text_size = 40;
void critical_error_text(int code, char* area);

#endif  // TARVELD_CRITICAL_H
