/*
 * Turns a flat string of bytes into the settings of one fuzzer run, and such settings back into
 * bytes. Decoding moves a single cursor forward, so the order of its reads is the layout itself,
 * and encoding must append the same fields in the same order. Keys, faults and the cost file carry
 * a count in front; the drawing has none and so must stay last. A field moved or widened on one
 * side alone shifts everything after it.
 */
#include "run_input.h"

#include "host_codes.h"

namespace {

// at never passes size, so size - at cannot wrap, and a count larger than what is left gives a
// shorter string.
struct cursor {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at;
  unsigned byte() { return at < size ? data[at++] : 0; }
  unsigned u16() {
    // The low byte needs a statement of its own: C++ does not fix which operand of | is evaluated
    // first, so two byte() calls in one expression could swap the halves.
    unsigned low = byte();
    return low | (byte() << 8);
  }
  std::string bytes(std::size_t n) {
    std::size_t left = size - at;
    if (n > left) n = left;
    std::string s(reinterpret_cast<const char*>(data + at), n);
    at += n;
    return s;
  }
};

void put_u16(std::string& out, unsigned value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>((value >> 8) & 0xFF));
}

}  // namespace

// Byte 7 gives host code 0, and 255 gives 248, the highest reachable this way.
int fuzz_error_code(unsigned char code) {
  if (code < 7) return host_error_code(static_cast<failure_cause>(code));
  return code - 7;
}

run_input decode_run_input(const std::uint8_t* data, std::size_t size) {
  cursor c{data, size, 0};
  run_input in;
  unsigned flags = c.byte();
  in.dump_names = flags & 1;
  in.no_arguments = (flags >> 1) & 1;
  in.cost = static_cast<cost_option>((flags >> 2) & 3);
  in.unknown_option = (flags >> 4) & 1;
  in.drawing_unopenable = (flags >> 5) & 1;
  unsigned state = (flags >> 6) & 3;
  in.cost_state = state == 0   ? cost_file_present
                  : state == 1 ? cost_file_missing
                               : cost_file_unopenable;
  unsigned more = c.byte();
  in.critical = more & 1;
  in.format = (more >> 1) & 3;
  in.dxf_name = (more >> 3) & 1;
  in.regular_files = (more >> 4) & 1;
  in.transfer_limit = short_reads[(more >> 5) & 7];
  in.open_code = static_cast<unsigned char>(c.byte());
  in.ah = static_cast<unsigned char>(c.byte());
  in.al = static_cast<unsigned char>(c.byte());
  in.di = static_cast<unsigned char>(c.byte());
  in.read_ahead = c.u16();
  in.keys = c.bytes(c.byte());
  unsigned faults = c.byte();
  // A larger count is cut without skipping anything: the bytes after the eighth fault are read as
  // the cost file's length.
  if (faults > max_faults) faults = max_faults;
  for (unsigned i = 0; i < faults; i++) {
    fault_input f;
    f.on_cost_file = c.byte() & 1;
    f.from = c.u16();
    f.length = c.byte() + 1;
    unsigned times = c.byte();
    // For example, 0x06 gives (6 & 3) + 1 = 3 failures; bits 2 to 6 are ignored.
    f.times = (times & 0x80) ? -1 : static_cast<int>(times & 3) + 1;
    f.code = static_cast<unsigned char>(c.byte());
    in.faults.push_back(f);
  }
  in.cost_file = c.bytes(c.u16());
  // size is at least what remains, so this takes the rest.
  in.drawing = c.bytes(size);
  return in;
}

std::string encode_run_input(const run_input& in) {
  std::string out;
  unsigned flags = (in.dump_names ? 1u : 0u) | (in.no_arguments ? 2u : 0u) |
                   (static_cast<unsigned>(in.cost) << 2) | (in.unknown_option ? 16u : 0u) |
                   (in.drawing_unopenable ? 32u : 0u) | (static_cast<unsigned>(in.cost_state) << 6);
  out.push_back(static_cast<char>(flags));
  // A limit that is not in short_reads keeps index 0 and decodes as no limit.
  unsigned limit = 0;
  for (unsigned i = 0; i < 8; i++) {
    if (short_reads[i] == in.transfer_limit) limit = i;
  }
  unsigned more = (in.critical ? 1u : 0u) | ((in.format & 3) << 1) | (in.dxf_name ? 8u : 0u) |
                  (in.regular_files ? 16u : 0u) | (limit << 5);
  out.push_back(static_cast<char>(more));
  out.push_back(static_cast<char>(in.open_code));
  out.push_back(static_cast<char>(in.ah));
  out.push_back(static_cast<char>(in.al));
  out.push_back(static_cast<char>(in.di));
  put_u16(out, in.read_ahead);
  std::string keys = in.keys.substr(0, 255);
  out.push_back(static_cast<char>(keys.size()));
  out += keys;
  std::size_t faults = in.faults.size() < max_faults ? in.faults.size() : max_faults;
  out.push_back(static_cast<char>(faults));
  for (std::size_t i = 0; i < faults; i++) {
    const fault_input& f = in.faults[i];
    out.push_back(static_cast<char>(f.on_cost_file ? 1 : 0));
    put_u16(out, f.from);
    // Length 256 is stored as 255; 0 is stored as 0 and comes back as 1.
    out.push_back(static_cast<char>((f.length == 0 ? 0 : f.length - 1) & 0xFF));
    out.push_back(static_cast<char>(f.times < 0 ? 0x80 : ((f.times - 1) & 3)));
    out.push_back(static_cast<char>(f.code));
  }
  std::string cost = in.cost_file.substr(0, 0xFFFF);
  put_u16(out, static_cast<unsigned>(cost.size()));
  out += cost;
  out += in.drawing;
  return out;
}
