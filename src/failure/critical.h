// Device-level failures (a drive not ready, a write-protected disk, a printer
// out of paper) as DOS reported them through its critical-error interrupt.
// The platform layer hands such a failure back in its host_failure; the
// failure report captures it here and names it from the record. On POSIX no
// call reports one, since every failed call leaves an error code of its own,
// and then nothing is ever pending.
#ifndef TARVELD_CRITICAL_H
#define TARVELD_CRITICAL_H

#include <cstdint>

struct critical_error_state_t {
  std::int16_t crit_pending;   // 1 when recorded since the record was cleared or last taken
  std::uint8_t crit_code;      // the critical-error code: 0 write protect ... 12 general failure
  std::int16_t crit_non_disk;  // 1 for a failure that is not a disk read or write
  std::int16_t crit_writing;   // disk failures: 1 when writing, 0 when reading
  std::uint8_t crit_drive;     // disk failures: 0 = A ... 15 = P
};

// Leaves nothing pending.
void clear_critical_record(critical_error_state_t* record);

// Records a failure from the three values of the DOS interface: AH (bit 7:
// not a disk; bit 0: writing), AL (the drive in its low four bits) and the low
// byte of DI (the code). Only stores. A new failure overwrites the last.
void capture_critical_error(critical_error_state_t* record, unsigned char ah, unsigned char al,
                            unsigned char di_low);

// Returns true when a failure was recorded since the last take, and clears the mark.
bool take_critical_pending(critical_error_state_t* record);

// Builds the text of the recorded failure for the given code ("drive not
// ready reading, driveA") into area, which holds critical_text_size bytes.
constexpr int critical_text_size = 40;
void critical_error_text(const critical_error_state_t& record, int code, char* area);

#endif  // TARVELD_CRITICAL_H
