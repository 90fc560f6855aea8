#include <cstdio>

#include "driver/run.h"
#include "platform/host.h"

int main(int argc, char** argv) {
  prepare_host();
  run_environment env{real_host(), stdout};
  env.dxf_threads = forced_dxf_threads();
  return tarveld_run(argc, argv, env);
}
