// The host's error codes for the causes that tests name portably.
#ifndef TARVELD_HOST_CODES_H
#define TARVELD_HOST_CODES_H

enum class failure_cause {
  not_found,
  too_many_open,
  access_denied,
  bad_handle,
  invalid_drive,
  device_error,
  range
};

// This platform's code for the cause (ENOENT, or ERROR_FILE_NOT_FOUND, ...).
int host_error_code(failure_cause cause);

#endif  // TARVELD_HOST_CODES_H
