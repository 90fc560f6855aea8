// The whole run, in-process, over a drawing, a cost file, a command line and
// a schedule of failing reads and keys that the input gives (run_input.h).
// Whatever the input, the run must end with a status from 0 to 6, leave no
// handle open and answer every question it asked, and its exit status must
// agree with what the operator answered. A run that gave nothing up must leave
// exactly what the literal read-by-read walk leaves; where every bad byte of
// the drawing fails for good, the literal walk with the same bad bytes and
// keys must also ask the same questions, give up the same reads and end with
// the same status, and a second run with another read-ahead size must write
// the same bytes. A drawing that is DXF by its head ends in 0, 2, 3, 5 or 6,
// never 4; its counts are the DXF fuzzer's to check.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "costs/cost_table.h"
#include "drawing/drawing_file.h"
#include "dxf/dxf_form.h"
#include "legacy/records.h"
#include "legacy/scan.h"
#include "driver/command_line.h"
#include "driver/run.h"
#include "failure/critical.h"
#include "fake_host.h"
#include "literal_walk.h"
#include "platform/host.h"
#include "reference_scan.h"
#include "run_input.h"

namespace {

const char* const drawing_name = "PLAN.DWG";
const char* const question = "try again [Y/N]?";
// Reads the literal walk may make; past it the comparison is skipped (the
// program settles such walks in closed form, the literal walk cannot).
constexpr unsigned long long reference_budget = 20000;

// What the watched keyboard and prompts saw during one run.
struct prompt_watch {
  int questions = 0;
  int keys_read = 0;
  int no_answers = 0;  // keys that ended a question with no: N, Enter, Esc, end of input
  bool question_pending = false;
  std::vector<std::pair<long, std::size_t>> prompt_lines;  // offset and length in the output
};
prompt_watch seen;
const host_services* fake_services;
host_services watched;
std::FILE* output;

int watched_read_key() {
  seen.keys_read++;
  seen.question_pending = false;
  int key = fake_services->read_key();
  if (key < 0 || key == 'N' || key == 'n' || key == '\r' || key == 0x1B) seen.no_answers++;
  return key;
}

// Every prompt line goes to the terminal too, right after standard output
// took it with its line feed: that places it in the output exactly. The
// fake's own copy of the terminal is not kept: a failing device can ask
// 32767 questions in one run.
void watched_echo_prompt(const char* text) {
  if (std::strcmp(text, "\n") == 0) return;
  std::size_t length = std::strlen(text) + 1;
  seen.prompt_lines.push_back({std::ftell(output) - static_cast<long>(length), length});
  if (std::strcmp(text, question) == 0) {
    seen.questions++;
    seen.question_pending = true;
  }
}

[[noreturn]] void fail(const char* what, const run_input& in, int status) {
  std::fprintf(stderr,
               "run fuzzer: %s\n  status %d, -O %d, cost option %d, cost file state %d, "
               "drawing %zu bytes, read_ahead %u, %zu faults, %zu keys, critical %d\n",
               what, status, in.dump_names, in.cost, in.cost_state, in.drawing.size(),
               in.read_ahead, in.faults.size(), in.keys.size(), in.critical);
  std::abort();
}

std::string without_prompts(const std::string& out) {
  std::string rest;
  std::size_t at = 0;
  for (const auto& line : seen.prompt_lines) {
    std::size_t from = static_cast<std::size_t>(line.first);
    rest.append(out, at, from - at);
    at = from + line.second;
  }
  rest.append(out, at, std::string::npos);
  return rest;
}

std::string cost_file_name_for(const run_input& in) {
  switch (in.cost) {
    case cost_option_named:
    case cost_option_lower:
      return "prices.dat";
    case cost_option_empty:
      return "";
    default:
      return "tarveld.dat";
  }
}

void check_against_reference(const run_input& in, const std::string& out, int status,
                             const slot_table_t& slots) {
  reference_result want = reference_scan(in.drawing, in.dump_names, reference_budget);
  if (!want.finished) return;
  std::string shown = without_prompts(out);
  if (in.dump_names) {
    if (shown != want.dump) fail("the name dump differs from the literal walk", in, status);
    return;
  }
  if (slots.placement_total != want.placement_total) {
    fail("placement_total differs from the literal walk", in, status);
  }
  if (std::memcmp(slots.slot_qty, want.slot_qty, sizeof want.slot_qty) != 0) {
    fail("slot_qty differs from the literal walk", in, status);
  }
  if (std::memcmp(slots.slot_names, want.slot_names, sizeof want.slot_names) != 0) {
    fail("slot_names differ from the literal walk", in, status);
  }
  std::string header = in.drawing.substr(0, 187);
  std::string title = "\n\nDrawing: " + header.substr(0, std::strlen(header.c_str()));
  if (shown.compare(0, title.size(), title) != 0) fail("the Drawing: line is wrong", in, status);
}

// With faults that fail for good, every read fails or goes through whatever
// the buffer's size; transient ones are spent by bulk reads too, which is
// why their questions may differ.
bool drawing_faults_are_lasting(const run_input& in) {
  for (const fault_input& f : in.faults) {
    if (!f.on_cost_file && f.times >= 0) return false;
  }
  return true;
}

// Every failure, every question and every given-up read as the literal walk
// with the same bad bytes and the same keys has them.
void check_against_literal(const run_input& in, const std::string& out, int status,
                           const slot_table_t& slots) {
  std::vector<std::pair<unsigned long long, unsigned long long>> bad;
  for (const fault_input& f : in.faults) {
    if (!f.on_cost_file) {
      bad.push_back({f.from, static_cast<unsigned long long>(f.from) + f.length});
    }
  }
  literal_outcome want = literal_walk(in.drawing, in.dump_names, bad, in.keys, reference_budget);
  if (!want.walk.finished) return;
  int want_status = want.header_given_up ? exit_drawing_given_up
                    : want.read_given_up ? exit_reads_given_up
                                         : exit_completed;
  if (status != want_status) fail("the status differs from the literal walk's", in, status);
  if (seen.questions != want.questions) {
    fail("the questions differ from the literal walk's", in, status);
  }
  if (in.dump_names) {
    if (without_prompts(out) != want.walk.dump) {
      fail("the name dump differs from the literal walk's", in, status);
    }
    return;
  }
  if (slots.placement_total != want.walk.placement_total ||
      std::memcmp(slots.slot_qty, want.walk.slot_qty, sizeof want.walk.slot_qty) != 0 ||
      std::memcmp(slots.slot_names, want.walk.slot_names, sizeof want.walk.slot_names) != 0) {
    fail("the slots differ from the literal walk's", in, status);
  }
}

// The program reads a drawing as DXF when its head says so: then no legacy
// walk is made, and the literal walk has nothing to say.
bool drawing_is_dxf(const run_input& in) {
  std::size_t head = in.drawing.size() < drawing_header_size ? in.drawing.size()
                                                             : std::size_t{drawing_header_size};
  return dxf_form_of(reinterpret_cast<const unsigned char*>(in.drawing.data()), head) !=
         dxf_form::none;
}

void check_run(const run_input& in, const std::string& out, int status, const slot_table_t& slots) {
  if (status < 0 || status > 6) fail("exit status outside 0 to 6", in, status);
  if (fake.open_handles != 0) fail("a file handle was left open", in, status);
  if (seen.question_pending) fail("a question was left without a key", in, status);
  if (seen.questions != seen.keys_read) fail("questions and keys read differ", in, status);
  if (in.no_arguments) {
    if (status != exit_usage) fail("no argument, yet no usage status", in, status);
    if (fake.opens != 0) fail("a file was opened for the usage screen", in, status);
    return;
  }
  std::string cost_name = cost_file_name_for(in);
  bool cost_opens = in.cost_state == cost_file_present && !cost_name.empty();
  if (!in.dump_names && !cost_opens) {
    if (status != exit_cost_file) fail("the cost file failed, yet no status 2", in, status);
    if (fake.opens != 1) fail("the drawing was opened after the cost file failed", in, status);
    if (seen.questions == 0) fail("the cost file failed without a question", in, status);
    return;
  }
  if (status == exit_cost_file) fail("status 2, yet the cost file opened", in, status);
  if (status == exit_usage) fail("status 1 with a drawing named", in, status);
  if (in.drawing_unopenable && status != exit_drawing_given_up) {
    fail("the drawing never opened, yet no status 3", in, status);
  }
  bool gave_up = status == exit_drawing_given_up || status == exit_reads_given_up;
  if (gave_up != (seen.no_answers > 0)) {
    fail("the status disagrees with the operator's answers", in, status);
  }
  bool dxf = drawing_is_dxf(in);
  if (status == exit_unreadable_dxf && !dxf) fail("status 6 for a legacy drawing", in, status);
  if (dxf && status == exit_reads_given_up) fail("status 4 for a DXF drawing", in, status);
  if (fake.reads_failed == 0 && !in.drawing_unopenable) {
    if (status != exit_completed && !(dxf && status == exit_unreadable_dxf)) {
      fail("no read failed, yet the run did not complete", in, status);
    }
    if (seen.questions != 0) fail("no read failed, yet a question was asked", in, status);
  }
  // A DXF drawing has its own fuzzer, which checks its counts.
  if (dxf) return;
  if (status == exit_completed) check_against_reference(in, out, status, slots);
  if (!in.drawing_unopenable && drawing_faults_are_lasting(in)) {
    check_against_literal(in, out, status, slots);
  }
}

// One run of the program over the input, with the given bulk read size.
// What it left is in slots and in the globals fake and seen; returns its
// status and standard output.
int run_once(const run_input& in, unsigned long read_ahead, std::string& out, slot_table_t& slots) {
  fake_services = install_fake_host();
  watched = *fake_services;
  watched.read_key = watched_read_key;
  watched.echo_prompt = watched_echo_prompt;
  seen = prompt_watch();

  std::string cost_name = cost_file_name_for(in);
  if (in.cost_state == cost_file_present && !cost_name.empty()) {
    fake.files[cost_name] = in.cost_file;
  } else if (in.cost_state == cost_file_unopenable) {
    fake.open_failures[cost_name] = fuzz_error_code(in.open_code);
  }
  fake.files[drawing_name] = in.drawing;
  if (in.drawing_unopenable) fake.open_failures[drawing_name] = fuzz_error_code(in.open_code);
  for (const fault_input& f : in.faults) {
    fake.faults.push_back({f.on_cost_file ? cost_name : std::string(drawing_name), f.from,
                           static_cast<unsigned long long>(f.from) + f.length, f.times,
                           fuzz_error_code(f.code)});
  }
  fake.critical.active = in.critical;
  fake.critical.ah = in.ah;
  fake.critical.al = in.al;
  fake.critical.di = in.di;
  fake.keys = in.keys;

  std::vector<std::string> args = {"tarveld"};
  if (!in.no_arguments) {
    args.push_back(drawing_name);
    if (in.dump_names) args.push_back("-O");
    if (in.cost == cost_option_named) args.push_back("-Cprices.dat");
    if (in.cost == cost_option_empty) args.push_back("-C");
    if (in.cost == cost_option_lower) args.push_back("-cprices.dat");
    if (in.unknown_option) args.push_back("-X");
  }
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(&arg[0]);
  argv.push_back(nullptr);

  char* text = nullptr;
  std::size_t length = 0;
  output = open_memstream(&text, &length);
  if (output == nullptr) std::abort();
  int status;
  {
    bill_run run({&watched, output, read_ahead});
    status = tarveld_run(&run, static_cast<int>(args.size()), argv.data());
    slots = run.tables.legacy.slots;
  }
  std::fclose(output);
  out.assign(text, length);
  std::free(text);
  return status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  run_input in = decode_run_input(data, size);
  unsigned long read_ahead = in.read_ahead == 0 ? default_read_ahead : in.read_ahead;
  std::string out;
  slot_table_t slots;
  int status = run_once(in, read_ahead, out, slots);
  check_run(in, out, status, slots);

  // The read-ahead is invisible: the same run with another bulk read size
  // writes the same bytes, asks the same questions and counts the same.
  if (!in.no_arguments && drawing_faults_are_lasting(in)) {
    int first_questions = seen.questions;
    std::string other_out;
    slot_table_t other_slots;
    int other = run_once(in, read_ahead == 1 ? default_read_ahead : 1, other_out, other_slots);
    if (other != status) fail("the read-ahead changed the exit status", in, status);
    if (other_out != out) fail("the read-ahead changed the output", in, status);
    if (seen.questions != first_questions) fail("the read-ahead changed the questions", in, status);
    if (std::memcmp(&slots, &other_slots, sizeof slots) != 0) {
      fail("the read-ahead changed the slots", in, status);
    }
  }
  // Nothing the run allocated outlives it, so that libFuzzer's leak check
  // has nothing to suspect.
  fake = fake_host_state();
  seen = prompt_watch();
  return 0;
}
