/*
 * Walks a drawing in the plainest way, read by read, and records the quantities, names and output
 * that result. After a 187-byte header come groups of placements, which count into slots, then
 * definitions, which name the slots or, in a dump, list the names. Placements must be counted
 * first, since assign() moves counts already gathered when two slots share a name. Reads go
 * through literal_reader, which numbers them and can make chosen ones fail, with scripted keys as
 * the answers.
 */
#include "reference_scan.h"

#include <cstring>

namespace {

// Reads past the end succeed, so counts larger than the data do not stop the scan by themselves;
// the caller's read budget does.
struct literal_reader {
  const std::string& bytes;
  size_t position;
  unsigned long long reads;
  const reference_faults* faults;
  reference_result& r;
  size_t next_answer;
  // The question for a failed read: asked again for every key that answers
  // neither yes nor no; no key left answers no.
  bool operator_says_yes() {
    // The closing is cut off so that repeated prompts can go before it. Answers "xN" give one
    // block with two prompts and add 2 to questions.
    std::string block = reference_question(faults->reason);
    const std::string closing = "\n\r\n";
    block.resize(block.size() - closing.size());
    for (;;) {
      r.questions++;
      // The cast keeps a key byte of 0xFF at 255, apart from the -1 that means no key is left.
      int key = next_answer < faults->answers.size()
                    ? static_cast<unsigned char>(faults->answers[next_answer++])
                    : -1;
      if (key == 'Y' || key == 'y' || key < 0 || key == 'N' || key == 'n' || key == '\r' ||
          key == 0x1B) {
        r.out += block + closing;
        return key == 'Y' || key == 'y';
      }
      block += "try again [Y/N]?\n";
    }
  }
  // A read at the end of the file transfers what is left; the buffer keeps
  // the rest of what it held. A read of 0 bytes succeeds at once. Returns 0
  // when a failed read was given up.
  int read(unsigned char* buffer, size_t count) {
    // A 0-byte read takes a number too, though it is not recorded in reads. A retry keeps its
    // number and raises attempt instead.
    int index = static_cast<int>(reads++);
    if (count == 0) return 1;
    size_t left = bytes.size() - position;
    size_t n = count < left ? count : left;
    if (faults != nullptr) {
      reference_read range{position, position + n};
      r.reads.push_back(range);
      for (int attempt = 0; faults->fails && faults->fails(index, attempt, range); attempt++) {
        // Giving up leaves position unmoved, so the next read starts at the same byte.
        if (!operator_says_yes()) return 0;
      }
    }
    if (buffer != nullptr) std::memcpy(buffer, bytes.data() + position, n);
    position += n;
    return 1;
  }
};

int i16(const unsigned char* p) {
  // Counts are signed: bytes FF FF give -1, and a loop from 1 up to it does not run.
  return static_cast<std::int16_t>(p[0] | (p[1] << 8));
}
unsigned u16(const unsigned char* p) {
  return p[0] | (p[1] << 8);
}

unsigned char fold(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? c - 32 : c;
}
bool same_name(const char* a, const char* b) {
  for (int i = 0; i < 8; i++) {
    unsigned char x = a[i], y = b[i];
    if (x == 0) return y == 0;
    if (fold(x) != fold(y)) return false;
  }
  return true;
}

// Merges by name: with DESK in slot 1 holding 2, a definition "desk" for slot 5 holding 3 leaves 5
// in slot 1 and 0 in slot 5. The search starts at 1, so slot 0 can give its count away but not
// receive one.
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

}  // namespace

reference_result reference_scan(const std::string& drawing, bool dump_names,
                                unsigned long long read_budget, const reference_faults* faults) {
  reference_result r;
  std::memset(r.slot_qty, 0, sizeof r.slot_qty);
  std::memset(r.slot_names, 0, sizeof r.slot_names);
  r.placement_total = 0;
  r.header_given_up = r.read_given_up = false;
  r.questions = 0;
  r.finished = false;
  literal_reader in{drawing, 0, 0, faults, r, 0};
  // Zeroed once and then reused, so a short read keeps older bytes. A 2-byte file leaves both
  // header counts 0; a placement read at the end of the file counts the previous slot again.
  unsigned char header[187] = {}, group[15] = {}, record[12] = {}, def[21] = {};
  if (!in.read(header, 187)) {
    r.header_given_up = true;
    r.finished = true;
    return r;
  }
  if (!dump_names) {
    r.out += "\n\nDrawing: ";
    r.out.append(reinterpret_cast<const char*>(header),
                 strnlen(reinterpret_cast<char*>(header), 187));
  }
  int groups = i16(header + 9), definitions = i16(header + 11);
  for (int g = 1; g <= groups; g++) {
    if (!in.read(group, 15)) {
      r.read_given_up = true;
      break;
    }
    int count = i16(group + 13);
    for (int j = 1; j <= count; j++) {
      // Returning here leaves finished false, which tells a scan cut short from a complete one.
      if (in.reads > read_budget) return r;
      if (!in.read(record, 12)) {
        // Ends this group only; the next group is still read.
        r.read_given_up = true;
        break;
      }
      r.placement_total++;
      unsigned slot = u16(record + 10);
      if (slot < 400) r.slot_qty[slot]++;
    }
  }
  for (int d = 1; d <= definitions; d++) {
    if (in.reads > read_budget) return r;
    if (!in.read(def, 21)) {
      r.read_given_up = true;
      continue;
    }
    if (dump_names) {
      size_t at = r.dump.size();
      r.dump.append(reinterpret_cast<const char*>(def), strnlen(reinterpret_cast<char*>(def), 9));
      r.dump += "\n0\n";
      r.out += r.dump.substr(at);
    } else {
      assign(r, u16(def + 11), def);
    }
    int entities = i16(def + 9);
    // Clears the entity count, so a definition read at the end of the file repeats the old name
    // but walks no entities.
    def[9] = def[10] = 0;
    unsigned char entity[18] = {};
    bool walk_ends = false;
    for (int e = 1; e <= entities; e++) {
      if (in.reads > read_budget) return r;
      if (!in.read(entity, 18)) {
        r.read_given_up = true;
        walk_ends = true;
        break;
      }
      unsigned kind = u16(entity);
      if (kind == 7) {
        if (!in.read(nullptr, entity[6])) {
          r.read_given_up = true;
          // Leaves this definition's entities but goes on to the next definition, unlike a failed
          // entity read, which sets walk_ends and stops them all.
          break;
        }
      } else if (kind >= 13 && kind <= 15) {
        // Skipped 4 bytes at a time because each piece is a read that can fail: an entity[11] of 3
        // makes three reads, and giving one up does not stop the others.
        for (unsigned i = 0; i < entity[11]; i++) {
          if (!in.read(nullptr, 4)) r.read_given_up = true;
        }
      }
    }
    if (walk_ends) break;
  }
  r.finished = true;
  return r;
}

std::string reference_question(const std::string& reason) {
  return "\n\r\n\r\nDrawing File: " + reason + "\ntry again [Y/N]?\n\n\r\n";
}
