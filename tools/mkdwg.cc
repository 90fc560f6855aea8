// mkdwg: writes a drawing file from a readable description, or a large
// random one for the benchmark.
//
//   mkdwg DESCRIPTION OUTPUT          the drawing that DESCRIPTION describes
//   mkdwg --placements BYTES OUTPUT   about BYTES of placement records, then
//                                     ITEM001 to ITEM399 defined
//   mkdwg --entities BYTES OUTPUT     about BYTES of 32767 definitions (OBJ000
//                                     to OBJ398, over and over) and entities of
//                                     every kind, at least one each: a small
//                                     BYTES gives one entity a definition
//   mkdwg --items BYTES OUTPUT        about BYTES of 32767 definitions of
//                                     22-byte entities: kind 13 with one item
//   mkdwg --groups BYTES OUTPUT       groups of one placement each, as many as
//                                     BYTES holds and at most 32767, then
//                                     ITEM001 to ITEM399 defined
//
// A description is a text file, one record or command a line, '#' starting
// a comment. Names and titles are single words, or quoted ("" is empty;
// "\x41" is a byte by its hex value). The counts of the header, a group and a
// definition are taken from what follows them unless given.
//
//   title PLAN                           the drawing's title
//   header groups N definitions N        override the header's counts
//   group [count N]                      a placement group
//   place SLOT [xN]                      N placements (default 1) of SLOT
//   define NAME SLOT [entities N]        an object definition
//   entity KIND [trailing N] [items N]   an entity; kind 7 is followed by N
//                                        bytes, kinds 13 to 15 by N items
//   filler N                             N bytes of anything, where it stands
//   truncate N                           cut the file after N bytes
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "drawing_builder.h"

namespace {

struct parsed_entity {
  unsigned kind, trailing, items;
};
struct parsed_definition {
  std::string name;
  unsigned slot;
  int count;  // -1: the number of entities that follow
  std::vector<parsed_entity> entities;
};
struct parsed_group {
  int count;  // -1: the number of placements that follow
  std::vector<unsigned> slots;
  unsigned long filler_after;
};
struct parsed_drawing {
  std::string title;
  int group_count = -1, definition_count = -1;
  std::vector<parsed_group> groups;
  std::vector<parsed_definition> definitions;
  unsigned long filler_after_header = 0;
  std::vector<unsigned long> filler_after_definition;
  long truncate_at = -1;
};

[[noreturn]] void fail(const std::string& where, const std::string& why) {
  std::fprintf(stderr, "mkdwg: %s: %s\n", where.c_str(), why.c_str());
  std::exit(1);
}

std::vector<std::string> split_words(const std::string& line, const std::string& where) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == '#') break;
    if (line[i] == ' ' || line[i] == '\t' || line[i] == '\r') {
      i++;
      continue;
    }
    std::string word;
    if (line[i] == '"') {
      i++;
      while (i < line.size() && line[i] != '"') {
        if (line[i] == '\\' && i + 1 < line.size()) {
          if (line[i + 1] == 'x' && i + 3 < line.size()) {
            word.push_back(
                static_cast<char>(std::strtoul(line.substr(i + 2, 2).c_str(), nullptr, 16)));
            i += 4;
          } else {
            word.push_back(line[i + 1]);
            i += 2;
          }
        } else {
          word.push_back(line[i++]);
        }
      }
      if (i >= line.size()) fail(where, "a quote is not closed");
      i++;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') {
        word.push_back(line[i++]);
      }
    }
    words.push_back(word);
  }
  return words;
}

long number(const std::string& word, const std::string& where) {
  char* end = nullptr;
  long value = std::strtol(word.c_str(), &end, 0);
  if (word.empty() || *end != '\0') fail(where, "'" + word + "' is not a number");
  return value;
}

// The value after a keyword among words[from..], or fallback.
long option(const std::vector<std::string>& words, size_t from, const char* key, long fallback,
            const std::string& where) {
  for (size_t i = from; i < words.size(); i++) {
    if (words[i] == key) {
      if (i + 1 >= words.size()) fail(where, std::string(key) + " needs a value");
      return number(words[i + 1], where);
    }
  }
  return fallback;
}

// How each command is written: the words it needs, then the keywords that
// may follow it, each with a value.
struct command_form {
  const char* name;
  size_t words;  // the command and its operands
  const char* keys[2];
  const char* form;
};

const command_form command_forms[] = {
    {"title", 2, {}, "title NAME"},
    {"header", 1, {"groups", "definitions"}, "header [groups N] [definitions N]"},
    {"group", 1, {"count"}, "group [count N]"},
    {"place", 2, {}, "place SLOT [xN]"},
    {"define", 3, {"entities"}, "define NAME SLOT [entities N]"},
    {"entity", 2, {"trailing", "items"}, "entity KIND [trailing N] [items N]"},
    {"filler", 2, {}, "filler N"},
    {"truncate", 2, {}, "truncate N"},
};

// Refuses a line that is not one of the commands as they are written, so that
// a misspelt keyword or a stray word is never passed over in silence.
void check_form(const std::vector<std::string>& w, const std::string& where) {
  for (const command_form& f : command_forms) {
    if (w[0] != f.name) continue;
    std::string hint = std::string("write it as: ") + f.form;
    if (w.size() < f.words) fail(where, hint);
    size_t i = f.words;
    if (w[0] == "place" && i < w.size()) {
      if (w[i].size() < 2 || w[i][0] != 'x') fail(where, "'" + w[i] + "': " + hint);
      i++;
    }
    for (; i < w.size(); i += 2) {
      bool known = false;
      for (const char* key : f.keys) known = known || (key != nullptr && w[i] == key);
      if (!known) fail(where, "'" + w[i] + "': " + hint);
    }
    return;
  }
  fail(where, "unknown command '" + w[0] +
                  "'; the commands are title, header, group, place, define, entity, filler and "
                  "truncate");
}

parsed_drawing parse(std::FILE* in, const std::string& file) {
  parsed_drawing d;
  char buffer[4096];
  int line_number = 0;
  while (std::fgets(buffer, sizeof buffer, in) != nullptr) {
    line_number++;
    std::string line(buffer);
    if (!line.empty() && line.back() == '\n') line.pop_back();
    std::string where = file + ":" + std::to_string(line_number);
    std::vector<std::string> w = split_words(line, where);
    if (w.empty()) continue;
    check_form(w, where);
    const std::string& cmd = w[0];
    if (cmd == "title") {
      d.title = w[1];
    } else if (cmd == "header") {
      d.group_count = static_cast<int>(option(w, 1, "groups", d.group_count, where));
      d.definition_count = static_cast<int>(option(w, 1, "definitions", d.definition_count, where));
    } else if (cmd == "group") {
      if (!d.definitions.empty()) fail(where, "groups come before definitions");
      d.groups.push_back({static_cast<int>(option(w, 1, "count", -1, where)), {}, 0});
    } else if (cmd == "place") {
      if (d.groups.empty()) fail(where, "place needs a group first");
      long times = 1;
      if (w.size() >= 3) times = number(w[2].substr(1), where);
      for (long i = 0; i < times; i++) {
        d.groups.back().slots.push_back(static_cast<unsigned>(number(w[1], where)));
      }
    } else if (cmd == "define") {
      d.definitions.push_back({w[1],
                               static_cast<unsigned>(number(w[2], where)),
                               static_cast<int>(option(w, 3, "entities", -1, where)),
                               {}});
      d.filler_after_definition.push_back(0);
    } else if (cmd == "entity") {
      if (d.definitions.empty()) fail(where, "entity needs a definition first");
      d.definitions.back().entities.push_back(
          {static_cast<unsigned>(number(w[1], where)),
           static_cast<unsigned>(option(w, 2, "trailing", 0, where)),
           static_cast<unsigned>(option(w, 2, "items", 0, where))});
    } else if (cmd == "filler") {
      unsigned long n = static_cast<unsigned long>(number(w[1], where));
      if (!d.definitions.empty()) {
        d.filler_after_definition.back() += n;
      } else if (!d.groups.empty()) {
        d.groups.back().filler_after += n;
      } else {
        d.filler_after_header += n;
      }
    } else {
      d.truncate_at = number(w[1], where);
    }
  }
  return d;
}

std::string render(const parsed_drawing& d) {
  std::string out;
  put_header(out, d.title, d.group_count >= 0 ? d.group_count : static_cast<int>(d.groups.size()),
             d.definition_count >= 0 ? d.definition_count : static_cast<int>(d.definitions.size()));
  put_filler(out, d.filler_after_header);
  for (const parsed_group& g : d.groups) {
    put_group(out, g.count >= 0 ? g.count : static_cast<int>(g.slots.size()));
    for (unsigned slot : g.slots) put_placement(out, slot);
    put_filler(out, g.filler_after);
  }
  for (size_t i = 0; i < d.definitions.size(); i++) {
    const parsed_definition& def = d.definitions[i];
    put_definition(out, def.name,
                   def.count >= 0 ? def.count : static_cast<int>(def.entities.size()), def.slot);
    for (const parsed_entity& e : def.entities) {
      put_entity(out, e.kind, e.trailing, e.items);
      put_filler(out, trailing_size(e.kind, e.trailing, e.items));
    }
    put_filler(out, d.filler_after_definition[i]);
  }
  if (d.truncate_at >= 0 && static_cast<unsigned long>(d.truncate_at) < out.size()) {
    out.resize(static_cast<size_t>(d.truncate_at));
  }
  return out;
}

// A small, fixed generator, so that the same size always gives the same file.
struct random_bits {
  unsigned long long state;
  unsigned next(unsigned bound) {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<unsigned>((state >> 33) % bound);
  }
};

// The file being written, for the messages.
const char* output_name = "";

void write_bytes(std::FILE* out, const std::string& bytes) {
  if (std::fwrite(bytes.data(), 1, bytes.size(), out) != bytes.size()) {
    fail(output_name, std::strerror(errno));
  }
}

void write_out(std::FILE* out, std::string& chunk, bool force) {
  if (chunk.size() >= (1u << 20) || (force && !chunk.empty())) {
    write_bytes(out, chunk);
    chunk.clear();
  }
}

// Full groups of 32767 placements of slots 1 to 399, then one definition
// for each of those slots, named ITEM001 to ITEM399.
void write_placements(std::FILE* out, unsigned long long bytes) {
  const unsigned long long per_group = 15 + 32767ull * 12;
  unsigned long long groups = (bytes + per_group - 1) / per_group;
  if (groups > 32767) groups = 32767;
  random_bits r{1};
  std::string chunk;
  put_header(chunk, "BENCH", static_cast<int>(groups), 399);
  for (unsigned long long g = 0; g < groups; g++) {
    put_group(chunk, 32767);
    for (int i = 0; i < 32767; i++) {
      put_placement(chunk, 1 + r.next(399));
      write_out(out, chunk, false);
    }
  }
  char name[16];
  for (unsigned slot = 1; slot <= 399; slot++) {
    std::snprintf(name, sizeof name, "ITEM%03u", slot);
    put_definition(chunk, name, 0, slot);
  }
  write_out(out, chunk, true);
  std::fprintf(stderr, "mkdwg: %llu placements\n", groups * 32767ull);
}

// 32767 definitions of about bytes in all, of entities of average_entity
// bytes each, which put_one appends (the entity record and its trailing part).
template <class entity_writer>
void write_definitions(std::FILE* out, unsigned long long bytes, unsigned long long average_entity,
                       entity_writer put_one) {
  const unsigned definitions = 32767;
  unsigned long long per_definition = bytes / definitions / average_entity;
  if (per_definition < 1) per_definition = 1;
  if (per_definition > 32767) per_definition = 32767;
  std::string chunk;
  put_header(chunk, "BENCH", 0, static_cast<int>(definitions));
  char name[16];
  for (unsigned d = 0; d < definitions; d++) {
    std::snprintf(name, sizeof name, "OBJ%03u", d % 399);
    put_definition(chunk, name, static_cast<int>(per_definition), 1 + d % 399);
    for (unsigned long long e = 0; e < per_definition; e++) {
      put_one(chunk);
      write_out(out, chunk, false);
    }
  }
  write_out(out, chunk, true);
  std::fprintf(stderr, "mkdwg: %u definitions of %llu entities\n", definitions, per_definition);
}

// 32767 definitions of entities of every kind that the reader treats apart.
void write_entities(std::FILE* out, unsigned long long bytes) {
  random_bits r{2};
  write_definitions(out, bytes, 18 + (4 * 127 + 3 * 510) / 10, [&r](std::string& chunk) {
    unsigned pick = r.next(10);
    unsigned kind = pick < 4 ? 7 : pick < 7 ? 13 + r.next(3) : 1 + r.next(6);
    unsigned trailing = r.next(256), items = r.next(256);
    put_entity(chunk, kind, trailing, items);
    put_filler(chunk, trailing_size(kind, trailing, items));
  });
}

// 32767 definitions of the smallest entity that has items: the most entities
// a byte, each stepped over on its own.
void write_items(std::FILE* out, unsigned long long bytes) {
  write_definitions(out, bytes, 18 + 4, [](std::string& chunk) {
    put_entity(chunk, 13, 0, 1);
    put_filler(chunk, trailing_size(13, 0, 1));
  });
}

// Groups of a single placement each, the most groups a byte, then the
// definitions of --placements.
void write_groups(std::FILE* out, unsigned long long bytes) {
  const unsigned long long per_group = 15 + 12;
  unsigned long long groups = bytes / per_group;
  if (groups < 1) groups = 1;
  if (groups > 32767) groups = 32767;
  random_bits r{3};
  std::string chunk;
  put_header(chunk, "BENCH", static_cast<int>(groups), 399);
  for (unsigned long long g = 0; g < groups; g++) {
    put_group(chunk, 1);
    put_placement(chunk, 1 + r.next(399));
  }
  char name[16];
  for (unsigned slot = 1; slot <= 399; slot++) {
    std::snprintf(name, sizeof name, "ITEM%03u", slot);
    put_definition(chunk, name, 0, slot);
  }
  write_out(out, chunk, true);
  std::fprintf(stderr, "mkdwg: %llu placements\n", groups);
}

std::FILE* open_output(const char* name) {
  output_name = name;
  std::FILE* out = std::fopen(name, "wb");
  if (out == nullptr) fail(name, std::strerror(errno));
  return out;
}

void close_output(std::FILE* out) {
  if (std::fclose(out) != 0) fail(output_name, std::strerror(errno));
}

unsigned long long byte_count(const char* option, const char* word) {
  char* end = nullptr;
  errno = 0;
  unsigned long long value = std::strtoull(word, &end, 0);
  if (word[0] < '0' || word[0] > '9' || *end != '\0' || errno != 0) {
    fail(option, std::string("'") + word + "' is not a number of bytes");
  }
  return value;
}

int usage() {
  std::fprintf(stderr,
               "usage: mkdwg DESCRIPTION OUTPUT\n"
               "       mkdwg --placements BYTES OUTPUT\n"
               "       mkdwg --entities BYTES OUTPUT\n"
               "       mkdwg --items BYTES OUTPUT\n"
               "       mkdwg --groups BYTES OUTPUT\n"
               "A DESCRIPTION is a text file of records, one a line; its commands are told\n"
               "at the top of tools/mkdwg.cc, and examples/office.txt is one.\n");
  return 2;
}

}  // namespace

// OUTPUT is opened only once everything else has been read and checked, so
// that a mistyped command line never empties a file: with the two names
// swapped, the description itself would be the output.
int main(int argc, char** argv) {
  if (argc == 4) {
    struct shape {
      const char* option;
      void (*write)(std::FILE*, unsigned long long);
    };
    const shape shapes[] = {{"--placements", write_placements},
                            {"--entities", write_entities},
                            {"--items", write_items},
                            {"--groups", write_groups}};
    const shape* chosen = nullptr;
    for (const shape& s : shapes) {
      if (std::strcmp(argv[1], s.option) == 0) chosen = &s;
    }
    if (chosen == nullptr) {
      fail(argv[1],
           "unknown option; the options are --placements, --entities, --items and --groups");
    }
    unsigned long long bytes = byte_count(argv[1], argv[2]);
    std::FILE* out = open_output(argv[3]);
    chosen->write(out, bytes);
    close_output(out);
    return 0;
  }
  if (argc != 3) return usage();
  if (argv[1][0] == '-' && argv[1][1] == '-') {
    fail(argv[1], "needs BYTES and OUTPUT");
  }
  std::FILE* in = std::fopen(argv[1], "r");
  if (in == nullptr) fail(argv[1], std::strerror(errno));
  std::string bytes = render(parse(in, argv[1]));
  std::fclose(in);
  std::FILE* out = open_output(argv[2]);
  write_bytes(out, bytes);
  close_output(out);
  return 0;
}
