/*
 * Turns each portable cause into the matching Win32 error constant, cast to int for the signature
 * shared by all hosts.
 */
#include "host_codes.h"
#include "platform/win32_failure.h"

int host_error_code(failure_cause cause) {
  switch (cause) {
    case failure_cause::not_found:
      return static_cast<int>(win32_file_not_found);
    case failure_cause::too_many_open:
      return static_cast<int>(win32_too_many_open_files);
    case failure_cause::access_denied:
      return static_cast<int>(win32_access_denied);
    case failure_cause::bad_handle:
      return static_cast<int>(win32_invalid_handle);
    case failure_cause::invalid_drive:
      return static_cast<int>(win32_invalid_drive);
    case failure_cause::device_error:
      return static_cast<int>(win32_io_device);
    case failure_cause::range:
      return static_cast<int>(win32_arithmetic_overflow);
  }
  // Reached only by a value outside the enumeration, since each of the seven causes returns from
  // its own case.
  return static_cast<int>(win32_io_device);
}
