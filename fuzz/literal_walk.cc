#include "literal_walk.h"

#include <cstdint>
#include <cstring>

namespace {

int i16(const unsigned char* p) {
  return static_cast<std::int16_t>(p[0] | (p[1] << 8));
}
unsigned u16(const unsigned char* p) {
  return p[0] | (p[1] << 8);
}

unsigned char fold(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 32) : c;
}
bool same_name(const char* a, const char* b) {
  for (int i = 0; i < 8; i++) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x == 0) return y == 0;
    if (fold(x) != fold(y)) return false;
  }
  return true;
}

void assign(reference_result& r, unsigned s, const unsigned char* name) {
  if (name[0] == 0 || s >= 400) return;
  for (unsigned i = 1; i <= 399; i++) {
    if (i != s && same_name(r.slot_names[i], reinterpret_cast<const char*>(name))) {
      r.slot_qty[i] += r.slot_qty[s];
      r.slot_qty[s] = 0;
      return;
    }
  }
  for (int i = 0, ended = 0; i < 8; i++) {
    ended = ended || name[i] == 0;
    r.slot_names[s][i] = ended ? 0 : static_cast<char>(name[i]);
  }
}

struct failing_reader {
  const std::string& bytes;
  const std::vector<std::pair<unsigned long long, unsigned long long>>& bad;
  const std::string& keys;
  std::size_t position = 0;
  std::size_t next_key = 0;
  unsigned long long reads = 0;
  int questions = 0;

  // One read of the file: a failure moves nothing and fills nothing; a read
  // at the end of the file touches no byte and never fails.
  bool attempt(unsigned char* buffer, std::size_t count) {
    reads++;
    std::size_t left = bytes.size() - position;
    std::size_t n = count < left ? count : left;
    for (const auto& range : bad) {
      if (n > 0 && range.first < position + n && position < range.second) return false;
    }
    if (buffer != nullptr) std::memcpy(buffer, bytes.data() + position, n);
    position += n;
    return true;
  }

  // The question, asked again for every key that answers neither yes nor no.
  bool operator_says_yes() {
    for (;;) {
      questions++;
      int key = next_key < keys.size() ? static_cast<unsigned char>(keys[next_key++]) : -1;
      if (key == 'Y' || key == 'y') return true;
      if (key < 0 || key == 'N' || key == 'n' || key == '\r' || key == 0x1B) return false;
    }
  }

  // The guarded read: true when it went through, false when given up.
  bool read(unsigned char* buffer, std::size_t count) {
    while (!attempt(buffer, count)) {
      if (!operator_says_yes()) return false;
    }
    return true;
  }
};

}  // namespace

literal_outcome literal_walk(
    const std::string& drawing, bool dump_names,
    const std::vector<std::pair<unsigned long long, unsigned long long>>& bad,
    const std::string& keys, unsigned long long read_budget) {
  literal_outcome out;
  reference_result& r = out.walk;
  std::memset(r.slot_qty, 0, sizeof r.slot_qty);
  std::memset(r.slot_names, 0, sizeof r.slot_names);
  r.placement_total = 0;
  r.finished = false;
  out.header_given_up = false;
  out.read_given_up = false;
  failing_reader in{drawing, bad, keys};
  unsigned char header[187] = {}, group[15] = {}, record[12] = {}, def[21] = {};
  bool done = false;
  if (!in.read(header, 187)) {
    out.header_given_up = true;
    done = true;
  }
  int groups = i16(header + 9), definitions = i16(header + 11);
  for (int g = 1; !done && g <= groups; g++) {
    if (in.reads > read_budget) return out;
    if (!in.read(group, 15)) {
      out.read_given_up = true;  // the placement walk ends
      break;
    }
    int count = i16(group + 13);
    for (int j = 1; j <= count; j++) {
      if (in.reads > read_budget) return out;
      if (!in.read(record, 12)) {
        out.read_given_up = true;  // the rest of the group is passed over
        break;
      }
      r.placement_total++;
      unsigned slot = u16(record + 10);
      if (slot < 400) r.slot_qty[slot]++;
    }
  }
  for (int d = 1; !done && d <= definitions; d++) {
    if (in.reads > read_budget) return out;
    if (!in.read(def, 21)) {
      out.read_given_up = true;  // this definition is passed over
      continue;
    }
    if (dump_names) {
      r.dump.append(reinterpret_cast<const char*>(def), strnlen(reinterpret_cast<char*>(def), 9));
      r.dump += "\n0\n";
    } else {
      assign(r, u16(def + 11), def);
    }
    int entities = i16(def + 9);
    def[9] = def[10] = 0;
    unsigned char entity[18] = {};
    for (int e = 1; e <= entities; e++) {
      if (in.reads > read_budget) return out;
      if (!in.read(entity, 18)) {
        out.read_given_up = true;  // the walk of definitions ends
        done = true;
        break;
      }
      unsigned kind = u16(entity);
      if (kind == 7) {
        if (!in.read(nullptr, entity[6])) {
          out.read_given_up = true;  // on with the next definition
          break;
        }
      } else if (kind >= 13 && kind <= 15) {
        for (unsigned i = 0; i < entity[11]; i++) {
          if (!in.read(nullptr, 4)) out.read_given_up = true;  // on with the next item
        }
      }
    }
  }
  out.questions = in.questions;
  r.finished = true;
  return out;
}
