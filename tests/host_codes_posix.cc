/*
 * Gives tests the errno value that stands for each portable cause; a value outside the enumeration
 * passes the switch and comes back as EIO.
 */
#include <cerrno>

#include "host_codes.h"

int host_error_code(failure_cause cause) {
  switch (cause) {
    case failure_cause::not_found:
      return ENOENT;
    case failure_cause::too_many_open:
      return EMFILE;
    case failure_cause::access_denied:
      return EACCES;
    case failure_cause::bad_handle:
      return EBADF;
    case failure_cause::invalid_drive:
      return EXDEV;
    case failure_cause::device_error:
      return EIO;
    case failure_cause::range:
      return ERANGE;
  }
  return EIO;
}
