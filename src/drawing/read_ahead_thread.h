// The drawing's bulk reads made ahead of the walk, on a thread of their own:
// the system copies the next blocks of the file while the walk takes the
// current one, so that a run takes about the longer of the two rather than
// their sum.
//
// The thread reads the file strictly forward, one read at a time, into a
// ring of buffers that the caller takes back in file order. It stops reading
// after the first read that fails, so that the file stands where that read
// began, and reads again only when told to resume; it ends after the read
// that meets the end of the file. Only a handle whose every read ends by
// itself (a regular file) may be read this way: the thread is waited for
// before the handle is closed.
#ifndef TARVELD_READ_AHEAD_THREAD_H
#define TARVELD_READ_AHEAD_THREAD_H

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/host.h"

// Buffers in the ring: the one the caller holds and the ones read ahead of it.
constexpr int read_ahead_buffers = 4;

class read_ahead_thread {
 public:
  read_ahead_thread() = default;
  read_ahead_thread(const read_ahead_thread&) = delete;
  read_ahead_thread& operator=(const read_ahead_thread&) = delete;
  // Ends the thread as stop() does.
  ~read_ahead_thread();

  // Starts the thread reading handle through host, size bytes a read, into
  // buffer[0 .. read_ahead_buffers) in turn, beginning after buffer[held],
  // which the caller keeps. Returns true, or false when no thread could be
  // started: nothing was read then. The thread must not be running already.
  bool start(const host_services* host, int handle, unsigned char* const* buffer,
             unsigned long size, int held);

  // Hands the caller's buffer back to the thread, waits for the next one in
  // file order and returns what its read returned: the bytes in *data, 0 at
  // the end of the file, or -1 when the read failed (its failure is dropped:
  // a bulk read's failure is nobody's). The caller keeps the buffer in *data,
  // which after 0 or -1 holds nothing read, until its next take. After -1 the
  // thread reads no more until resume, after 0 never again: take must not be
  // called then.
  long take(unsigned char** data);

  // After a failed read: the thread goes on reading from where the file now
  // stands.
  void resume();

  // Waits for a read under way to return, then ends the thread; the handle
  // may be closed after. Does nothing when no thread runs.
  void stop();

 private:
  void serve();
  // The thread's body: serve() of the reader it is given.
  static void serve_reads(void* reader) { static_cast<read_ahead_thread*>(reader)->serve(); }
  template <class ready_test>
  void wait_until(std::atomic<bool>* sleeps, std::condition_variable* wakes, bool spin,
                  ready_test ready);
  void wake(std::atomic<bool>* sleeps, std::condition_variable* wakes);

  std::thread thread_;
  const host_services* host_ = nullptr;
  int handle_ = -1;
  unsigned char* buffer_[read_ahead_buffers] = {};
  unsigned long size_ = 0;
  int first_ = 0;  // the buffer of the first read
  // Read k goes into buffer (first_ + k) % read_ahead_buffers. The thread
  // makes read k once the caller has taken read k - read_ahead_buffers + 1,
  // which handed back the buffer of read k - read_ahead_buffers; its result
  // is written before reads_done_ passes k.
  long result_[read_ahead_buffers] = {};
  std::atomic<unsigned long> reads_done_{0};
  std::atomic<unsigned long> taken_{0};
  std::atomic<bool> paused_{false};
  std::atomic<bool> quit_{false};
  // Who sleeps on lock_ for the other to make progress, so that a wake-up
  // costs a call into the system only when someone waits.
  std::mutex lock_;
  std::condition_variable reader_wakes_;
  std::condition_variable caller_wakes_;
  std::atomic<bool> reader_sleeps_{false};
  std::atomic<bool> caller_sleeps_{false};
};

#endif  // TARVELD_READ_AHEAD_THREAD_H
