#include "driver/run.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "drawing/guarded_read.h"
#include "drawing/nested_list.h"
#include "driver/help.h"
#include "report/account.h"
#include "report/price.h"
#include "tarveld/names.h"

namespace {

// A list that did not reach its file must not pass for a finished one.
bool output_failed(const run_environment& env) {
  errno = 0;
  if (std::fflush(env.out) == 0 && !std::ferror(env.out)) return false;
  // A write that failed before this flush left no code that can still be
  // trusted; then the failure alone is said.
  int code = errno;
  std::string message = "tarveld: cannot write standard output";
  if (code != 0) message += std::string(": ") + std::strerror(code);
  message += "\n";
  env.host->write_error(env.host, message.c_str());
  return true;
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
    if (run_->options.format->write_names != nullptr) {
      // The starter price list of a data format: each name once, as the
      // price list compares them, none empty (an empty name is never priced).
      std::string key(name);
      for (char& c : key) c = static_cast<char>(fold_name_char(static_cast<unsigned char>(c)));
      if (!name.empty() && seen_.insert(std::move(key)).second) names.emplace_back(name);
      return;
    }
    std::fwrite(name.data(), 1, name.size(), run_->env.out);
    std::fputs("\n0\n", run_->env.out);
  }

  // The names a data format's starter list writes once the count is done.
  std::vector<std::string> names;

 private:
  bill_run* run_;
  std::unordered_set<std::string> seen_;
};

// The account, after the bill: one line each on standard error, handed on
// in large writes, since an account may name a million objects.
void say_account(bill_run* run, const bill& b) {
  // After the bill in time as well, where both streams reach one pipe or
  // terminal: standard output is buffered, standard error is not.
  if (!account_says_anything(b)) return;
  std::fflush(run->env.out);
  constexpr std::size_t batch_size = 64 * 1024;
  std::string batch;
  const host_services* host = run->env.host;
  each_account_text(b, [&](std::string_view text) {
    append_account_line(&batch, text);
    if (batch.size() >= batch_size) {
      host->write_error(host, batch.c_str());
      batch.clear();
    }
    return true;
  });
  if (!batch.empty()) host->write_error(host, batch.c_str());
}

// "-C prices.dat" names no cost file: the name is read from the -C argument
// alone. Says where the name goes, with the argument after it when that is
// a name.
void say_name_after_cost_option(bill_run* run, int argc, char** argv) {
  int at = run->options.cost_option;
  const char* option = argv[at];
  const char* next = at + 1 < argc && argv[at + 1][0] != '-' && argv[at + 1][0] != '\0'
                         ? argv[at + 1]
                         : "costfile";
  std::string hint = std::string("tarveld: the cost file's name goes right after ") + option +
                     ", with no blank: " + option + next + "\n";
  run->env.host->write_error(run->env.host, hint.c_str());
}

// -A, -L, -V and -N concern drawings that keep their nesting: for any other
// that is said once.
void say_no_cad_effect(bill_run* run, const char* name) {
  const cad_rules& cad = run->options.cad;
  std::vector<const char*> given;
  if (!cad.tags.empty()) given.push_back("-A");
  if (cad.patterns_given) given.push_back("-L");
  if (cad.layers.visible_only) given.push_back("-V");
  if (cad.mode != assembly_mode::all) given.push_back("-N");
  std::string text = std::string("tarveld: ") + name + ": ";
  for (std::size_t i = 0; i < given.size(); i++) {
    if (i > 0) text += i + 1 == given.size() ? " and " : ", ";
    text += given[i];
  }
  text += given.size() == 1 ? " has" : " have";
  text += " no effect on a legacy drawing\n";
  run->env.host->write_error(run->env.host, text.c_str());
}

// Whether the drawing places any object at all, whatever -L, -V and -N
// then make of it: a drawing that keeps its nesting by what its model space
// places, any other by the objects it listed.
bool places_nothing(const counted_drawing& counted) {
  if (!counted.nested) return counted.objects.empty();
  for (const placement& placed : counted.placements.model) {
    if (counted.placements.blocks[placed.block].object != not_listed) return false;
  }
  return true;
}

// The shared tail: prices the counted drawing by the format's cost rules,
// writes it in the chosen output format, then says the account: what the
// count could not read, whether anything is placed at all, what has no
// price, and the costs that were not written plainly.
exit_status finish_bill(bill_run* run, const char* name, const drawing_format& format,
                        counted_drawing* counted, const run_observer& observer) {
  if (!counted->nested && run->options.cad.any()) say_no_cad_effect(run, name);
  const output_format& output = *run->options.format;
  output_target target = {run->env.out, run->env.host};
  bool written = true;
  // The bill holds the account while it is written and said: its lines
  // about unpriced objects are made from its lines, never kept.
  bill b;
  if (!run->options.dump_names_only) {
    run->reading = run->options.cost_file_name;
    const cost_lookup& costs = cost_book_rules(&run->costs, format.rules);
    run->reading = name;
    // A cost file that the drawing's rules refuse prices nothing.
    if (run->costs.refused) return exit_cost_file;
    if (counted->nested) {
      list_nested_objects(counted, run->options.cad,
                          [&](const std::string& item, const std::string& block) {
                            double unit_cost = 0;
                            return costs.find(item, &unit_cost) ||
                                   (item != block && costs.find(block, &unit_cost));
                          });
    }
    b = price_drawing(*counted, costs);
    const char* cost_file = run->options.cost_file_name != nullptr ? run->options.cost_file_name
                                                                   : default_cost_file_name;
    b.warnings = std::move(counted->warnings);
    if (places_nothing(*counted)) b.warnings.push_back(nothing_placed_text(name));
    b.unpriced = {true, b.warnings.size(), name, cost_file};
    add_cost_notes(run->costs.notes, cost_file, &b.warnings);
    b.warnings.insert(b.warnings.end(), run->costs.warnings.begin(), run->costs.warnings.end());
    if (b.total_held) b.warnings.push_back(held_total_text(name));
    written = output.write(target, b);
  } else {
    b.warnings = std::move(counted->warnings);
    if (output.write_names != nullptr) {
      written = output.write_names(target, {counted->title, counted->encoding, &observer.names});
    }
  }
  // A writer that could not make its bill has said why, and there is then
  // no bill to give an account of; a refused write is said once the stream
  // is flushed.
  if (!written) return exit_output_failed;
  say_account(run, b);
  if (run->options.strict && account_says_anything(b)) return exit_not_all_priced;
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
    if (!open_named_drawing(&run->drawing, &run->standard_input, run->env.host, name,
                            run->env.read_ahead)) {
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
  if (!run->options.dump_names_only) {
    // The cost file is read on by the format's rules before the count, so
    // that a file those rules refuse ends the run before anything is listed.
    run->reading = run->options.cost_file_name;
    cost_book_rules(&run->costs, format->rules);
    run->reading = name;
    if (run->costs.refused) {
      drawing_close(&run->drawing);
      return exit_cost_file;
    }
  }
  run_observer observer(run);
  count_request request = {&run->console, &run->drawing,         name,     run->drawing_head,
                           head_size,     run->options.dump_names_only, &observer,
                           &run->options.cad, run->env.dxf_threads};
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
  return finish_bill(run, name, *format, &counted, observer);
}

namespace {

int run_command(bill_run* run, int argc, char** argv) {
  const run_environment& env = run->env;
  program_question question = asked_about_program(argc, argv);
  if (question != program_question::none) {
    question == program_question::help ? print_help(env.out) : print_version(env.out);
    return output_failed(env) ? exit_output_failed : exit_completed;
  }
  if (argc < 2) {
    print_usage(env.out);
    return output_failed(env) ? exit_output_failed : exit_usage;
  }
  run->options = read_options(argc, argv, env.host);
  if (!run->options.dump_names_only) {
    if (run->options.format == nullptr) {
      std::string message = std::string("tarveld: unknown format '") + run->options.format_name +
                            "' (" + output_format_names() + ")\n";
      env.host->write_console(env.host, message.c_str());
      return exit_usage;
    }
    if (!*run->options.format->available) {
      std::string message =
          std::string("tarveld: ") + run->options.format->name + " is not available in this build\n";
      env.host->write_error(env.host, message.c_str());
      return exit_usage;
    }
    if (run->options.format->binary && env.host->is_terminal(env.host, env.out)) {
      env.host->write_error(env.host, 
          "tarveld: not writing a workbook to a terminal; redirect it to a file\n");
      return exit_usage;
    }
    if (run->options.format->data) {
      // Standard output carries the data and nothing else, byte for byte.
      run->console.console_only = true;
      env.host->binary_output(env.host, env.out);
    }
  } else if (run->options.format == nullptr || run->options.format->write_names == nullptr) {
    // -O writes the starter cost file unless -F names a format of its own
    // starter price list.
    run->options.format = text_output_format();
  } else {
    run->console.console_only = true;
    env.host->binary_output(env.host, env.out);
  }
  if (!run->options.mode_known) {
    std::string message = std::string("tarveld: unknown assembly mode '") +
                          run->options.mode_name + "' (all, top, parts or kits)\n";
    env.host->write_console(env.host, message.c_str());
    return exit_usage;
  }
  if (names_standard_input(argv[1])) take_standard_input(&run->standard_input, env.host);
  // A drawing claimed by its name is priced by its format's rules from the
  // start; any other by the legacy ones, until its content says otherwise.
  const drawing_format* named = format_named_as(argv[1]);
  cost_rules rules = named != nullptr ? named->rules : cost_rules::eight_characters;
  run->reading = run->options.cost_file_name;
  if (!run->options.dump_names_only &&
      !open_cost_book(&run->console, &run->costs, run->options.cost_file_name, rules)) {
    // The question went to standard output: a list file that cannot hold it
    // says more than the cost file does.
    if (run->options.cost_option > 0 && run->options.cost_file_name[0] == '\0') {
      say_name_after_cost_option(run, argc, argv);
    }
    release_standard_input(&run->standard_input, env.host);
    return output_failed(env) ? exit_output_failed : exit_cost_file;
  }
  run->reading = argv[1];
  exit_status status = scan_drawing(run, argv[1]);
  close_cost_book(&run->costs);
  return output_failed(env) ? exit_output_failed : status;
}

}  // namespace

int tarveld_run(bill_run* run, int argc, char** argv) {
  try {
    return run_command(run, argc, argv);
  } catch (const std::bad_alloc&) {
    // What unwound freed what the run held; the message is written from
    // fixed texts all the same, and nothing more goes to standard output.
    if (run->drawing.handle >= 0) drawing_close(&run->drawing);
    close_cost_book(&run->costs);
    const host_services* host = run->env.host;
    host->write_error(host, "tarveld: ");
    if (run->reading != nullptr) {
      host->write_error(host, run->reading);
      host->write_error(host, ": ");
    }
    host->write_error(host, "not enough memory to count this drawing\n");
    return exit_out_of_memory;
  }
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
