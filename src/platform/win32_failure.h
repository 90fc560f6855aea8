// How the Win32 layer turns a failed call's system error code into what the
// rest of the program sees. Plain data and string work, with no Windows header,
// so that the tests of every platform can check it through the fake host.
//
// System error codes 19 to 31 (ERROR_WRITE_PROTECT ... ERROR_GEN_FAILURE) are
// the device-level failures that DOS reported through its critical-error
// interrupt, in the same order: code 19 + n is critical-error code n. They are
// handed back as a device failure, with the error code left at 0, so that the
// failure report names them as DOS did ("drive not ready reading, driveA").
// Every other code is handed back as the error code.
#ifndef TARVELD_WIN32_FAILURE_H
#define TARVELD_WIN32_FAILURE_H

#include "platform/host.h"

// The system error codes that the layer and its tests name.
constexpr unsigned long win32_file_not_found = 2;
constexpr unsigned long win32_path_not_found = 3;
constexpr unsigned long win32_too_many_open_files = 4;
constexpr unsigned long win32_access_denied = 5;
constexpr unsigned long win32_invalid_handle = 6;
constexpr unsigned long win32_invalid_access = 12;
constexpr unsigned long win32_invalid_drive = 15;
constexpr unsigned long win32_write_protect = 19;
constexpr unsigned long win32_gen_failure = 31;
constexpr unsigned long win32_sharing_violation = 32;
constexpr unsigned long win32_lock_violation = 33;
constexpr unsigned long win32_io_device = 1117;
// No system code means "result too large", the text of a cost beyond a
// double's range; this one, which no file call returns, carries it.
constexpr unsigned long win32_arithmetic_overflow = 534;

// Where a file lives, as the critical-error capture names it: a drive
// (0 = A), or a device that is not a disk (a printer, a serial port) or a
// place without a drive letter (a network share), for which no drive is named.
struct failure_place {
  unsigned char drive;
  bool non_disk;
};

// The place of a path as given to CreateFile: its drive letter ("C:\x",
// "c:x", "\\?\C:\x", "\\.\C:"), a device ("PRN", "LPT1.TXT", "C:\dir\COM2",
// "\\.\COM1", "CONOUT$"), no drive ("\\server\share\x"), or else the place
// of the current directory, for a path that names no drive of its own.
failure_place win32_place_of(const char* path, failure_place current_directory);

// What a failed call's system code means to the program: a device-level code
// as a device failure at place (writing: the call wrote) with no error code;
// any other code as the error code.
host_failure win32_failure(unsigned long code, failure_place place, bool writing);

// The classic runtime text for a code ("No such file or directory" for 2 and
// 3, ...), or null when the system's own message is the text.
const char* win32_classic_reason(unsigned long code);

#endif  // TARVELD_WIN32_FAILURE_H
