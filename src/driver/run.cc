#include "driver/run.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "drawing/guarded_read.h"
#include "report/price.h"

namespace {

// A list that did not reach its file must not pass for a finished one.
int output_failed(const run_environment& env) {
  errno = 0;
  if (std::fflush(env.out) == 0 && !std::ferror(env.out)) return 0;
  // A write that failed before this flush left no code that can still be
  // trusted; then the failure alone is said.
  int code = errno;
  std::string message = "tarveld: cannot write standard output";
  if (code != 0) message += std::string(": ") + std::strerror(code);
  message += "\n";
  env.host->write_error(message.c_str());
  return 1;
}

// What the run writes while a format counts: the "Drawing:" line of the
// printed list, and the names of -O each followed by a line "0".
class run_observer : public count_observer {
 public:
  explicit run_observer(bill_run* run) : run_(run) {}
  void title_known(std::string_view title) override {
    if (run_->options.dump_names_only || run_->options.format->data) return;
    std::fputs("\n\nDrawing: ", run_->env.out);
    std::fwrite(title.data(), 1, title.size(), run_->env.out);
  }
  void object_name(std::string_view name) override {
    std::fwrite(name.data(), 1, name.size(), run_->env.out);
    std::fputs("\n0\n", run_->env.out);
  }

 private:
  bill_run* run_;
};

// The account, after the bill: one line each on standard error.
void say_account(bill_run* run, const std::vector<std::string>& account) {
  for (const std::string& text : account) {
    std::string line = "tarveld: " + text + "\n";
    run->env.host->write_error(line.c_str());
  }
}

// The shared tail: prices the counted drawing by the format's cost rules,
// writes it in the chosen output format, then says the account.
exit_status finish_bill(bill_run* run, const drawing_format& format, counted_drawing* counted) {
  std::vector<std::string> account = counted->warnings;
  if (!run->options.dump_names_only) {
    const cost_lookup& costs = cost_book_rules(&run->costs, format.rules);
    bill b = price_drawing(*counted, costs);
    run->options.format->write(run->env.out, b);
    account.insert(account.end(), run->costs.warnings.begin(), run->costs.warnings.end());
  }
  say_account(run, account);
  if (run->options.strict && !account.empty()) return exit_not_all_priced;
  return counted->complete ? exit_completed : exit_reads_given_up;
}

}  // namespace

bill_run::bill_run(const run_environment& environment) : env(environment) {
  console.host = env.host;
  console.out = env.out;
  tables.legacy.console = &console;
}

exit_status scan_drawing(bill_run* run, const char* name) {
  for (;;) {
    if (!drawing_open(&run->drawing, run->env.host, name, run->env.read_ahead)) {
      if (report_io_failure(&run->console, name, run->drawing.last_failure)) continue;
      return exit_drawing_given_up;
    }
    break;
  }
  std::memset(run->drawing_head, 0, sizeof run->drawing_head);
  if (guarded_read(&run->console, &run->drawing, run->drawing_head, drawing_head_size) ==
      read_outcome::given_up) {
    drawing_close(&run->drawing);
    return exit_drawing_given_up;
  }
  // The head holds the whole file when the file is shorter.
  unsigned long long taken = drawing_offset(&run->drawing);
  std::size_t head_size =
      taken < drawing_head_size ? static_cast<std::size_t>(taken) : drawing_head_size;
  const drawing_format* format = format_of(name, run->drawing_head, head_size);
  run_observer observer(run);
  count_request request = {&run->console, &run->drawing,         name,     run->drawing_head,
                           head_size,     run->options.dump_names_only, &observer,
                           run->env.dxf_threads};
  counted_drawing counted;
  count_outcome outcome = format->count(&run->tables, request, &counted);
  drawing_close(&run->drawing);
  switch (outcome) {
    case count_outcome::given_up:
      return exit_drawing_given_up;
    case count_outcome::unreadable:
      return exit_unreadable_dxf;
    case count_outcome::counted:
      break;
  }
  return finish_bill(run, *format, &counted);
}

int tarveld_run(bill_run* run, int argc, char** argv) {
  const run_environment& env = run->env;
  if (argc < 2) {
    print_usage(env.out);
    return output_failed(env) ? exit_output_failed : exit_usage;
  }
  run->options = read_options(argc, argv, env.host);
  if (!run->options.dump_names_only) {
    if (run->options.format == nullptr) {
      std::string message = std::string("tarveld: unknown format '") + run->options.format_name +
                            "' (" + output_format_names() + ")\n";
      env.host->write_console(message.c_str());
      return exit_usage;
    }
    if (run->options.format->data) {
      // Standard output carries the data and nothing else, byte for byte.
      run->console.console_only = true;
      env.host->binary_output(env.out);
    }
  } else if (run->options.format == nullptr) {
    // -O writes names whatever -F says.
    run->options.format = text_output_format();
  }
  clear_critical_record(&run->console.critical);
  // A drawing claimed by its name is priced by its format's rules from the
  // start; any other by the legacy ones, until its content says otherwise.
  const drawing_format* named = format_named_as(argv[1]);
  cost_rules rules = named != nullptr ? named->rules : cost_rules::eight_characters;
  if (!run->options.dump_names_only &&
      !open_cost_book(&run->console, &run->costs, run->options.cost_file_name, rules)) {
    // The question went to standard output: a list file that cannot hold it
    // says more than the cost file does.
    return output_failed(env) ? exit_output_failed : exit_cost_file;
  }
  exit_status status = scan_drawing(run, argv[1]);
  close_cost_book(&run->costs);
  return output_failed(env) ? exit_output_failed : status;
}

int tarveld_run(int argc, char** argv, const run_environment& env) {
  bill_run run(env);
  return tarveld_run(&run, argc, argv);
}

unsigned forced_dxf_threads() {
  const char* forced = std::getenv("TARVELD_DXF_THREADS");
  if (forced == nullptr) return 0;
  unsigned n = 0;
  for (const char* p = forced; *p >= '0' && *p <= '9' && n <= 16; p++) {
    n = n * 10 + static_cast<unsigned>(*p - '0');
  }
  return n <= 16 ? n : 16;
}
