// dxf_fixture_tests DIR: counts every drawing that DIR/counts.json lists
// (written by tests/dxf_fixtures.py, from ezdxf's reading of each) and
// compares the program's counts with ezdxf's. Exits 77, skipped, when DIR
// holds no counts: the Python that writes them had no ezdxf.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "drawing/dxf_count.h"
#include "dxf_files.h"

namespace {

std::string fixture_dir;

// Just enough JSON for counts.json: arrays, objects, strings with their
// escapes, integers and booleans.
struct json {
  enum kind { null, boolean, number, string, array, object } type = null;
  bool truth = false;
  unsigned long long integer = 0;
  std::string text;
  std::vector<json> items;
  std::vector<std::pair<std::string, json>> members;

  const json& operator[](const std::string& key) const {
    for (const auto& m : members) {
      if (m.first == key) return m.second;
    }
    static const json none;
    return none;
  }
};

class json_parser {
 public:
  explicit json_parser(const std::string& text) : s_(text) {}
  bool parse(json* out) {
    if (!value(out)) return false;
    blanks();
    return at_ == s_.size();
  }

 private:
  void blanks() {
    while (at_ < s_.size() &&
           (s_[at_] == ' ' || s_[at_] == '\n' || s_[at_] == '\r' || s_[at_] == '\t'))
      at_++;
  }
  bool literal(const char* word) {
    std::string w = word;
    if (s_.compare(at_, w.size(), w) != 0) return false;
    at_ += w.size();
    return true;
  }
  void append_utf8(unsigned cp, std::string* out) {
    if (cp < 0x80) {
      out->push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out->push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out->push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out->push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out->push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out->push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  bool hex4(unsigned* v) {
    if (at_ + 4 > s_.size()) return false;
    *v = static_cast<unsigned>(std::stoul(s_.substr(at_, 4), nullptr, 16));
    at_ += 4;
    return true;
  }
  bool string(std::string* out) {
    if (s_[at_++] != '"') return false;
    while (at_ < s_.size() && s_[at_] != '"') {
      char c = s_[at_++];
      if (c != '\\') {
        out->push_back(c);
        continue;
      }
      char e = s_[at_++];
      unsigned cp = 0;
      switch (e) {
        case 'n':
          out->push_back('\n');
          break;
        case 't':
          out->push_back('\t');
          break;
        case 'r':
          out->push_back('\r');
          break;
        case 'b':
          out->push_back('\b');
          break;
        case 'f':
          out->push_back('\f');
          break;
        case 'u':
          if (!hex4(&cp)) return false;
          if (cp >= 0xD800 && cp <= 0xDBFF && s_.compare(at_, 2, "\\u") == 0) {
            at_ += 2;
            unsigned low = 0;
            if (!hex4(&low)) return false;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          }
          append_utf8(cp, out);
          break;
        default:
          out->push_back(e);
      }
    }
    return at_++ < s_.size();
  }
  bool value(json* out) {
    blanks();
    if (at_ >= s_.size()) return false;
    char c = s_[at_];
    if (c == '"') {
      out->type = json::string;
      return string(&out->text);
    }
    if (c == '[' || c == '{') {
      bool is_object = c == '{';
      out->type = is_object ? json::object : json::array;
      at_++;
      blanks();
      if (at_ < s_.size() && s_[at_] == (is_object ? '}' : ']')) return ++at_ > 0;
      for (;;) {
        blanks();
        std::string key;
        if (is_object) {
          if (!string(&key)) return false;
          blanks();
          if (s_[at_++] != ':') return false;
        }
        json item;
        if (!value(&item)) return false;
        if (is_object) {
          out->members.emplace_back(key, item);
        } else {
          out->items.push_back(item);
        }
        blanks();
        if (at_ >= s_.size()) return false;
        char next = s_[at_++];
        if (next == (is_object ? '}' : ']')) return true;
        if (next != ',') return false;
      }
    }
    if (literal("true") || literal("false")) {
      out->type = json::boolean;
      out->truth = s_[at_ - 1] == 'e' && s_[at_ - 2] == 'u';
      return true;
    }
    if (literal("null")) return true;
    std::size_t start = at_;
    while (at_ < s_.size() && s_[at_] >= '0' && s_[at_] <= '9') at_++;
    if (at_ == start) return false;
    out->type = json::number;
    out->integer = std::stoull(s_.substr(start, at_ - start));
    return true;
  }

  const std::string& s_;
  std::size_t at_ = 0;
};

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

std::vector<std::string> program_counts(const std::string& drawing,
                                        std::vector<std::size_t> sizes) {
  dxf_memory_source source(drawing, std::move(sizes));
  dxf_count_result r = count_dxf(&source);
  if (r.outcome != dxf_outcome::counted) return {"not counted: " + r.failure};
  std::vector<std::string> lines;
  for (const dxf_object& o : r.objects) {
    lines.push_back(o.name + " " + std::to_string(o.quantity) + (o.defined ? "" : " (undefined)"));
  }
  if (r.missing_eof) lines.push_back("(no EOF)");
  return lines;
}

TEST(dxf_fixtures, CountsAsEzdxfDoes) {
  json index;
  ASSERT_TRUE(json_parser(read_file(fixture_dir + "/counts.json")).parse(&index));
  ASSERT_EQ(index.type, json::array);
  ASSERT_GE(index.items.size(), 8u);
  for (const json& entry : index.items) {
    const std::string& file = entry["file"].text;
    SCOPED_TRACE(file);
    std::vector<std::string> expected;
    for (const json& o : entry["objects"].items) {
      ASSERT_EQ(o.items.size(), 3u);
      expected.push_back(o.items[0].text + " " + std::to_string(o.items[1].integer) +
                         (o.items[2].truth ? "" : " (undefined)"));
    }
    std::string drawing = read_file(fixture_dir + "/" + file);
    ASSERT_FALSE(drawing.empty());
    EXPECT_EQ(program_counts(drawing, {512 * 1024}), expected);
    EXPECT_EQ(program_counts(drawing, {1, 2, 3, 61}), expected);
  }
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: dxf_fixture_tests DIR\n");
    return 2;
  }
  fixture_dir = argv[1];
  if (std::ifstream(fixture_dir + "/counts.json").fail()) {
    std::printf("dxf_fixture_tests: skipped: no %s/counts.json (ezdxf is missing)\n", argv[1]);
    return 77;
  }
  return RUN_ALL_TESTS();
}
