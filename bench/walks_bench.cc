// The walks over a drawing held in memory, read through the fake host on the
// walk's own thread: what the scan itself costs per byte, for each shape of
// bench/run.sh, without the system's copy.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "drawing/drawing_file.h"
#include "drawing_builder.h"
#include "driver/run.h"
#include "fake_host.h"
#include "platform/host.h"

namespace {

std::string placement_drawing(int groups, int per_group) {
  std::string d;
  put_header(d, "BENCH", groups, 0);
  unsigned slot = 1;
  for (int g = 0; g < groups; g++) {
    put_group(d, per_group);
    for (int i = 0; i < per_group; i++, slot = slot % 399 + 1)
      put_placement(d, (slot * 37) % 399 + 1);
  }
  return d;
}

// Entities of kinds 7, 14 and others in a fixed pseudo-random mix, or all of
// kind 13 with one item.
std::string entity_drawing(int definitions, int entities, bool one_item) {
  std::string d;
  put_header(d, "BENCH", 0, definitions);
  unsigned pick = 1;
  for (int k = 0; k < definitions; k++) {
    put_definition(d, "OBJ" + std::to_string(k % 399), entities, 1 + k % 399);
    for (int e = 0; e < entities; e++) {
      pick = pick * 1103515245u + 12345u;
      unsigned kind = one_item ? 13 : (pick >> 16) % 3 == 0 ? 7 : (pick >> 16) % 3 == 1 ? 14 : 1;
      unsigned length = one_item ? 1 : (pick >> 8) & 0xFF;
      put_entity(d, kind, length, length);
      put_filler(d, trailing_size(kind, length, length));
    }
  }
  return d;
}

void scan_in_memory(benchmark::State& state, const std::string& drawing) {
  fake_host fake;
  fake.files["BENCH.DWG"] = drawing;
  std::FILE* sink = std::tmpfile();
  for (auto _ : state) {
    std::unique_ptr<bill_run> run(new bill_run({fake.services(), sink}));
    benchmark::DoNotOptimize(scan_drawing(run.get(), "BENCH.DWG"));
    std::rewind(sink);
  }
  std::fclose(sink);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) *
                          static_cast<int64_t>(drawing.size()));
}

void BM_Placements(benchmark::State& state) {
  static const std::string drawing = placement_drawing(160, 32767);  // about 60 MiB
  scan_in_memory(state, drawing);
}
BENCHMARK(BM_Placements)->Unit(benchmark::kMillisecond);

void BM_Entities(benchmark::State& state) {
  static const std::string drawing = entity_drawing(2000, 150, false);  // about 60 MiB
  scan_in_memory(state, drawing);
}
BENCHMARK(BM_Entities)->Unit(benchmark::kMillisecond);

void BM_OneItemEntities(benchmark::State& state) {
  static const std::string drawing = entity_drawing(2000, 1500, true);  // about 63 MiB
  scan_in_memory(state, drawing);
}
BENCHMARK(BM_OneItemEntities)->Unit(benchmark::kMillisecond);

void BM_DefinitionsOfOneEntity(benchmark::State& state) {
  static const std::string drawing = entity_drawing(32767, 1, false);
  scan_in_memory(state, drawing);
}
BENCHMARK(BM_DefinitionsOfOneEntity)->Unit(benchmark::kMillisecond);

void BM_GroupsOfOneRecord(benchmark::State& state) {
  static const std::string drawing = placement_drawing(32767, 1);
  scan_in_memory(state, drawing);
}
BENCHMARK(BM_GroupsOfOneRecord)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
