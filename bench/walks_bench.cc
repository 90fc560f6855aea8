// The walks over a drawing held in memory, without the system's reads: what
// the scan itself costs per byte, placement records and entities apart.
#include <benchmark/benchmark.h>

#include <string>

#include "drawing/drawing_file.h"
#include "drawing_builder.h"
#include "driver/run.h"
#include "fake_host.h"
#include "platform/host.h"

namespace {

std::string placement_drawing(int groups) {
  std::string d;
  put_header(d, "BENCH", groups, 0);
  unsigned slot = 1;
  for (int g = 0; g < groups; g++) {
    put_group(d, 32767);
    for (int i = 0; i < 32767; i++, slot = slot % 399 + 1) put_placement(d, (slot * 37) % 399 + 1);
  }
  return d;
}

std::string entity_drawing(int definitions, int entities) {
  std::string d;
  put_header(d, "BENCH", 0, definitions);
  unsigned pick = 1;
  for (int k = 0; k < definitions; k++) {
    put_definition(d, "OBJ" + std::to_string(k % 399), entities, 1 + k % 399);
    for (int e = 0; e < entities; e++) {
      pick = pick * 1103515245u + 12345u;
      unsigned kind = (pick >> 16) % 3 == 0 ? 7 : (pick >> 16) % 3 == 1 ? 14 : 1;
      unsigned length = (pick >> 8) & 0xFF;
      put_entity(d, kind, length, length);
      put_filler(d, trailing_size(kind, length, length));
    }
  }
  return d;
}

void scan_in_memory(benchmark::State& state, const std::string& drawing) {
  const host_services* host = install_fake_host();
  fake.files["BENCH.DWG"] = drawing;
  std::FILE* sink = std::tmpfile();
  for (auto _ : state) {
    bill_run run({host, sink});
    scan_drawing(&run, "BENCH.DWG");
    benchmark::DoNotOptimize(run.scan.slots.placement_total);
    std::rewind(sink);
  }
  std::fclose(sink);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(drawing.size()));
}

void BM_Placements(benchmark::State& state) {
  static const std::string drawing = placement_drawing(160);  // about 60 MiB
  scan_in_memory(state, drawing);
}
BENCHMARK(BM_Placements)->Unit(benchmark::kMillisecond);

void BM_Entities(benchmark::State& state) {
  static const std::string drawing = entity_drawing(2000, 150);  // about 60 MiB
  scan_in_memory(state, drawing);
}
BENCHMARK(BM_Entities)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
