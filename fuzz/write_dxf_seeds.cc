// write_dxf_seeds DIR [FILE|FOLDER]...: writes the seed corpus of the DXF
// fuzzer to DIR: the drawings of the DXF tests' kinds, made here in every
// form, and the DXF files given (a folder gives its *.dxf), each behind the
// fuzzer's two bytes of block seed.
#include <dirent.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "dxf_files.h"

namespace {

std::vector<dxf_groups> drawings() {
  std::vector<dxf_groups> all;
  // ROOM reaches CHAIR only through TABLE, and both inner blocks are placed before they are
  // defined; CUP has no block at all.
  dxf_groups nested = dxf_block("ROOM", 0, dxf_insert("TABLE", 2, 1) + dxf_insert("LAMP")) +
                      dxf_block("TABLE", 0, dxf_insert("CHAIR", 1, 3) + dxf_insert("CUP")) +
                      dxf_block("CHAIR", 0, {}) + dxf_block("LAMP", 0, {}) +
                      dxf_block("*U3", 1, dxf_insert("CHAIR")) + dxf_block("SITE", 4, {}) +
                      dxf_block("$MODEL_SPACE", 0, {});
  // The name chair differs from its block only in case, and TITLE and TAG have no block. Group 66
  // says that attributes follow TAG's INSERT, up to the SEQEND.
  dxf_groups placed = dxf_insert("ROOM", 1, 2) + dxf_insert("chair") + dxf_insert("*U3") +
                      dxf_insert("SITE") + dxf_insert("TITLE", 1, 1, true) +
                      dxf_groups{{0, "INSERT"}, {2, "TAG"}, {66, "1"},    {0, "ATTRIB"},
                                 {2, "N"},      {1, "7"},   {0, "SEQEND"}};
  all.push_back(dxf_drawing("AC1009", "ANSI_1252", nested, placed));
  // The block's name is two raw bytes of code page 932; the insert spells the same 82 A0 as an
  // \M+1 escape, so they match only once decoded.
  all.push_back(dxf_drawing("AC1015", "ANSI_932", dxf_block("\x82\xA0", 0, {}),
                            dxf_insert("\\M+182A0") + dxf_insert("Caf\\U+00e9")));
  all.push_back(
      dxf_drawing("AC1032", "", dxf_block("Caf\xC3\xA9", 0, {}), dxf_insert("CAF\xC3\xA9", 3, 3)));
  // A and B insert each other, so following the inserts without a guard would never end.
  all.push_back(dxf_drawing("AC1009", "",
                            dxf_block("A", 0, dxf_insert("B")) + dxf_block("B", 0, dxf_insert("A")),
                            dxf_insert("A")));
  // The extended data of *U7's record holds 1F, the handle of DOOR's record, which ties the
  // anonymous block to the dynamic block behind it.
  dxf_groups dynamic = {{0, "SECTION"},
                        {2, "TABLES"},
                        {0, "TABLE"},
                        {2, "BLOCK_RECORD"},
                        {0, "BLOCK_RECORD"},
                        {5, "1F"},
                        {2, "DOOR"},
                        {0, "BLOCK_RECORD"},
                        {5, "2A"},
                        {2, "*U7"},
                        {1001, "AcDbBlockRepBTag"},
                        {1070, "1"},
                        {1005, "1F"},
                        {0, "ENDTAB"},
                        {0, "ENDSEC"}};
  all.push_back(dynamic + dxf_drawing("AC1018", "",
                                      dxf_block("DOOR", 0, {}) + dxf_block("*U7", 1, {}),
                                      dxf_insert("*U7") + dxf_insert("DOOR")));
  dxf_groups no_eof = dxf_drawing("AC1009", "", {}, dxf_insert("X"));
  no_eof.pop_back();
  all.push_back(no_eof);
  return all;
}

// The seed goes low byte first, so 258 becomes 02 01; bits above the sixteenth are dropped.
void write_seed(const std::string& dir, int n, const std::string& drawing, unsigned seed) {
  std::string path = dir + "/seed-" + std::to_string(n);
  std::ofstream out(path, std::ios::binary);
  out.put(static_cast<char>(seed & 0xFF));
  out.put(static_cast<char>(seed >> 8));
  out << drawing;
  if (!out) {
    std::perror(path.c_str());
    std::exit(1);
  }
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// The size test keeps size() - 4 from wrapping below zero and rules out a bare .dxf; mixed case
// such as .Dxf is not taken.
bool is_dxf_name(const std::string& name) {
  return name.size() > 4 && (name.compare(name.size() - 4, 4, ".dxf") == 0 ||
                             name.compare(name.size() - 4, 4, ".DXF") == 0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: write_dxf_seeds DIR [FILE|FOLDER]...\n");
    return 2;
  }
  std::string dir = argv[1];
  ::mkdir(dir.c_str(), 0777);
  int n = 0;
  // Stays one behind n through both loops: six drawings in four forms take seed-1 to seed-24 with
  // seeds 0 to 23, so the first file given becomes seed-25 with seed 24.
  unsigned seed = 0;
  const dxf_test_form forms[] = {dxf_test_form::ascii, dxf_test_form::ascii_crlf,
                                 dxf_test_form::binary_r12, dxf_test_form::binary};
  for (const dxf_groups& d : drawings()) {
    for (dxf_test_form form : forms) write_seed(dir, ++n, dxf_file(d, form), seed++);
  }
  for (int i = 2; i < argc; i++) {
    std::vector<std::string> files;
    // opendir fails on a plain file, so a null result means that the argument is read as a file,
    // whatever its extension.
    DIR* folder = ::opendir(argv[i]);
    if (folder != nullptr) {
      while (dirent* e = ::readdir(folder)) {
        if (is_dxf_name(e->d_name)) files.push_back(std::string(argv[i]) + "/" + e->d_name);
      }
      ::closedir(folder);
    } else {
      files.push_back(argv[i]);
    }
    // readdir promises no sorted order, so the numbering of a folder's files can vary between
    // machines.
    for (const std::string& f : files) write_seed(dir, ++n, read_file(f), seed++);
  }
  std::printf("write_dxf_seeds: %d seeds in %s\n", n, dir.c_str());
  return 0;
}
