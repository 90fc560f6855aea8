// The DXF count of a drawing read in pieces on threads against the same
// drawing read from its first byte on one: the input's first bytes choose
// where the pieces begin, their size, the threads and whether layers and an
// attribute tag are read; the rest is the drawing, a regular file of the
// fake host. Outcome, failure text, the missing 0 EOF, the objects and every
// placement with its event number must be the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "drawing/drawing_blocks.h"
#include "drawing/drawing_file.h"
#include "dxf/dxf_count.h"
#include "dxf_files.h"
#include "fake_host.h"

namespace {

void check(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "dxf_pieces_fuzzer: %s\n", what);
    std::abort();
  }
}

dxf_count_result count(const std::string& drawing, const dxf_count_options& options,
                       const dxf_piece_plan* plan_shape) {
  fake_host fake;
  fake.regular_files = true;
  fake.files["PLAN.DXF"] = drawing;
  operator_console console;
  console.host = fake.services();
  drawing_file f;
  check(drawing_open(&f, fake.services(), "PLAN.DXF", 64), "the drawing does not open");
  drawing_blocks source(&console, &f);
  dxf_piece_plan plan = {&console, &f, 1, 0, 0};
  if (plan_shape != nullptr) {
    plan.threads = plan_shape->threads;
    plan.first_piece = plan_shape->first_piece;
    plan.piece_size = plan_shape->piece_size;
  }
  dxf_count_result r = count_dxf(&source, options, plan_shape != nullptr ? &plan : nullptr);
  drawing_close(&f);
  return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  dxf_piece_plan shape = {nullptr, nullptr, 2u + data[2] % 3u, 1u + data[0] * 4u + data[1] % 4u,
                          8u + data[1] * 2u};
  dxf_count_options options;
  if (data[3] & 1) options.layers = true;
  if (data[3] & 2) options.tags = {"PART"};
  std::string drawing(reinterpret_cast<const char*>(data) + 4, size - 4);
  dxf_count_result one = count(drawing, options, nullptr);
  dxf_count_result many = count(drawing, options, &shape);
  check(one.outcome == many.outcome, "the outcome differs");
  check(one.failure == many.failure, "the failure differs");
  check(one.missing_eof == many.missing_eof, "the missing 0 EOF differs");
  check(one.objects.size() == many.objects.size(), "the objects differ in number");
  for (std::size_t i = 0; i < one.objects.size(); i++) {
    check(one.objects[i].name == many.objects[i].name, "a name differs");
    check(one.objects[i].quantity == many.objects[i].quantity, "a quantity differs");
    check(one.objects[i].defined == many.objects[i].defined, "a definition differs");
  }
  check(placements_text(one.placements) == placements_text(many.placements),
        "the placements differ");
  return 0;
}
