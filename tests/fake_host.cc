/*
 * Serves opens, reads, keys and console text from memory through a table of plain functions whose
 * context points back at the owning fake. An open adds an entry to the handle list, and both kinds
 * of read pass through one routine that records the call, applies the planned faults and then
 * copies bytes. Taking keys can also clear those faults, so a scripted answer may heal the device.
 * The services share this state under one mutex, which is not recursive: code that holds it must
 * not call another service. The output capture is separate and reads back what was written to a
 * temporary file.
 */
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

// The services, as members of a friend of the fake: each finds its fake
// through the table's context.
struct fake_services {
  static fake_host& of(const host_services* host) {
    return *static_cast<fake_host*>(host->context);
  }

  // Reports the code as the plain host error, or, when the fake plays a Win32 layer, as a Win32
  // failure placed by the file's name and the current directory.
  static host_failure failure_of(const fake_host& fake, const std::string& name, int code) {
    if (fake.critical.win32_codes) {
      return win32_failure(static_cast<unsigned long>(code),
                           win32_place_of(name.c_str(), fake.critical.current_directory), false);
    }
    return host_failure{code};
  }

  static int open(const host_services* host, const char* name, host_failure* failure) {
    fake_host& fake = of(host);
    std::lock_guard<std::mutex> hold(fake.lock);
    // Counted before the outcome is known, so refused attempts are included.
    fake.opens++;
    // A planned failure is looked up first and wins whether or not the file exists.
    auto planned = fake.open_failures.find(name);
    if (planned != fake.open_failures.end()) {
      *failure = failure_of(fake, name, planned->second);
      return -1;
    }
    if (fake.files.find(name) == fake.files.end()) {
      *failure = host_failure{host_error_code(failure_cause::not_found)};
      return -1;
    }
    // The index in the list is the handle. Entries are not reused after a close, so a late read
    // through an old handle is still recognised as one.
    fake.handles.push_back({name, 0, true});
    fake.open_handles++;
    return static_cast<int>(fake.handles.size() - 1);
  }

  static long read(const host_services* host, int handle, void* buffer, unsigned long count,
                   host_failure* failure) {
    fake_host& fake = of(host);
    std::lock_guard<std::mutex> hold(fake.lock);
    return planned(fake, handle, buffer, count, nullptr, failure);
  }

  // A regular file's positioned read is whole up to the end of the file,
  // whatever pipe the fake stands for.
  static long read_at(const host_services* host, int handle, void* buffer, unsigned long count,
                      unsigned long long offset, host_failure* failure) {
    fake_host& fake = of(host);
    std::lock_guard<std::mutex> hold(fake.lock);
    fake.positioned_reads++;
    return planned(fake, handle, buffer, count, &offset, failure);
  }

  // A read of count bytes at the handle's position (at: at that offset),
  // failing or transferring what the file has there, as the plan says.
  static long planned(fake_host& fake, int handle, void* buffer, unsigned long count,
                      const unsigned long long* at, host_failure* failure) {
    // Recorded before the handle is checked, so even a read of a closed handle takes a number in
    // the sequence of calls.
    fake.read_sizes.push_back(count);
    bool elsewhere = std::this_thread::get_id() != fake.owner;
    if (elsewhere) fake.reads_on_other_threads++;
    if (handle < 0 || static_cast<size_t>(handle) >= fake.handles.size() ||
        !fake.handles[handle].open) {
      fake.reads_of_closed_handles++;
      *failure = host_failure{host_error_code(failure_cause::bad_handle)};
      return -1;
    }
    fake_host::open_file& f = fake.handles[handle];
    const std::string& bytes = fake.files[f.name];
    unsigned long long size = bytes.size();
    unsigned long long position = at != nullptr ? *at : f.position;
    // Clamps the range to the file: with 10 bytes, position 8 and count 5 it is [8, 10) and 2
    // bytes are read; a position past the end gives an empty range.
    unsigned long long from = position < size ? position : size;
    unsigned long long to = from + count < size ? from + count : size;
    // With a limit of 7, a sequential read of 64 bytes stops after 7.
    if (fake.max_transfer != 0 && to - from > fake.max_transfer && at == nullptr) {
      to = from + fake.max_transfer;
    }
    // A read at the end of the file touches no byte, and no bad one.
    int code = 0;
    bool fails = false;
    // The size already includes this read, so the first call is number 1.
    unsigned long call = static_cast<unsigned long>(fake.read_sizes.size());
    if (to != from && fake.fail_read_call != 0 && call >= fake.fail_read_call &&
        fake.fail_read_times != 0) {
      // A negative count is left alone, which makes the failure permanent.
      if (fake.fail_read_times > 0) fake.fail_read_times--;
      fails = true;
      code = fake.fail_read_code;
    }
    for (read_fault& fault : fake.faults) {
      // Once the read has failed, later faults are passed over, so a single read uses up at most
      // one failure.
      if (fails || fault.name != f.name || fault.times == 0 || to == from) continue;
      // Both ranges are half-open: a fault on [300, 301) is met by a read of [300, 310), but not
      // by one of [290, 300).
      if (fault.from < to && from < fault.to) {
        if (fault.times > 0) fault.times--;
        fails = true;
        code = fault.code;
      }
    }
    if (fails) {
      fake.reads_failed++;
      fake.failed_reads.push_back({from, to, count, elsewhere});
      // An active device failure replaces the planned code with its own three values.
      if (fake.critical.active) {
        *failure = host_failure{};
        failure->device = true;
        failure->ah = fake.critical.ah;
        failure->al = fake.critical.al;
        failure->di_low = fake.critical.di;
      } else {
        *failure = failure_of(fake, f.name, code);
      }
      // The position has not moved, so a retry asks for the same bytes again.
      return -1;
    }
    std::memcpy(buffer, bytes.data() + from, static_cast<size_t>(to - from));
    if (at == nullptr) f.position = to;
    return static_cast<long>(to - from);
  }

  static void close(const host_services* host, int handle) {
    fake_host& fake = of(host);
    std::lock_guard<std::mutex> hold(fake.lock);
    // Closing a handle twice is ignored, which keeps the count of open handles from falling below
    // zero.
    if (handle >= 0 && static_cast<size_t>(handle) < fake.handles.size() &&
        fake.handles[handle].open) {
      fake.handles[handle].open = false;
      fake.open_handles--;
    }
  }

  static int read_key(const host_services* host) {
    fake_host& fake = of(host);
    std::lock_guard<std::mutex> hold(fake.lock);
    if (fake.next_key >= fake.keys.size()) return -1;
    int key = static_cast<unsigned char>(fake.keys[fake.next_key++]);
    // Healing happens before the key is returned, so the retry it answers already succeeds. A
    // setting of 0 cannot match, since at least one key has been taken here.
    if (fake.next_key == fake.heal_after_keys) {
      fake.faults.clear();
      fake.open_failures.clear();
      fake.fail_read_times = 0;
    }
    return key;
  }

  static void console(const host_services* host, const char* text) {
    fake_host& fake = of(host);
    std::lock_guard<std::mutex> hold(fake.lock);
    fake.console += text;
  }

  static void error(const host_services* host, const char* text) {
    fake_host& fake = of(host);
    std::lock_guard<std::mutex> hold(fake.lock);
    fake.errors += text;
  }

  static void echo(const host_services* host, const char* text) {
    fake_host& fake = of(host);
    std::lock_guard<std::mutex> hold(fake.lock);
    fake.echoed += text;
  }

  static void binary_output(const host_services* host, std::FILE*) {
    fake_host& fake = of(host);
    std::lock_guard<std::mutex> hold(fake.lock);
    fake.binary_output = true;
  }

  static bool is_regular_file(const host_services* host, int handle) {
    fake_host& fake = of(host);
    std::lock_guard<std::mutex> hold(fake.lock);
    return fake.regular_files && handle >= 0 && static_cast<size_t>(handle) < fake.handles.size() &&
           fake.handles[handle].open;
  }

  // Standard input is the file named "-"; the keys stay the keys.
  static int take_standard_input(const host_services* host, host_failure* failure) {
    fake_host& fake = of(host);
    {
      // The lock is released at the end of this block because open takes it again; holding it
      // across the call would deadlock.
      std::lock_guard<std::mutex> hold(fake.lock);
      fake.standard_input_taken++;
    }
    return open(host, "-", failure);
  }

  // The fake's files live in memory, where no library can write one: a
  // temporary file cannot be made.
  static bool make_temporary_file(const host_services* host, std::string*, host_failure* failure) {
    fake_host& fake = of(host);
    std::lock_guard<std::mutex> hold(fake.lock);
    *failure = host_failure();
    failure->code = fake.temporary_file_code;
    return false;
  }

  static void remove_file(const host_services*, const char*) {}

  static bool is_terminal(const host_services* host, std::FILE*) {
    fake_host& fake = of(host);
    std::lock_guard<std::mutex> hold(fake.lock);
    return fake.terminal_output;
  }

  // The platform's reason texts are kept in the platform host's state: one
  // caller at a time.
  static const char* error_reason(const host_services* host, int code) {
    fake_host& fake = of(host);
    std::lock_guard<std::mutex> hold(fake.lock);
    const host_services* real = fake.platform.services();
    return real->error_reason(real, code);
  }
};

fake_host::fake_host()
    : services_{this,
                fake_services::open,
                fake_services::read,
                fake_services::read_at,
                fake_services::close,
                fake_services::read_key,
                fake_services::console,
                fake_services::error,
                fake_services::echo,
                fake_services::binary_output,
                fake_services::is_regular_file,
                fake_services::take_standard_input,
                fake_services::make_temporary_file,
                fake_services::remove_file,
                fake_services::is_terminal,
                fake_services::error_reason} {
  owner = std::this_thread::get_id();
}

// Replaces the inherited state only. The service table and its context stay as they are, so
// pointers to them remain valid. No lock is taken, so no other thread may be using the fake; new
// handles start from 0 again.
void fake_host::reset() {
  static_cast<fake_host_state&>(*this) = fake_host_state();
  handles.clear();
  owner = std::this_thread::get_id();
}

std::string platform_reason(int code) {
  real_host platform;
  // The text is copied into the returned string before the local host is destroyed.
  return platform.services()->error_reason(platform.services(), code);
}

// A file of the capture's own, by a name no other test process picks: the
// Windows runtime's tmpfile names its files after the process id, so test
// processes that run side by side under Wine could meet in one file.
output_capture::output_capture() {
  // Tells apart captures made within one process; the tag does so between processes.
  static unsigned long counter = 0;
  std::random_device entropy;
  unsigned long long tag =
      (static_cast<unsigned long long>(entropy()) << 32) ^ entropy() ^
      static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
      reinterpret_cast<std::uintptr_t>(&counter);
  path_ = (std::filesystem::temp_directory_path() /
           ("tarveld-out-" + std::to_string(tag) + "-" + std::to_string(++counter)))
              .string();
  // Binary mode keeps line ends as they were written and makes the file position a byte count.
  file_ = std::fopen(path_.c_str(), "w+b");
  if (file_ == nullptr) throw std::runtime_error("no temporary file for standard output");
}

output_capture::~output_capture() {
  // Closed first, since Windows does not normally remove a file that is still open.
  std::fclose(static_cast<std::FILE*>(file_));
  std::remove(path_.c_str());
}

std::string output_capture::take() {
  std::FILE* f = static_cast<std::FILE*>(file_);
  std::fflush(f);
  // The position serves as the size, which holds because writing leaves it at the end.
  long size = std::ftell(f);
  std::string text(static_cast<size_t>(size), '\0');
  std::rewind(f);
  size_t got = std::fread(&text[0], 1, text.size(), f);
  text.resize(got);
  // Goes back to the end so that later output is appended and the next size is right; C also
  // requires a reposition between reading and writing.
  std::fseek(f, 0, SEEK_END);
  return text;
}

std::string output_capture::take_new() {
  std::string all = take();
  // Starts where the last call stopped: after 10 bytes were taken and 4 more written, only those 4
  // are returned. The bound keeps substr from throwing if the text came back shorter.
  std::string fresh = all.substr(taken_ < all.size() ? taken_ : all.size());
  taken_ = all.size();
  return fresh;
}
