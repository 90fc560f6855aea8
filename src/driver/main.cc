#include <cstdio>

#include "driver/run.h"
#include "platform/host.h"

int main(int argc, char** argv) {
  prepare_host();
  real_host host;
  return tarveld_run(argc, argv, run_environment{host.services(), stdout});
}
