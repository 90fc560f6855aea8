// mkdxf: writes a large DXF drawing for the benchmark, and prints the counts
// that a reader must find in it, one "NAME QUANTITY" line per block in the
// order the drawing defines them.
//
//   mkdxf ascii BYTES OUTPUT     an R12 ASCII drawing of about BYTES
//   mkdxf binary INSERTS OUTPUT  an R12 binary drawing of INSERTS placements
//   mkdxf inserts BYTES          how many placements the ASCII drawing of
//                                BYTES holds: give it to binary for the same
//                                content
//   mkdxf ascii|binary N OUTPUT PARTS   as above, with PARTS numbered blocks
//                                Part_000 ... in place of the four
//   mkdxf names N OUTPUT         N distinct blocks, each defined and placed once
//   mkdxf chain N OUTPUT         a chain of N blocks, each placing the next,
//                                the first placed once in model space
//
// The drawing defines CHAIR, DESK, LAMP and WORKSTATION (a desk, a lamp and a
// grid of two chairs) and places them in turn in model space, with every
// 1000th placement a grid of 3 by 2 chairs. With PARTS, the numbered blocks
// (whose names share their first five bytes, as part numbers do) are placed
// in turn, every 1000th a grid of 3 by 2 of the first.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// An ASCII placement takes about this many bytes.
constexpr unsigned long long ascii_insert_size = 71;
constexpr unsigned long long grid_every = 1000;

// "%3u\n" of the code, made once per code: the placements repeat a few.
const std::string& code_line(unsigned c) {
  static std::vector<std::string> lines;
  if (lines.empty()) {
    for (unsigned i = 0; i < 1100; i++) {
      char line[16];
      std::snprintf(line, sizeof line, "%3u\n", i);
      lines.push_back(line);
    }
  }
  return lines[c];
}

struct writer {
  std::FILE* f;
  bool binary;
  std::string buffer;

  void code(unsigned c) {
    if (!binary) {
      buffer += code_line(c);
    } else if (c < 255) {
      buffer.push_back(static_cast<char>(c));
    } else {
      buffer.push_back('\xFF');
      buffer.push_back(static_cast<char>(c & 0xFF));
      buffer.push_back(static_cast<char>(c >> 8));
    }
  }
  void text(unsigned c, const char* value) {
    code(c);
    buffer += value;
    buffer.push_back(binary ? '\0' : '\n');
  }
  void real(unsigned c, double value) {
    code(c);
    if (binary) {
      unsigned long long bits;
      std::memcpy(&bits, &value, sizeof bits);
      for (int i = 0; i < 8; i++) buffer.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
    } else {
      char line[32];
      std::snprintf(line, sizeof line, "%.3f\n", value);
      buffer += line;
    }
  }
  void integer(unsigned c, int value) {
    code(c);
    if (binary) {
      buffer.push_back(static_cast<char>(value & 0xFF));
      buffer.push_back(static_cast<char>((value >> 8) & 0xFF));
    } else {
      char line[16];
      std::snprintf(line, sizeof line, "%6d\n", value);
      buffer += line;
    }
  }
  void flush(bool always) {
    if (!always && buffer.size() < (1u << 20)) return;
    if (std::fwrite(buffer.data(), 1, buffer.size(), f) != buffer.size()) {
      std::perror("mkdxf");
      std::exit(1);
    }
    buffer.clear();
  }
};

void insert(writer& w, const char* name, double x, double y, int columns, int rows) {
  w.text(0, "INSERT");
  w.text(8, "A-FURN-1");
  w.text(2, name);
  w.real(10, x);
  w.real(20, y);
  w.real(30, 0.0);
  if (columns > 1 || rows > 1) {
    w.integer(70, columns);
    w.integer(71, rows);
    w.real(44, 1.5);
    w.real(45, 1.5);
  }
}

void block(writer& w, const char* name) {
  w.text(0, "BLOCK");
  w.text(8, "0");
  w.text(2, name);
  w.integer(70, 0);
  w.real(10, 0.0);
  w.real(20, 0.0);
  w.real(30, 0.0);
  w.text(3, name);
  w.text(0, "LINE");
  w.text(8, "0");
  w.real(10, 0.0);
  w.real(20, 0.0);
  w.real(30, 0.0);
  w.real(11, 1.0);
  w.real(21, 1.0);
  w.real(31, 0.0);
}

void end_block(writer& w) {
  w.text(0, "ENDBLK");
  w.text(8, "0");
}

void write_drawing(std::FILE* f, bool binary, unsigned long long inserts) {
  writer w{f, binary, {}};
  if (binary) w.buffer.append("AutoCAD Binary DXF\r\n\x1a", 22);
  w.text(0, "SECTION");
  w.text(2, "HEADER");
  w.text(9, "$ACADVER");
  w.text(1, "AC1009");
  w.text(9, "$DWGCODEPAGE");
  w.text(3, "ANSI_1252");
  w.text(0, "ENDSEC");
  w.text(0, "SECTION");
  w.text(2, "BLOCKS");
  const char* names[] = {"CHAIR", "DESK", "LAMP"};
  for (const char* name : names) {
    block(w, name);
    end_block(w);
  }
  block(w, "WORKSTATION");
  insert(w, "DESK", 0, 0, 1, 1);
  insert(w, "LAMP", 0.5, 0.5, 1, 1);
  insert(w, "CHAIR", 0, -1, 2, 1);
  end_block(w);
  w.text(0, "ENDSEC");
  w.text(0, "SECTION");
  w.text(2, "ENTITIES");
  // CHAIR, DESK, LAMP, WORKSTATION
  unsigned long long placed[4] = {0, 0, 0, 0};
  const char* cycle[] = {"CHAIR", "DESK", "WORKSTATION", "LAMP"};
  const int cycle_index[] = {0, 1, 3, 2};
  for (unsigned long long i = 0; i < inserts; i++) {
    double x = 1000.0 + static_cast<double>(i % 10000) * 1.25;
    double y = 2000.0 + static_cast<double>((i / 10000) % 10000) * 0.5;
    if (i % grid_every == grid_every - 1) {
      insert(w, "CHAIR", x, y, 3, 2);
      placed[0] += 6;
    } else {
      insert(w, cycle[i % 4], x, y, 1, 1);
      placed[cycle_index[i % 4]]++;
    }
    w.flush(false);
  }
  w.text(0, "ENDSEC");
  w.text(0, "EOF");
  w.flush(true);
  unsigned long long workstations = placed[3];
  std::printf("CHAIR %llu\nDESK %llu\nLAMP %llu\nWORKSTATION %llu\n", placed[0] + 2 * workstations,
              placed[1] + workstations, placed[2] + workstations, workstations);
}

void open_drawing(writer& w) {
  if (w.binary) w.buffer.append("AutoCAD Binary DXF\r\n\x1a", 22);
  w.text(0, "SECTION");
  w.text(2, "HEADER");
  w.text(9, "$ACADVER");
  w.text(1, "AC1009");
  w.text(9, "$DWGCODEPAGE");
  w.text(3, "ANSI_1252");
  w.text(0, "ENDSEC");
  w.text(0, "SECTION");
  w.text(2, "BLOCKS");
}

void close_drawing(writer& w) {
  w.text(0, "ENDSEC");
  w.text(0, "EOF");
  w.flush(true);
}

std::string numbered(const char* prefix, unsigned long long i, int digits) {
  char name[64];
  std::snprintf(name, sizeof name, "%s%0*llu", prefix, digits, i);
  return name;
}

void write_parts(std::FILE* f, bool binary, unsigned long long inserts, unsigned long long parts) {
  writer w{f, binary, {}};
  open_drawing(w);
  std::vector<std::string> names;
  for (unsigned long long p = 0; p < parts; p++) {
    names.push_back(numbered("Part_", p, 3));
    block(w, names.back().c_str());
    end_block(w);
  }
  w.text(0, "ENDSEC");
  w.text(0, "SECTION");
  w.text(2, "ENTITIES");
  std::vector<unsigned long long> placed(parts, 0);
  for (unsigned long long i = 0; i < inserts; i++) {
    double x = 1000.0 + static_cast<double>(i % 10000) * 1.25;
    double y = 2000.0 + static_cast<double>((i / 10000) % 10000) * 0.5;
    if (i % grid_every == grid_every - 1) {
      insert(w, names[0].c_str(), x, y, 3, 2);
      placed[0] += 6;
    } else {
      insert(w, names[i % parts].c_str(), x, y, 1, 1);
      placed[i % parts]++;
    }
    w.flush(false);
  }
  close_drawing(w);
  for (unsigned long long p = 0; p < parts; p++) {
    std::printf("%s %llu\n", names[p].c_str(), placed[p]);
  }
}

// N blocks, each defined and placed once (names) or placing the next (chain).
void write_many(std::FILE* f, unsigned long long n, bool chain) {
  writer w{f, false, {}};
  open_drawing(w);
  for (unsigned long long i = 0; i < n; i++) {
    std::string name = numbered(chain ? "LINK" : "ITEM-", i, 7);
    block(w, name.c_str());
    if (chain && i + 1 < n) insert(w, numbered("LINK", i + 1, 7).c_str(), 0, 0, 1, 1);
    end_block(w);
    w.flush(false);
  }
  w.text(0, "ENDSEC");
  w.text(0, "SECTION");
  w.text(2, "ENTITIES");
  for (unsigned long long i = 0; i < (chain ? 1 : n); i++) {
    insert(w, numbered(chain ? "LINK" : "ITEM-", i, 7).c_str(), 0, 0, 1, 1);
    w.flush(false);
  }
  close_drawing(w);
  for (unsigned long long i = 0; i < n; i++) {
    std::printf("%s 1\n", numbered(chain ? "LINK" : "ITEM-", i, 7).c_str());
  }
}

[[noreturn]] void usage() {
  std::fprintf(stderr,
               "usage: mkdxf ascii BYTES OUTPUT [PARTS] | mkdxf binary INSERTS OUTPUT [PARTS] | "
               "mkdxf inserts BYTES | mkdxf names N OUTPUT | mkdxf chain N OUTPUT\n");
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) usage();
  std::string form = argv[1];
  unsigned long long n = std::strtoull(argv[2], nullptr, 10);
  if (form == "inserts" && argc == 3) {
    std::printf("%llu\n", n / ascii_insert_size);
    return 0;
  }
  bool many = form == "names" || form == "chain";
  bool parts = argc == 5 && (form == "ascii" || form == "binary");
  if (!(argc == 4 && (many || form == "ascii" || form == "binary")) && !parts) usage();
  std::FILE* f = std::fopen(argv[3], "wb");
  if (f == nullptr) {
    std::perror(argv[3]);
    return 1;
  }
  unsigned long long inserts = form == "ascii" ? n / ascii_insert_size : n;
  if (many) {
    write_many(f, n, form == "chain");
  } else if (parts) {
    unsigned long long count = std::strtoull(argv[4], nullptr, 10);
    if (count == 0) usage();
    write_parts(f, form == "binary", inserts, count);
  } else {
    write_drawing(f, form == "binary", inserts);
  }
  if (std::fclose(f) != 0) {
    std::perror(argv[3]);
    return 1;
  }
  return 0;
}
