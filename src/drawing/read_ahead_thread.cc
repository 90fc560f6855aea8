#include "drawing/read_ahead_thread.h"

#include <chrono>

#include "platform/thread.h"

namespace {

// How long the caller waits for a buffer without sleeping: about one read
// of a file in the page cache. Waking a sleeping thread costs a call into
// the system on the thread that wakes it, and on a virtual machine an
// interrupt between processors, for each buffer.
constexpr std::chrono::microseconds caller_spin(250);

void pause_briefly() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  __asm__ __volatile__("yield");
#endif
}

}  // namespace

read_ahead_thread::~read_ahead_thread() {
  stop();
}

bool read_ahead_thread::start(const host_services* host, int handle, unsigned char* const* buffer,
                              unsigned long size, int held) {
  host_ = host;
  handle_ = handle;
  for (int i = 0; i < read_ahead_buffers; i++) buffer_[i] = buffer[i];
  size_ = size;
  first_ = (held + 1) % read_ahead_buffers;
  reads_done_.store(0);
  taken_.store(0);
  paused_.store(false);
  quit_.store(false);
  thread_ = start_quiet_thread(serve_reads, this);
  return thread_.joinable();
}

// A waiter that goes to sleep says so before it looks again; a waker makes
// its change before it looks whether anyone sleeps. Sequentially consistent,
// at least one of them sees the other, so no wake-up is lost.
template <class ready_test>
void read_ahead_thread::wait_until(std::atomic<bool>* sleeps, std::condition_variable* wakes,
                                   bool spin, ready_test ready) {
  if (ready()) return;
  if (spin) {
    auto until = std::chrono::steady_clock::now() + caller_spin;
    do {
      for (int i = 0; i < 64; i++) {
        if (ready()) return;
        pause_briefly();
      }
    } while (std::chrono::steady_clock::now() < until);
  }
  std::unique_lock<std::mutex> hold(lock_);
  sleeps->store(true);
  while (!ready()) wakes->wait(hold);
  sleeps->store(false);
}

void read_ahead_thread::wake(std::atomic<bool>* sleeps, std::condition_variable* wakes) {
  if (!sleeps->load()) return;
  std::lock_guard<std::mutex> hold(lock_);
  wakes->notify_one();
}

// While the caller is the slower, the thread sleeps until a buffer comes
// back: its own wake-up is no one's wait.
void read_ahead_thread::serve() {
  for (unsigned long k = 0;; k++) {
    wait_until(&reader_sleeps_, &reader_wakes_, false, [this, k] {
      return quit_.load() || (!paused_.load() && k < taken_.load() + read_ahead_buffers - 1);
    });
    if (quit_.load()) return;
    int slot = static_cast<int>((first_ + k) % read_ahead_buffers);
    host_failure dropped;
    long n = host_->read(host_, handle_, buffer_[slot], size_, &dropped);
    result_[slot] = n < 0 ? -1 : n;
    if (n < 0) paused_.store(true);
    reads_done_.store(k + 1);
    wake(&caller_sleeps_, &caller_wakes_);
    // After the end of the file no read is made again: the thread is done,
    // and the caller's stop finds it ended.
    if (n == 0) return;
  }
}

long read_ahead_thread::take(unsigned char** data) {
  unsigned long k = taken_.load();
  wait_until(&caller_sleeps_, &caller_wakes_, true, [this, k] { return reads_done_.load() > k; });
  int slot = static_cast<int>((first_ + k) % read_ahead_buffers);
  long n = result_[slot];
  *data = buffer_[slot];
  taken_.store(k + 1);
  wake(&reader_sleeps_, &reader_wakes_);
  return n;
}

void read_ahead_thread::resume() {
  paused_.store(false);
  wake(&reader_sleeps_, &reader_wakes_);
}

void read_ahead_thread::stop() {
  if (!thread_.joinable()) return;
  quit_.store(true);
  {
    std::lock_guard<std::mutex> hold(lock_);
    reader_wakes_.notify_one();
  }
  thread_.join();
}
