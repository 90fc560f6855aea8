// What every platform's layer shares: the services in use, the error code.
#include "platform/host.h"

const host_services* host = real_host();
std::FILE* out_stream = stdout;
int io_error_code = 0;

const char* const general_failure_reason = "Unknown error";

void record_io_error(int code) {
  io_error_code = code;
}
