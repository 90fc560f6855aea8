#include "fake_host.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <stdexcept>
#include <thread>

#include "host_codes.h"

fake_host_state fake;

namespace {

struct open_file {
  std::string name;
  unsigned long long position;
  bool open;
};
std::vector<open_file> handles;
// Held by every service: with regular_files on, the drawing's reads come
// from a thread of their own.
std::mutex services_lock;
std::thread::id installer;

host_failure failure_of(const std::string& name, int code) {
  if (fake.critical.win32_codes) {
    return win32_failure(static_cast<unsigned long>(code),
                         win32_place_of(name.c_str(), fake.critical.current_directory), 0);
  }
  return host_failure{code};
}

int fake_open(const char* name, host_failure* failure) {
  std::lock_guard<std::mutex> hold(services_lock);
  fake.opens++;
  auto planned = fake.open_failures.find(name);
  if (planned != fake.open_failures.end()) {
    *failure = failure_of(name, planned->second);
    return -1;
  }
  if (fake.files.find(name) == fake.files.end()) {
    *failure = host_failure{host_error_code(failure_cause::not_found)};
    return -1;
  }
  handles.push_back({name, 0, true});
  fake.open_handles++;
  return static_cast<int>(handles.size() - 1);
}

// A read of the file's bytes [from, from + count) that fails or transfers
// what the file has there, as the read plan says.
long read_planned(int handle, void* buffer, unsigned long count, const unsigned long long* at,
                  host_failure* failure) {
  fake.read_sizes.push_back(count);
  bool elsewhere = std::this_thread::get_id() != installer;
  if (elsewhere) fake.reads_on_other_threads++;
  if (fake.max_transfer != 0 && count > fake.max_transfer && at == nullptr) {
    count = fake.max_transfer;
  }
  if (handle < 0 || static_cast<size_t>(handle) >= handles.size() || !handles[handle].open) {
    fake.reads_of_closed_handles++;
    *failure = host_failure{host_error_code(failure_cause::bad_handle)};
    return -1;
  }
  open_file& f = handles[handle];
  const std::string& bytes = fake.files[f.name];
  unsigned long long size = bytes.size();
  unsigned long long position = at != nullptr ? *at : f.position;
  unsigned long long from = position < size ? position : size;
  unsigned long long to = from + count < size ? from + count : size;
  if (fake.transfer_limit != 0 && to - from > fake.transfer_limit && at == nullptr) {
    to = from + fake.transfer_limit;
  }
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
    fake.failed_reads.push_back({from, to, count, elsewhere});
    if (fake.critical.active) {
      *failure = host_failure{};
      failure->device = true;
      failure->ah = fake.critical.ah;
      failure->al = fake.critical.al;
      failure->di_low = fake.critical.di;
    } else {
      *failure = failure_of(f.name, code);
    }
    return -1;
  }
  std::memcpy(buffer, bytes.data() + from, static_cast<size_t>(to - from));
  if (at == nullptr) f.position = to;
  return static_cast<long>(to - from);
}

long fake_read(int handle, void* buffer, unsigned long count, host_failure* failure) {
  std::lock_guard<std::mutex> hold(services_lock);
  return read_planned(handle, buffer, count, nullptr, failure);
}

// A regular file's positioned read is whole up to the end of the file,
// whatever pipes the fake stands for.
long fake_read_at(int handle, void* buffer, unsigned long count, unsigned long long offset,
                  host_failure* failure) {
  std::lock_guard<std::mutex> hold(services_lock);
  fake.positioned_reads++;
  return read_planned(handle, buffer, count, &offset, failure);
}

void fake_close(int handle) {
  std::lock_guard<std::mutex> hold(services_lock);
  if (handle >= 0 && static_cast<size_t>(handle) < handles.size() && handles[handle].open) {
    handles[handle].open = false;
    fake.open_handles--;
  }
}

int fake_read_key() {
  std::lock_guard<std::mutex> hold(services_lock);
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
  std::lock_guard<std::mutex> hold(services_lock);
  fake.console += text;
}
void fake_error(const char* text) {
  std::lock_guard<std::mutex> hold(services_lock);
  fake.errors += text;
}
void fake_echo(const char* text) {
  std::lock_guard<std::mutex> hold(services_lock);
  fake.echoed += text;
}

void fake_binary_output(std::FILE*) {
  fake.binary_output = true;
}

int fake_is_regular_file(int handle) {
  std::lock_guard<std::mutex> hold(services_lock);
  return fake.regular_files && handle >= 0 && static_cast<size_t>(handle) < handles.size() &&
         handles[handle].open;
}

// Standard input is the file named "-"; the keys stay the keys.
int fake_take_standard_input(host_failure* failure) {
  fake.standard_input_taken++;
  return fake_open("-", failure);
}

// The fake's files live in memory, where no library can write one: a
// temporary file cannot be made.
bool fake_make_temporary_file(std::string*, host_failure* failure) {
  *failure = host_failure();
  failure->code = fake.temporary_file_code;
  return false;
}

void fake_remove_file(const char*) {}

bool fake_is_terminal(std::FILE*) {
  return fake.terminal_output;
}

const host_services fake_services = {
    fake_open,  fake_read, fake_read_at, fake_close,         fake_read_key,        fake_console,
    fake_error, fake_echo, fake_binary_output, fake_is_regular_file, fake_take_standard_input,
    fake_make_temporary_file, fake_remove_file, fake_is_terminal};

}  // namespace

const host_services* install_fake_host() {
  fake = fake_host_state();
  handles.clear();
  installer = std::this_thread::get_id();
  return &fake_services;
}

const host_services* fake_host() {
  return &fake_services;
}

// A file of the capture's own, by a name no other test process picks: the
// Windows runtime's tmpfile names its files after the process id, so test
// processes that run side by side under Wine could meet in one file.
output_capture::output_capture() {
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
}

output_capture::~output_capture() {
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

std::string output_capture::take_new() {
  std::string all = take();
  std::string fresh = all.substr(taken_ < all.size() ? taken_ : all.size());
  taken_ = all.size();
  return fresh;
}
