#include "driver/run.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "costs/costs.h"
#include "drawing/drawing_file.h"
#include "drawing/records.h"
#include "drawing/scan.h"
#include "driver/command_line.h"
#include "failure/critical.h"
#include "failure/guarded_read.h"
#include "failure/prompt.h"
#include "platform/host.h"
#include "report/report.h"
#include "tarveld/tables.h"

namespace {

// A file shorter than its header reads as zero bytes beyond its end: an
// empty title and no records.
unsigned char drawing_header[drawing_header_size];
drawing_file drawing;

void print_title() {
  std::fputs("\n\nDrawing: ", out_stream);
  std::fwrite(drawing_header, 1,
              strnlen(reinterpret_cast<const char*>(drawing_header), drawing_header_size),
              out_stream);
}

// A list that did not reach its file must not pass for a finished one.
int output_failed() {
  errno = 0;
  if (std::fflush(out_stream) == 0 && !std::ferror(out_stream)) return 0;
  int code = errno;
  std::fprintf(stderr, "tarveld: cannot write standard output: %s\n",
               code != 0 ? std::strerror(code) : general_failure_reason);
  return 1;
}

}  // namespace

exit_status scan_drawing(const char* name) {
  for (int s = 0; s < slot_capacity; s++) slot_table.slot_qty[s] = 0;
  for (;;) {
    if (!drawing_open(&drawing, name)) {
      report_io_failure(name);
      if (retry_flag) continue;
      return exit_drawing_given_up;
    }
    std::memset(drawing_header, 0, sizeof drawing_header);
    if (!guarded_read(&drawing, drawing_header, drawing_header_size)) {
      drawing_close(&drawing);
      return exit_drawing_given_up;
    }
    if (!dump_names_only) print_title();
    clear_scan_buffers();
    walk_placements(&drawing, header_group_count(drawing_header));
    walk_definitions(&drawing, header_definition_count(drawing_header));
    drawing_close(&drawing);
    retry_flag = 0;
    if (!dump_names_only) print_cost_report();
    return walk_read_given_up ? exit_reads_given_up : exit_completed;
  }
}

int tarveld_run(int argc, char** argv) {
  if (argc < 2) {
    print_usage();
    return output_failed() ? exit_output_failed : exit_usage;
  }
  cost_file_name = "tarveld.dat";
  read_options(argc, argv);
  install_critical_handler();
  if (!dump_names_only) {
    for (int i = 0; i < cost_capacity; i++) cost_table.cost_values[i] = 0.0;
    if (!load_cost_file(cost_file_name)) {
      output_failed();
      return exit_cost_file;
    }
  }
  exit_status status = scan_drawing(argv[1]);
  return output_failed() ? exit_output_failed : status;
}
