#include "fake_host.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <stdexcept>

#include "drawing/scan.h"
#include "failure/critical.h"
#include "platform/host.h"
#include "tarveld/tables.h"

fake_host_state fake;

namespace {

struct open_file {
  std::string name;
  unsigned long long position;
  bool open;
};
std::vector<open_file> handles;

void record_failure(const std::string& name, int code) {
  if (fake.critical.win32_codes) {
    record_win32_failure(static_cast<unsigned long>(code),
                         win32_place_of(name.c_str(), fake.critical.current_directory), 0);
  } else {
    record_io_error(code);
  }
}

int fake_open(const char* name) {
  fake.opens++;
  auto failure = fake.open_failures.find(name);
  if (failure != fake.open_failures.end()) {
    record_failure(name, failure->second);
    return -1;
  }
  if (fake.files.find(name) == fake.files.end()) {
    record_io_error(host_error_code(failure_cause::not_found));
    return -1;
  }
  handles.push_back({name, 0, true});
  fake.open_handles++;
  return static_cast<int>(handles.size() - 1);
}

long fake_read(int handle, void* buffer, unsigned long count) {
  fake.read_sizes.push_back(count);
  if (fake.max_transfer != 0 && count > fake.max_transfer) count = fake.max_transfer;
  if (handle < 0 || static_cast<size_t>(handle) >= handles.size() || !handles[handle].open) {
    record_io_error(host_error_code(failure_cause::bad_handle));
    return -1;
  }
  open_file& f = handles[handle];
  const std::string& bytes = fake.files[f.name];
  unsigned long long size = bytes.size();
  unsigned long long from = f.position < size ? f.position : size;
  unsigned long long to = from + count < size ? from + count : size;
  // A read at the end of the file touches no byte, and no bad one.
  int code = 0;
  bool fails = false;
  unsigned long call = static_cast<unsigned long>(fake.read_sizes.size());
  if (to != from && fake.fail_read_call != 0 && call >= fake.fail_read_call &&
      fake.fail_read_times != 0) {
    if (fake.fail_read_times > 0) fake.fail_read_times--;
    fails = true;
    code = fake.fail_read_code;
  }
  for (read_fault& fault : fake.faults) {
    if (fails || fault.name != f.name || fault.times == 0 || to == from) continue;
    if (fault.from < to && from < fault.to) {
      if (fault.times > 0) fault.times--;
      fails = true;
      code = fault.code;
    }
  }
  if (fails) {
    fake.reads_failed++;
    fake.failed_reads.push_back({from, to, count});
    if (fake.critical.active) {
      record_io_error(0);
      capture_critical_error(fake.critical.ah, fake.critical.al, fake.critical.di);
    } else {
      record_failure(f.name, code);
    }
    return -1;
  }
  std::memcpy(buffer, bytes.data() + from, static_cast<size_t>(to - from));
  f.position = to;
  return static_cast<long>(to - from);
}

void fake_close(int handle) {
  if (handle >= 0 && static_cast<size_t>(handle) < handles.size() && handles[handle].open) {
    handles[handle].open = false;
    fake.open_handles--;
  }
}

int fake_read_key() {
  if (fake.next_key >= fake.keys.size()) return -1;
  int key = static_cast<unsigned char>(fake.keys[fake.next_key++]);
  if (fake.next_key == fake.heal_after_keys) {
    fake.faults.clear();
    fake.open_failures.clear();
    fake.fail_read_times = 0;
  }
  return key;
}

void fake_console(const char* text) {
  fake.console += text;
}
void fake_echo(const char* text) {
  fake.echoed += text;
}

const host_services fake_services = {fake_open,     fake_read,    fake_close,
                                     fake_read_key, fake_console, fake_echo};

}  // namespace

void install_fake_host() {
  fake = fake_host_state();
  handles.clear();
  host = &fake_services;
}

void remove_fake_host() {
  host = real_host();
}

void reset_program_state() {
  std::memset(&slot_table, 0, sizeof slot_table);
  std::memset(&cost_table, 0, sizeof cost_table);
  std::memset(&critical_error_state, 0, sizeof critical_error_state);
  retry_flag = 0;
  dump_names_only = 0;
  cost_file_name = "tarveld.dat";
  io_error_code = 0;
  walk_read_given_up = 0;
  clear_scan_buffers();
}

// A file of the capture's own, by a name no other test process picks: the
// Windows runtime's tmpfile names its files after the process id, so test
// processes that run side by side under Wine could meet in one file.
output_capture::output_capture() {
  saved_ = out_stream;
  static unsigned long counter = 0;
  std::random_device entropy;
  unsigned long long tag =
      (static_cast<unsigned long long>(entropy()) << 32) ^ entropy() ^
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      reinterpret_cast<std::uintptr_t>(&counter);
  path_ = (std::filesystem::temp_directory_path() /
           ("tarveld-out-" + std::to_string(tag) + "-" + std::to_string(++counter)))
              .string();
  file_ = std::fopen(path_.c_str(), "w+b");
  if (file_ == nullptr) throw std::runtime_error("no temporary file for standard output");
  out_stream = static_cast<std::FILE*>(file_);
}

output_capture::~output_capture() {
  out_stream = static_cast<std::FILE*>(saved_);
  std::fclose(static_cast<std::FILE*>(file_));
  std::remove(path_.c_str());
}

std::string output_capture::take() {
  std::FILE* f = static_cast<std::FILE*>(file_);
  std::fflush(f);
  long size = std::ftell(f);
  std::string text(static_cast<size_t>(size), '\0');
  std::rewind(f);
  size_t got = std::fread(&text[0], 1, text.size(), f);
  text.resize(got);
  std::fseek(f, 0, SEEK_END);
  return text;
}
