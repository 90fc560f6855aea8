// dxf_fixture_tests DIR: counts every drawing that DIR/counts.json lists
// (written by tests/dxf_fixtures.py, from ezdxf's reading of each) and
// compares the program's counts with ezdxf's. Exits 77, skipped, when DIR
// holds no counts: the Python that writes them had no ezdxf.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "dxf/dxf_count.h"
#include "dxf_files.h"
#include "dxf_reference_count.h"

namespace {

std::string fixture_dir;

// A file that does not open gives an empty text, not an error. Binary mode keeps line ends and
// binary drawings byte for byte.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// A count that fails becomes one line with its reason, so the comparison with the expected lines
// fails and shows it. Otherwise each object gives a line such as "CHAIR 4" or "RUG 2 (undefined)".
std::vector<std::string> program_counts(const std::string& drawing,
                                        std::vector<std::size_t> sizes) {
  dxf_memory_source source(drawing, std::move(sizes));
  dxf_count_result r = count_dxf(&source);
  if (r.outcome != dxf_outcome::counted) return {"not counted: " + r.failure};
  std::vector<std::string> lines;
  for (const dxf_object& o : r.objects) {
    lines.push_back(o.name + " " + std::to_string(o.quantity) + (o.defined ? "" : " (undefined)"));
  }
  // The expected lines never hold this one, so a drawing read without its EOF fails the test.
  if (r.missing_eof) lines.push_back("(no EOF)");
  return lines;
}

TEST(dxf_fixtures, CountsAsEzdxfDoes) {
  nlohmann::json index = nlohmann::json::parse(read_file(fixture_dir + "/counts.json"));
  ASSERT_TRUE(index.is_array());
  ASSERT_GE(index.size(), 8u);
  for (const nlohmann::json& entry : index) {
    const std::string file = entry.at("file").get<std::string>();
    SCOPED_TRACE(file);
    std::vector<std::string> expected;
    for (const nlohmann::json& o : entry.at("objects")) {
      ASSERT_EQ(o.size(), 3u);
      // An object is a name, a quantity and whether it is defined. The lists are compared in
      // order, so the index must name the objects in the order the program counts them.
      expected.push_back(o[0].get<std::string>() + " " +
                         std::to_string(o[1].get<unsigned long long>()) +
                         (o[2].get<bool>() ? "" : " (undefined)"));
    }
    std::string drawing = read_file(fixture_dir + "/" + file);
    ASSERT_FALSE(drawing.empty());
    EXPECT_EQ(program_counts(drawing, {512 * 1024}), expected);
    // After blocks of up to 512 KB, these small sizes cut groups in mid-line, which must not
    // change the count.
    EXPECT_EQ(program_counts(drawing, {1, 2, 3, 61}), expected);
  }
}

// The DXF fuzzer's independent count (dxf_reference_count.h) agrees with
// ezdxf wherever it is sure (ASCII drawings of one spelling a name), and is
// sure of some of these drawings.
TEST(dxf_fixtures, TheFuzzersReferenceCountsAsEzdxfDoes) {
  nlohmann::json index = nlohmann::json::parse(read_file(fixture_dir + "/counts.json"));
  std::size_t sure = 0;
  for (const nlohmann::json& entry : index) {
    const std::string file = entry.at("file").get<std::string>();
    SCOPED_TRACE(file);
    dxf_reference_result r = dxf_reference_count(read_file(fixture_dir + "/" + file));
    if (r.outcome == dxf_reference_outcome::unsure) continue;
    ASSERT_EQ(r.outcome, dxf_reference_outcome::counted);
    sure++;
    std::vector<std::string> lines, expected;
    for (const dxf_reference_object& o : r.objects) {
      lines.push_back(o.name + " " + std::to_string(o.quantity) + (o.defined ? "" : " (undefined)"));
    }
    for (const nlohmann::json& o : entry.at("objects")) {
      expected.push_back(o[0].get<std::string>() + " " +
                         std::to_string(o[1].get<unsigned long long>()) +
                         (o[2].get<bool>() ? "" : " (undefined)"));
    }
    EXPECT_EQ(lines, expected);
  }
  // Without this the test would pass if every drawing were unsure.
  EXPECT_GT(sure, 0u);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // Checked after InitGoogleTest, which takes its own flags out of argv, so that only DIR is left.
  if (argc != 2) {
    std::fprintf(stderr, "usage: dxf_fixture_tests DIR\n");
    return 2;
  }
  fixture_dir = argv[1];
  // Has to come before the tests: read_file would give them an empty text, and parsing that
  // throws, a failure instead of a skip.
  if (std::ifstream(fixture_dir + "/counts.json").fail()) {
    std::printf("dxf_fixture_tests: skipped: no %s/counts.json (ezdxf is missing)\n", argv[1]);
    return 77;
  }
  return RUN_ALL_TESTS();
}
