/*
 * Runs tarveld with the system's arguments and standard output, returning its exit status.
 */
#include <cstdio>

#include "driver/run.h"
#include "platform/host.h"

int main(int argc, char** argv) {
  prepare_host();
  real_host host;
  run_environment env{host.services(), stdout};
  env.dxf_threads = forced_dxf_threads();
  return tarveld_run(argc, argv, env);
}
