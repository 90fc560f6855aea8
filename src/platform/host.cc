// What every platform's layer shares.
#include "platform/host.h"

const char general_failure_reason[] = "Unknown error";
