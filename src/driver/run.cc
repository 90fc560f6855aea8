#include "driver/run.h"

#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>

#include "dxf/dxf_form.h"
#include "drawing/guarded_read.h"
#include "driver/dxf_drawing.h"
#include "driver/help.h"
#include "report/csv_bill.h"
#include "report/json_bill.h"
#include "report/price.h"
#include "report/report.h"

namespace {

std::string_view header_title(const unsigned char* header) {
  const char* text = reinterpret_cast<const char*>(header);
  return std::string_view(text, strnlen(text, drawing_header_size));
}

void print_title(std::FILE* out, std::string_view title) {
  std::fputs("\n\nDrawing: ", out);
  std::fwrite(title.data(), 1, title.size(), out);
}

// A list that did not reach its file must not pass for a finished one.
int output_failed(std::FILE* out) {
  errno = 0;
  if (std::fflush(out) == 0 && !std::ferror(out)) return 0;
  // A write that failed before this flush left no code that can still be
  // trusted; then the failure alone is said.
  int code = errno;
  if (code != 0) {
    std::fprintf(stderr, "tarveld: cannot write standard output: %s\n", std::strerror(code));
  } else {
    std::fputs("tarveld: cannot write standard output\n", stderr);
  }
  return 1;
}

}  // namespace

void write_bill(bill_run* run, const bill& b) {
  switch (run->options.format) {
    case output_format::csv:
      write_csv_bill(run->env.out, b);
      break;
    case output_format::json:
      write_json_bill(run->env.out, b);
      break;
    case output_format::text:
    case output_format::unknown:
      print_cost_report(run->env.out, b);
      break;
  }
}

bill_run::bill_run(const run_environment& environment) : env(environment) {
  console.host = env.host;
  console.out = env.out;
  scan.out = env.out;
  scan.console = &console;
}

namespace {

// The legacy drawing whose header is read: the "Drawing:" line, the walks,
// the list.
exit_status walk_legacy_drawing(bill_run* run) {
  std::string_view title = header_title(run->drawing_header);
  bool dump = run->options.dump_names_only;
  if (!dump && run->options.format == output_format::text) print_title(run->env.out, title);
  run->scan.dump_names_only = dump;
  start_scan(&run->scan);
  walk_result placements =
      walk_placements(&run->scan, &run->drawing, header_group_count(run->drawing_header));
  walk_result definitions =
      walk_definitions(&run->scan, &run->drawing, header_definition_count(run->drawing_header));
  drawing_close(&run->drawing);
  bool complete = placements == walk_result::completed && definitions == walk_result::completed;
  if (!dump) {
    write_bill(run, price_objects(counted_slots(run->scan.slots), legacy_costs(run->costs), title,
                                  name_encoding::dos_code_page, complete));
  }
  return complete ? exit_completed : exit_reads_given_up;
}

}  // namespace

exit_status scan_drawing(bill_run* run, const char* name) {
  for (;;) {
    if (!drawing_open(&run->drawing, run->env.host, name, run->env.read_ahead)) {
      if (report_io_failure(&run->console, name, run->drawing.last_failure)) continue;
      return exit_drawing_given_up;
    }
    std::memset(run->drawing_header, 0, sizeof run->drawing_header);
    if (guarded_read(&run->console, &run->drawing, run->drawing_header, drawing_header_size) ==
        read_outcome::given_up) {
      drawing_close(&run->drawing);
      return exit_drawing_given_up;
    }
    // The header holds the whole file when the file is shorter.
    unsigned long long taken = drawing_offset(&run->drawing);
    std::size_t head_size = taken < drawing_header_size ? static_cast<std::size_t>(taken)
                                                        : std::size_t{drawing_header_size};
    if (has_dxf_extension(name) || dxf_form_of(run->drawing_header, head_size) != dxf_form::none) {
      return read_dxf_drawing(run, name, head_size);
    }
    return walk_legacy_drawing(run);
  }
}

int tarveld_run(bill_run* run, int argc, char** argv) {
  const run_environment& env = run->env;
  program_question question = asked_about_program(argc, argv);
  if (question != program_question::none) {
    question == program_question::help ? print_help(env.out) : print_version(env.out);
    return output_failed(env.out) ? exit_output_failed : exit_completed;
  }
  if (argc < 2) {
    print_usage(env.out);
    return output_failed(env.out) ? exit_output_failed : exit_usage;
  }
  run->options = read_options(argc, argv, env.host);
  if (!run->options.dump_names_only) {
    if (run->options.format == output_format::unknown) {
      std::string message = std::string("tarveld: unknown format '") + run->options.format_name +
                            "' (text, csv or json)\n";
      env.host->write_console(message.c_str());
      return exit_usage;
    }
    if (run->options.format != output_format::text) {
      // Standard output carries the data and nothing else, byte for byte.
      run->console.console_only = true;
      env.host->binary_output(env.out);
    }
  }
  clear_critical_record(&run->console.critical);
  // A drawing named as DXF is priced by the whole-line rules; any other is
  // priced by the legacy ones, unless its content turns out to be DXF.
  bool dxf_by_name = has_dxf_extension(argv[1]);
  if (!run->options.dump_names_only &&
      !(dxf_by_name ? load_dxf_costs(run)
                    : load_cost_file(&run->console, &run->costs, run->options.cost_file_name))) {
    // The question went to standard output: a list file that cannot hold it
    // says more than the cost file does.
    return output_failed(env.out) ? exit_output_failed : exit_cost_file;
  }
  exit_status status = scan_drawing(run, argv[1]);
  return output_failed(env.out) ? exit_output_failed : status;
}

int tarveld_run(int argc, char** argv, const run_environment& env) {
  bill_run run(env);
  return tarveld_run(&run, argc, argv);
}
