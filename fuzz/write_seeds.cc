// write_seeds DIR: writes the seed corpora of the fuzzers, DIR/run and
// DIR/cost_file, from drawings that the test drawing builder makes and cost
// files written out here. Seeds are made, never stored: a change of the input
// layout (run_input.h) changes them with it.
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "drawing_builder.h"
#include "run_input.h"

namespace {

drawing_plan office() {
  std::vector<unsigned> open_plan, meeting;
  for (unsigned slot : {1u, 2u, 3u}) open_plan.insert(open_plan.end(), 12, slot);
  for (unsigned slot : {4u, 5u, 6u, 14u}) meeting.insert(meeting.end(), 5, slot);
  return {"OFFICE-2",
          {open_plan, {7, 2, 8, 9, 10, 11, 12, 13}, meeting},
          {{"Desk", 1, {{7, 24, 0}, {13, 0, 4}}},
           {"Chair", 2, {{14, 0, 12}}},
           {"LAMP", 3, {{1, 0, 0}, {7, 8, 0}}},
           {"Bookcase", 4, {{15, 0, 6}}},
           {"plant", 5, {{1, 0, 0}}},
           {"RUG", 6, {{13, 0, 2}}},
           {"MTGTABLE", 7, {{7, 40, 0}}},
           {"Sofa", 8, {{14, 0, 8}}},
           {"CABINET", 9, {}},
           {"WhiteBrd", 10, {{7, 16, 0}}},
           {"PRINTER", 11, {}},
           {"CoatRack", 12, {{13, 0, 3}}},
           {"CEILTILE", 13, {}},
           {"CHAIR", 14, {{14, 0, 12}}}}};
}

const char* const office_prices =
    "DESK\n249.50\nCHAIR\n85\nLAMP\n40\nBOOKCASE\n119.95\nPLANT\n0\nMTGTABLE\n1200\n"
    "SOFA\n-15.5\nCABINET\n2.5E2\nPRINTER\n.5\nCOATRACK\n12.50 each\n";

std::vector<std::string> drawings() {
  std::vector<std::string> all;
  all.push_back(build_drawing(office()));
  all.push_back(build_drawing({"PLAN", {{2, 2, 5}}, {{"DESK", 2, {}}, {"LAMP", 5, {}}}}));
  // The worked layout: the records end at byte 366, filler follows.
  std::string worked = build_drawing(
      {"PLAN", {{1, 2}, {2}}, {{"DESK", 1, {{7, 5, 0}, {14, 0, 3}}}, {"LAMP", 2, {{1, 0, 0}}}}});
  put_filler(worked, 40);
  all.push_back(worked);
  all.push_back(build_drawing({"P", {{1, 1, 3}}, {{"desk", 3, {}}, {"DESK", 1, {}}}}));
  all.push_back(build_drawing({"P", {{0, 0, 7}}, {{"VASE", 7, {}}, {"vase", 0, {}}}}));
  all.push_back(build_drawing({"P", {{400, 65535, 3}}, {{"BIG", 400, {}}, {"HUGE", 0xFFFF, {}}}}));
  all.push_back(build_drawing({"ABCDEFGHI", {{1}}, {{"ABCDEFGHI", 1, {}}, {"", 1, {}}}}));
  all.push_back(build_drawing({"KINDS",
                               {{1, 2, 3}},
                               {{"A", 1, {{263, 5, 0}, {13, 9, 0}, {7, 0, 3}, {14, 0, 2}}},
                                {"B", 2, {{15, 255, 0}, {7, 255, 255}, {1, 0, 0}}},
                                {"C", 3, {}}}}));
  all.push_back(build_drawing(
      {"MANY", {std::vector<unsigned>(300, 8), {9, 9}}, {{"BOLT", 8, {}}, {"bolt", 9, {}}}}));
  all.push_back(build_drawing({"TRAIL",
                               {{1}},
                               {{"A", 1, {{7, 200, 0}, {14, 0, 30}}},
                                {"B", 2, {{7, 60, 0}}},
                                {"C", 3, {{13, 0, 5}}},
                                {"D", 4, {}}}}));
  all.push_back(odd_counts_drawing());
  // Counts that the file does not hold: it ends within the records.
  std::string short_placements;
  put_header(short_placements, "P", 1, 0);
  put_group(short_placements, 5);
  put_placement(short_placements, 4);
  put_placement(short_placements, 9);
  all.push_back(short_placements);
  std::string short_definitions;
  put_header(short_definitions, "P", 0, 3);
  put_definition(short_definitions, "DESK", 1, 2);
  put_entity(short_definitions, 7, 3);
  put_filler(short_definitions, 3);
  all.push_back(short_definitions);
  std::string huge;
  put_header(huge, "P", 32767, 32767);
  put_group(huge, 32767);
  put_placement(huge, 11);
  all.push_back(huge);
  std::string cut = build_drawing(office());
  all.push_back(cut.substr(0, cut.size() / 2 + 5));
  all.push_back(cut.substr(0, 100));
  return all;
}

struct variant {
  bool dump;
  unsigned read_ahead;
  std::vector<fault_input> faults;
  std::string keys;
  bool critical;
};

// Runs that complete, runs whose reads fail and heal on a Y, and runs whose
// reads are given up, at read-ahead sizes that cut records anywhere.
std::vector<variant> variants(std::size_t drawing_size) {
  unsigned middle = static_cast<unsigned>(drawing_size / 2);
  unsigned third = static_cast<unsigned>(drawing_size / 3);
  unsigned device = 5;  // failure_cause::device_error
  return {
      {false, 0, {}, "", false},
      {true, 0, {}, "", false},
      {false, 13, {{false, middle, 3, 2, static_cast<unsigned char>(device)}}, "YY", false},
      {true, 1, {{false, 190, 1, 1, static_cast<unsigned char>(device)}}, "xY", false},
      {true, 7, {{false, middle, 1, -1, static_cast<unsigned char>(device)}}, "xYxN", false},
      {false, 64, {{false, 0, 200, -1, 0}}, "N", true},
      // A bad byte within a record, given up, with buffer boundaries before it.
      {true, 5, {{false, third * 2, 1, -1, static_cast<unsigned char>(device)}}, "NNNNNNNN", false},
      {false, 0, {{false, third, 1, -1, static_cast<unsigned char>(device)}}, "YNNNNN", false},
  };
}

void write_file(const std::string& path, const std::string& bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() ||
      std::fclose(f) != 0) {
    std::perror(path.c_str());
    std::exit(1);
  }
}

void write_run_seeds(const std::string& dir) {
  int n = 0;
  auto put = [&](const run_input& in) {
    write_file(dir + "/seed-" + std::to_string(++n), encode_run_input(in));
  };
  for (const std::string& drawing : drawings()) {
    for (const variant& v : variants(drawing.size())) {
      run_input in;
      in.dump_names = v.dump;
      in.read_ahead = v.read_ahead;
      in.faults = v.faults;
      in.keys = v.keys;
      in.critical = v.critical;
      in.di = 2;  // drive not ready, reading drive A
      in.cost_file = office_prices;
      in.drawing = drawing;
      put(in);
    }
  }
  // The command line and the failed opens.
  run_input base;
  base.cost_file = office_prices;
  base.drawing = build_drawing(office());
  run_input in = base;
  in.no_arguments = true;
  put(in);
  in = base;
  in.cost = cost_option_named;
  in.unknown_option = true;
  put(in);
  in = base;
  in.cost = cost_option_empty;
  put(in);
  in = base;
  in.cost_state = cost_file_missing;
  in.keys = "Y";
  put(in);
  in = base;
  in.cost = cost_option_lower;
  in.cost_state = cost_file_unopenable;
  in.open_code = 2;  // access denied
  put(in);
  in = base;
  in.drawing_unopenable = true;
  in.keys = "YYN";
  put(in);
  in = base;
  in.faults = {{true, 10, 4, -1, 5}};
  put(in);
  // A DXF drawing by its content, whole and with a bad byte in its middle.
  in = base;
  in.drawing =
      "  0\nSECTION\n  2\nBLOCKS\n  0\nBLOCK\n  2\nDESK\n 70\n0\n  0\nINSERT\n  2\nCHAIR\n"
      "  0\nENDBLK\n  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n  0\nINSERT\n  2\ndesk\n"
      " 70\n2\n  0\nENDSEC\n  0\nEOF\n";
  put(in);
  in.faults = {{false, 60, 1, -1, 5}};
  in.keys = "YN";
  put(in);
}

// Each seed of the cost file fuzzer: 4 bytes of fault schedule, then the text.
// Price lists of every dialect: the schedule byte, then the file.
void write_price_list_seeds(const std::string& dir) {
  const std::string texts[] = {
      "\xEF\xBB\xBFItem,Unit Cost,Part no,Description,Unit\r\n"
      "\"Desk, oak\",$249.50,D-1,\"a \"\"big\"\" one\",pc\r\n"
      "Lamp,\"1,149.99\",,\"two\r\nlines\",\r\nChair,\"1,149\",C,,\r\n",
      "name;price;sku\nK\xC3\xBC" "chenzeile;1.149,99 \xE2\x82\xAC;K-1\nStuhl;329,50;\n",
      "block\tcost\nDESK\t12.5\nLAMP\tCHF 40\n",
      "object;unit_cost\nK\xFC" "che;\x80 12,80\n",
      "quantity,item,unit_cost,total\r\n60,Desk,249.5,14970\r\n6,RUG,,\r\n",
      "a,b,c\n1,2,3\n",
      "item,price\nA,1\n\"B,2\nC,3\n",
      "",
  };
  int n = 0;
  for (const std::string& text : texts) {
    write_file(dir + "/seed-" + std::to_string(++n), std::string(1, '\0') + text);
    write_file(dir + "/seed-" + std::to_string(++n), std::string(1, '\x82') + text);
  }
  // UTF-16 with its byte-order mark, in both byte orders: a pair, and at
  // the end half of one.
  const std::u16string utf16 = u"\uFEFFItem\tPrice\r\nK\u00FCche\t\u20AC 3\U0001F600\n\xD83D";
  for (bool little_endian : {true, false}) {
    std::string bytes(1, '\x81');
    for (char16_t unit : utf16) {
      char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
      bytes += little_endian ? std::string{low, high} : std::string{high, low};
    }
    write_file(dir + "/seed-" + std::to_string(++n), bytes);
  }
}

void write_cost_seeds(const std::string& dir) {
  std::vector<std::string> texts = {
      office_prices,
      "",
      " \n\t\n\n",
      "PUMP\r\n125.00\r\nvalve\r\n12.5\r\n",
      "PUMP\n125.00\n\n\n\x1aVALVE\n3\n",
      "CONDUITPVC\n1\nCONDUITPIPE\n2\n  PUMP\n3\nPUMP \n4\n",
      std::string(100, 'N') + "\n5\nX\n6\n",
      "A\n12.50\nB\n-3\nC\n2.5E2\nD\n.5\nE\n1,250.00\nF\neach 12.50\nG\nn/a\nH\n1E400\nI\n-1E400\n"
      "J\n1E-400\nK\ninf\nL\n0x10\nM\n-0\nN\n3e+\n",
      "LAST\n1\nNAMEONLY\n",
  };
  std::string many;
  for (int i = 0; i < 401; i++)
    many += "ITEM" + std::to_string(i) + "\n" + std::to_string(i) + ".25\n";
  texts.push_back(many);
  int n = 0;
  for (const std::string& text : texts) {
    write_file(dir + "/seed-" + std::to_string(++n), std::string(4, '\0') + text);
  }
  // A read that fails once, and one that fails for good past the first buffer.
  write_file(dir + "/seed-" + std::to_string(++n),
             std::string("\x01\x0a\x00\x03", 4) + office_prices);
  write_file(dir + "/seed-" + std::to_string(++n), std::string("\x80\x10\x10\x00", 4) + many);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: write_seeds DIR\n");
    return 2;
  }
  std::string dir = argv[1];
  for (const std::string& d : {dir, dir + "/run", dir + "/cost_file", dir + "/price_list"}) {
    ::mkdir(d.c_str(), 0777);
  }
  write_run_seeds(dir + "/run");
  write_cost_seeds(dir + "/cost_file");
  write_price_list_seeds(dir + "/price_list");
  return 0;
}
