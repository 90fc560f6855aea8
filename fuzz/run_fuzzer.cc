// The whole run, in-process, over a drawing, a cost file, a command line and
// a schedule of failing reads and keys that the input gives (run_input.h).
// Whatever the input, the run must end with a status from 0 to 6, leave no
// handle open and answer every question it asked, and its exit status must
// agree with what the operator answered. A run that gave nothing up must leave
// exactly what the literal read-by-read walk leaves; where every bad byte of
// the drawing fails for good, the literal walk with the same bad bytes and
// keys must also ask the same questions, give up the same reads and end with
// the same status, and a second run with another read-ahead size must write
// the same bytes. The bill of a legacy drawing in CSV or JSON lists the
// objects of the literal walk, each priced from the cost file as a plain
// reading of it gives (reference_costs.h). A drawing that is DXF by its head
// or its name ends in 0, 2, 3, 4 (a file without 0 EOF), 5 or 6; its counts
// are the DXF fuzzer's to check. The input also chooses -F, the drawing's
// name, regular files (read ahead on a thread) and short reads.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>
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
#include "reference_costs.h"
#include "report/text_encoding.h"
#include "platform/host.h"
#include "reference_scan.h"
#include "run_input.h"

namespace {

const char* drawing_name = "PLAN.DWG";
const char* const question = "try again [Y/N]?";
// Reads the literal walk may make; past it the comparison is skipped (the
// program settles such walks in closed form, the literal walk cannot, and
// a walk of thousands of records past the end is no different from one of
// hundreds).
constexpr unsigned long long reference_budget = 4000;
// A run that asks more questions than this is checked against its own
// rules alone, neither walked literally nor run again: a device that fails
// thousands of records asks about each the same way, and walking each
// three times would starve every other input of time.
constexpr int question_budget = 1000;

// What the watched keyboard and prompts saw during one run.
struct prompt_watch {
  int questions = 0;
  int keys_read = 0;
  int no_answers = 0;  // keys that ended a question with no: N, Enter, Esc, end of input
  bool question_pending = false;
  std::vector<std::pair<long, std::size_t>> prompt_lines;  // offset and length in the output
  bool prompt_lines_kept = true;  // all of them: no more than question_budget questions
};
// One run's fake host, watched: the watched table is the fake's, with its
// context, and services of its own in front of some of the fake's, which
// find the watch through that context.
struct watched_host : fake_host {
  prompt_watch seen;
  std::FILE* output = nullptr;
  host_services watched = {};
  // The drawing's handle and its failed reads, which the reader thread may
  // make.
  std::atomic<int> drawing_handle{-1};
  std::atomic<int> drawing_reads_failed{0};
};

watched_host& watch_of(const host_services* host) {
  return static_cast<watched_host&>(*static_cast<fake_host*>(host->context));
}

int watched_open_read(const host_services* host, const char* name, host_failure* failure) {
  watched_host& w = watch_of(host);
  const host_services* fake_services = w.services();
  int handle = fake_services->open_read(fake_services, name, failure);
  if (handle >= 0 && std::strcmp(name, drawing_name) == 0) w.drawing_handle = handle;
  return handle;
}

long watched_read(const host_services* host, int handle, void* buffer, unsigned long count,
                  host_failure* failure) {
  watched_host& w = watch_of(host);
  const host_services* fake_services = w.services();
  long n = fake_services->read(fake_services, handle, buffer, count, failure);
  if (n < 0 && handle == w.drawing_handle) w.drawing_reads_failed++;
  return n;
}

// In CSV and JSON runs the questions go to the console alone.
void watched_write_console(const host_services* host, const char* text) {
  watched_host& w = watch_of(host);
  if (std::strcmp(text, question) == 0) {
    w.seen.questions++;
    w.seen.question_pending = true;
  }
  const host_services* fake_services = w.services();
  fake_services->write_console(fake_services, text);
}

int watched_read_key(const host_services* host) {
  watched_host& w = watch_of(host);
  prompt_watch& seen = w.seen;
  seen.keys_read++;
  seen.question_pending = false;
  const host_services* fake_services = w.services();
  int key = fake_services->read_key(fake_services);
  if (key < 0 || key == 'N' || key == 'n' || key == '\r' || key == 0x1B) seen.no_answers++;
  return key;
}

// Every prompt line goes to the terminal too, right after standard output
// took it with its line feed: that places it in the output exactly. The
// fake's own copy of the terminal is not kept: a failing device can ask
// 32767 questions in one run, and then the lines are not kept either.
void watched_echo_prompt(const host_services* host, const char* text) {
  if (std::strcmp(text, "\n") == 0) return;
  watched_host& w = watch_of(host);
  prompt_watch& seen = w.seen;
  if (seen.questions <= question_budget) {
    std::size_t length = std::strlen(text) + 1;
    seen.prompt_lines.push_back({std::ftell(w.output) - static_cast<long>(length), length});
  } else {
    seen.prompt_lines_kept = false;
  }
  if (std::strcmp(text, question) == 0) {
    seen.questions++;
    seen.question_pending = true;
  }
}

[[noreturn]] void fail(const char* what, const run_input& in, int status) {
  std::fprintf(stderr,
               "run fuzzer: %s\n  status %d, -O %d, cost option %d, cost file state %d, "
               "drawing %zu bytes, read_ahead %u, %zu faults, %zu keys, critical %d, "
               "format %u, .dxf %d, regular %d, transfer limit %lu\n",
               what, status, in.dump_names, in.cost, in.cost_state, in.drawing.size(),
               in.read_ahead, in.faults.size(), in.keys.size(), in.critical, in.format,
               in.dxf_name, in.regular_files, in.transfer_limit);
  if (std::getenv("RUN_FUZZER_DUMP") != nullptr) {
    for (const fault_input& f : in.faults)
      std::fprintf(stderr, "  fault: cost %d from %u length %u times %d\n", f.on_cost_file, f.from,
                   f.length, f.times);
    std::fprintf(stderr, "  keys: %s\n  drawing:\n", in.keys.c_str());
    std::fwrite(in.drawing.data(), 1, in.drawing.size(), stderr);
    std::fprintf(stderr, "\n  end\n");
  }
  std::abort();
}

std::string without_prompts(const prompt_watch& seen, const std::string& out) {
  if (!seen.prompt_lines_kept) {
    std::fputs("run fuzzer: the prompt lines of this run were not kept\n", stderr);
    std::abort();
  }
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

// The printed list opens with the drawing's title.
void check_title(const watched_host& w, const run_input& in, const std::string& out, int status) {
  if (in.dump_names || in.format > 1) return;
  std::string header = in.drawing.substr(0, 187);
  std::string title = "\n\nDrawing: " + header.substr(0, std::strlen(header.c_str()));
  if (without_prompts(w.seen, out).compare(0, title.size(), title) != 0) {
    fail("the Drawing: line is wrong", in, status);
  }
}

void check_against_reference(const watched_host& w, const run_input& in, const std::string& out,
                             int status, const slot_table_t& slots) {
  reference_result want = reference_scan(in.drawing, in.dump_names, reference_budget);
  if (!want.finished) return;
  std::string shown = without_prompts(w.seen, out);
  if (in.dump_names) {
    // With -F csv or json, -O writes a starter list of its own.
    if (in.format <= 1 && shown != want.dump) {
      fail("the name dump differs from the literal walk", in, status);
    }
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
  check_title(w, in, out, status);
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
void check_against_literal(const watched_host& w, const run_input& in, const std::string& out,
                           int status, const slot_table_t& slots) {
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
  if (w.seen.questions != want.questions) {
    fail("the questions differ from the literal walk's", in, status);
  }
  if (in.dump_names) {
    if (in.format <= 1 && without_prompts(w.seen, out) != want.walk.dump) {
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

// One line of a bill as CSV or JSON writes it.
struct written_line {
  std::string item;
  std::uint64_t quantity;
  bool priced;
  double unit_cost;
};

std::vector<written_line> csv_lines(const std::string& out, const run_input& in, int status) {
  std::vector<written_line> lines;
  const std::string head = "quantity,item,unit_cost,total\r\n";
  if (out.compare(0, head.size(), head) != 0) fail("the CSV has no header line", in, status);
  std::size_t at = head.size();
  while (at < out.size()) {
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (;;) {
      if (at >= out.size()) fail("the CSV ends within a record", in, status);
      char c = out[at++];
      if (quoted) {
        if (c == '"' && at < out.size() && out[at] == '"') {
          fields.back() += '"';
          at++;
        } else if (c == '"') {
          quoted = false;
        } else {
          fields.back() += c;
        }
      } else if (c == '"') {
        quoted = true;
      } else if (c == ',') {
        fields.emplace_back();
      } else if (c == '\r' && at < out.size() && out[at] == '\n') {
        at++;
        break;
      } else {
        fields.back() += c;
      }
    }
    if (fields.size() != 4) fail("a CSV record without four fields", in, status);
    written_line line;
    line.item = fields[1];
    line.quantity = std::strtoull(fields[0].c_str(), nullptr, 10);
    line.priced = !fields[2].empty();
    line.unit_cost = line.priced ? std::strtod(fields[2].c_str(), nullptr) : 0.0;
    lines.push_back(line);
  }
  return lines;
}

std::vector<written_line> json_lines(const std::string& out, const run_input& in, int status) {
  nlohmann::json doc = nlohmann::json::parse(out, nullptr, false);
  if (doc.is_discarded() || !doc.is_object() || !doc["items"].is_array()) {
    fail("the JSON is not a bill", in, status);
  }
  if (doc["complete"] != (status == exit_completed)) fail("complete disagrees with the status", in, status);
  std::vector<written_line> lines;
  for (const nlohmann::json& item : doc["items"]) {
    written_line line;
    line.item = item["item"].get<std::string>();
    line.quantity = item["quantity"].get<std::uint64_t>();
    line.priced = !item["unit_cost"].is_null();
    line.unit_cost = line.priced ? item["unit_cost"].get<double>() : 0.0;
    lines.push_back(line);
  }
  return lines;
}

// The bill's items and unit costs: the walk's objects in slot order, each
// priced from a plain reading of the cost file, and names that are text.
void check_bill(const run_input& in, const std::string& out, int status,
                const slot_table_t& slots) {
  std::vector<written_line> got =
      in.format == 2 ? csv_lines(out, in, status) : json_lines(out, in, status);
  std::vector<reference_cost> costs = reference_cost_table(in.cost_file);
  std::size_t i = 0;
  for (int slot = 1; slot < 400; slot++) {
    if (slots.slot_qty[slot] == 0 || slots.slot_names[slot][0] == '\0') continue;
    if (i == got.size()) fail("the bill lacks an object", in, status);
    const written_line& line = got[i++];
    const char* name = slots.slot_names[slot];
    // The name through code page 437, each control byte U+FFFD.
    std::string text;
    for (char c : std::string(name, strnlen(name, 8))) {
      unsigned char byte = static_cast<unsigned char>(c);
      bool control = byte < 0x20 || byte == 0x7F;
      text += control ? "\xEF\xBF\xBD" : to_utf8(std::string(1, c), name_encoding::dos_code_page);
    }
    if (line.item != text) fail("an item differs from its slot's name", in, status);
    if (line.quantity != slots.slot_qty[slot]) fail("a quantity differs from the slot's", in, status);
    const reference_cost* cost = reference_find_cost(costs, name);
    if (line.priced != (cost != nullptr)) fail("an item priced or not against the cost file", in, status);
    if (cost != nullptr && std::memcmp(&line.unit_cost, &cost->value, sizeof(double)) != 0) {
      fail("a unit cost differs from the cost file's", in, status);
    }
  }
  if (i != got.size()) fail("the bill lists more than the drawing holds", in, status);
}

bool cost_file_faulted(const run_input& in) {
  for (const fault_input& f : in.faults) {
    if (f.on_cost_file) return true;
  }
  return false;
}

void check_run(const watched_host& w, const run_input& in, const std::string& out, int status,
               const slot_table_t& slots) {
  if (status < 0 || status > 6) fail("exit status outside 0 to 6", in, status);
  if (w.open_handles != 0) fail("a file handle was left open", in, status);
  if (w.seen.question_pending) fail("a question was left without a key", in, status);
  if (w.seen.questions != w.seen.keys_read) fail("questions and keys read differ", in, status);
  if (in.no_arguments) {
    if (status != exit_usage) fail("no argument, yet no usage status", in, status);
    if (w.opens != 0) fail("a file was opened for the usage screen", in, status);
    return;
  }
  std::string cost_name = cost_file_name_for(in);
  bool cost_opens = in.cost_state == cost_file_present && !cost_name.empty();
  if (!in.dump_names && !cost_opens) {
    if (status != exit_cost_file) fail("the cost file failed, yet no status 2", in, status);
    if (w.opens != 1) fail("the drawing was opened after the cost file failed", in, status);
    if (w.seen.questions == 0) fail("the cost file failed without a question", in, status);
    return;
  }
  if (status == exit_cost_file) fail("status 2, yet the cost file opened", in, status);
  if (status == exit_usage) fail("status 1 with a drawing named", in, status);
  if (in.drawing_unopenable && status != exit_drawing_given_up) {
    fail("the drawing never opened, yet no status 3", in, status);
  }
  bool dxf = in.dxf_name || drawing_is_dxf(in);
  // A DXF drawing's status 4 says that it has no 0 EOF; a read of it given
  // up ends in 3.
  bool gave_up = status == exit_drawing_given_up || (status == exit_reads_given_up && !dxf);
  if (gave_up != (w.seen.no_answers > 0)) {
    fail("the status disagrees with the operator's answers", in, status);
  }
  if (status == exit_unreadable_dxf && !dxf) fail("status 6 for a legacy drawing", in, status);
  if (w.reads_failed == 0 && !in.drawing_unopenable) {
    // A DXF drawing without 0 EOF is never complete.
    if (status != exit_completed && !(dxf && (status == exit_unreadable_dxf ||
                                              status == exit_reads_given_up))) {
      fail("no read failed, yet the run did not complete", in, status);
    }
    if (w.seen.questions != 0) fail("no read failed, yet a question was asked", in, status);
  }
  // A DXF drawing has its own fuzzer, which checks its counts.
  if (dxf) return;
  // The literal walk, where it is made, checks all that the reference scan
  // would: one walk is enough.
  bool literal = !in.drawing_unopenable && drawing_faults_are_lasting(in) &&
                 w.seen.questions <= question_budget;
  if (status == exit_completed) {
    if (literal) {
      check_title(w, in, out, status);
    } else {
      check_against_reference(w, in, out, status, slots);
    }
  }
  if (!in.dump_names && in.format >= 2 && !cost_file_faulted(in) &&
      (status == exit_completed || status == exit_reads_given_up)) {
    check_bill(in, out, status, slots);
  }
  if (literal) check_against_literal(w, in, out, status, slots);
}

// One run of the program over the input, with the given bulk read size.
// What it left is in slots and in w (the fake and what it saw); returns its
// status and standard output.
int run_once(watched_host& w, const run_input& in, unsigned long read_ahead, std::string& out,
             slot_table_t& slots) {
  fake_host_state& fake = w;
  w.watched = *w.services();
  w.watched.read_key = watched_read_key;
  w.watched.echo_prompt = watched_echo_prompt;
  w.watched.write_console = watched_write_console;
  w.watched.open_read = watched_open_read;
  w.watched.read = watched_read;
  drawing_name = in.dxf_name ? "PLAN.DXF" : "PLAN.DWG";
  fake.regular_files = in.regular_files;
  fake.max_transfer = in.transfer_limit;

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
    static const char* const formats[] = {"", "-Ftext", "-Fcsv", "-Fjson"};
    if (in.format != 0) args.push_back(formats[in.format]);
  }
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(&arg[0]);
  argv.push_back(nullptr);

  char* text = nullptr;
  std::size_t length = 0;
  w.output = open_memstream(&text, &length);
  if (w.output == nullptr) std::abort();
  int status;
  {
    bill_run run({&w.watched, w.output, read_ahead});
    status = tarveld_run(&run, static_cast<int>(args.size()), argv.data());
    slots = run.tables.legacy.slots;
  }
  std::fclose(w.output);
  w.output = nullptr;
  out.assign(text, length);
  std::free(text);
  return status;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  run_input in = decode_run_input(data, size);
  // A read-ahead longer than the drawing reads as the default one does (no
  // bulk read fills it, so none starts the reader thread, and every read
  // and every fault of the drawing falls the same): only what the run
  // needs is allocated.
  unsigned long read_ahead = in.read_ahead == 0 ? default_read_ahead : in.read_ahead;
  if (read_ahead > in.drawing.size() + 1) read_ahead = in.drawing.size() + 1;
  std::string out;
  slot_table_t slots;
  watched_host w;
  int status = run_once(w, in, read_ahead, out, slots);
  check_run(w, in, out, status, slots);

  // The read-ahead is invisible: the same run with another bulk read size
  // writes the same bytes, asks the same questions and counts the same.
  // Where no read of the drawing failed, every read size reads the same
  // bytes, and the reference has checked them.
  if (!in.no_arguments && drawing_faults_are_lasting(in) && w.drawing_reads_failed > 0 &&
      w.seen.questions <= question_budget) {
    std::string other_out;
    slot_table_t other_slots;
    unsigned long other_size = read_ahead == 1 ? in.drawing.size() + 1 : 1;
    watched_host second;
    int other = run_once(second, in, other_size, other_out, other_slots);
    if (other != status) {
      std::fprintf(stderr, "run fuzzer: read-ahead %lu: status %d; read-ahead %lu: status %d\n", read_ahead,
                   status, other_size, other);
      fail("the read-ahead changed the exit status", in, status);
    }
    if (other_out != out) fail("the read-ahead changed the output", in, status);
    if (second.seen.questions != w.seen.questions) {
      fail("the read-ahead changed the questions", in, status);
    }
    if (std::memcmp(&slots, &other_slots, sizeof slots) != 0) {
      fail("the read-ahead changed the slots", in, status);
    }
  }
  return 0;
}
