/*
 * Builds DXF drawings in memory from lists of code and value pairs, feeds them to readers in
 * blocks of controlled size, and turns what comes back into text. The builders return group lists
 * that join with + and nest, an insert inside a block inside a drawing; dxf_file then writes the
 * finished list as bytes in one of the four forms. dxf_memory_source hands such bytes out piece by
 * piece. The text functions put counts and read groups into plain strings, so that a test can hold
 * two reads against each other with one comparison.
 */
#include "dxf_files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dxf/dxf_reader.h"

namespace {

void put_little(std::string& out, unsigned long long v, int bytes) {
  // Low byte first, whatever the host's own order. A negative number cast to unsigned keeps its
  // two's complement: -2 in two bytes comes out as FE FF.
  for (int i = 0; i < bytes; i++) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void put_code(std::string& out, unsigned code, dxf_test_form form) {
  if (form == dxf_test_form::binary) {
    put_little(out, code, 2);
  } else if (code < 255) {
    out.push_back(static_cast<char>(code));
  } else {
    // Code 255 itself takes this longer form too, since a lone FF is the mark: code 1001 (0x3E9)
    // becomes FF E9 03.
    out.push_back('\xFF');
    put_little(out, code, 2);
  }
}

void put_binary_value(std::string& out, const dxf_test_group& g) {
  switch (dxf_type_of(g.code)) {
    case dxf_value_type::real: {
      double d = std::strtod(g.value.c_str(), nullptr);
      unsigned long long bits;
      std::memcpy(&bits, &d, 8);
      put_little(out, bits, 8);
      break;
    }
    case dxf_value_type::int16:
      put_little(out, static_cast<unsigned long long>(std::strtoll(g.value.c_str(), nullptr, 10)),
                 2);
      break;
    case dxf_value_type::int32:
      put_little(out, static_cast<unsigned long long>(std::strtoll(g.value.c_str(), nullptr, 10)),
                 4);
      break;
    case dxf_value_type::int64:
      put_little(out, static_cast<unsigned long long>(std::strtoll(g.value.c_str(), nullptr, 10)),
                 8);
      break;
    case dxf_value_type::boolean:
      out.push_back(static_cast<char>(std::strtol(g.value.c_str(), nullptr, 10)));
      break;
    case dxf_value_type::chunk: {
      std::string bytes;
      for (std::size_t i = 0; i + 1 < g.value.size(); i += 2) {
        bytes.push_back(static_cast<char>(std::strtol(g.value.substr(i, 2).c_str(), nullptr, 16)));
      }
      // The length goes into one byte, so a chunk may hold at most 255 bytes, 510 digits of value.
      out.push_back(static_cast<char>(bytes.size()));
      out += bytes;
      break;
    }
    default:
      out += g.value;
      out.push_back('\0');
  }
}

}  // namespace

std::string dxf_file(const dxf_groups& groups, dxf_test_form form) {
  std::string out;
  bool binary = form == dxf_test_form::binary || form == dxf_test_form::binary_r12;
  // The length is given because the signature ends in a zero byte, which a plain string assignment
  // would lose: 18 characters, CR LF, 1A and 00 make 22.
  if (binary) out.assign("AutoCAD Binary DXF\r\n\x1a\0", 22);
  const char* end = form == dxf_test_form::ascii_crlf ? "\r\n" : "\n";
  for (const dxf_test_group& g : groups) {
    if (binary) {
      put_code(out, g.code, form);
      put_binary_value(out, g);
    } else {
      char code[16];
      std::snprintf(code, sizeof code, "%3u", g.code);
      out += code;
      out += end;
      out += g.value;
      out += end;
    }
  }
  return out;
}

dxf_groups operator+(dxf_groups a, const dxf_groups& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

dxf_groups dxf_drawing(const std::string& acadver, const std::string& codepage,
                       const dxf_groups& blocks, const dxf_groups& entities) {
  dxf_groups d = {{0, "SECTION"}, {2, "HEADER"}, {9, "$ACADVER"}, {1, acadver}};
  if (!codepage.empty()) d = d + dxf_groups{{9, "$DWGCODEPAGE"}, {3, codepage}};
  d = d + dxf_groups{{9, "$INSBASE"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {0, "ENDSEC"}};
  d = d + dxf_groups{{0, "SECTION"}, {2, "BLOCKS"}} + blocks + dxf_groups{{0, "ENDSEC"}};
  d = d + dxf_groups{{0, "SECTION"}, {2, "ENTITIES"}} + entities + dxf_groups{{0, "ENDSEC"}};
  return d + dxf_groups{{0, "EOF"}};
}

dxf_groups dxf_block(const std::string& name, int flags, const dxf_groups& inside) {
  dxf_groups b = {{0, "BLOCK"}, {8, "0"},    {2, name},   {70, std::to_string(flags)},
                  {10, "0.0"},  {20, "0.0"}, {30, "0.0"}, {3, name}};
  // A LINE of its own, so that a block with nothing inside still holds an entity.
  b = b + dxf_groups{{0, "LINE"}, {8, "0"}, {10, "0.0"}, {20, "0.0"}, {11, "1.0"}, {21, "1.0"}};
  return b + inside + dxf_groups{{0, "ENDBLK"}, {8, "0"}};
}

dxf_groups dxf_insert(const std::string& name, int columns, int rows, bool paper) {
  dxf_groups i = {{0, "INSERT"}, {5, "1F"}};
  if (paper) i.push_back({67, "1"});
  i = i + dxf_groups{{8, "0"}, {2, name}, {10, "1.5"}, {20, "2.5"}, {30, "0.0"}};
  if (columns != 1 || rows != 1) {
    i = i +
        dxf_groups{
            {70, std::to_string(columns)}, {71, std::to_string(rows)}, {44, "1.0"}, {45, "1.0"}};
  }
  return i;
}

dxf_memory_source::dxf_memory_source(std::string bytes, std::vector<std::size_t> sizes,
                                     long give_up_at)
    : bytes_(std::move(bytes)), sizes_(std::move(sizes)), give_up_at_(give_up_at) {}

block_status dxf_memory_source::next(const unsigned char** data, std::size_t* size) {
  // Comes before the checks below, so that the last block is poisoned too when the answer is the
  // end or a give-up.
  if (block_ != nullptr) std::memset(block_.get(), 0xEE, block_size_);
  // The default -1 never matches, as blocks_ starts at 0. blocks_ does not move here, so a later
  // call gives up again.
  if (blocks_ == give_up_at_) return block_status::given_up;
  if (at_ == bytes_.size()) {
    after_end_++;
    return block_status::end;
  }
  std::size_t n = bytes_.size() - at_;
  if (!sizes_.empty()) {
    std::size_t want = sizes_[static_cast<std::size_t>(blocks_) % sizes_.size()];
    if (want > 0 && want < n) n = want;
  }
  if (block_ != nullptr) std::memset(block_.get(), 0xEE, block_size_);
  // Exactly n bytes, so that sanitizers see a read past the end. The old block is freed only once
  // the new one is allocated, so the two never share an address.
  block_ = std::make_unique<unsigned char[]>(n);
  block_size_ = n;
  std::memcpy(block_.get(), bytes_.data() + at_, n);
  *data = block_.get();
  *size = n;
  at_ += n;
  blocks_++;
  return block_status::bytes;
}

// A placement with block 2, layer 0, values 1, quantity 4 and first 9 reads "2/0/1x4@9 ". The
// model's come first, then each block's after a bar, its object and whether it was opened, then
// the layers.
std::string placements_text(const drawing_placements& p) {
  std::string text;
  auto add = [&](const placement& q) {
    text += std::to_string(q.block) + "/" + std::to_string(q.layer) + "/" +
            std::to_string(q.values) + "x" + std::to_string(q.quantity) + "@" +
            std::to_string(q.first) + " ";
  };
  for (const placement& q : p.model) add(q);
  for (const placed_block& b : p.blocks) {
    text += "| " + std::to_string(b.object) + (b.opened ? " open: " : ": ");
    for (const placement& q : b.holds) add(q);
  }
  for (const placed_layer& l : p.layers) text += "L" + l.name;
  return text;
}

// Must stand above kept_names, whose initializer takes its c_str(): the statics of one file are
// set up from top to bottom.
const std::string dxf_long_kept_name = "KEPT" + std::string(59, 'K');

namespace {

const char* const kept_names[] = {"INSERT", "SECTION", "ENDSEC", "EOF", "BLOCK",
                                  dxf_long_kept_name.c_str()};
const std::size_t kept_sizes[] = {6, 7, 6, 3, 5, dxf_long_kept_name.size()};
const dxf_code_zero_values kept_values = dxf_code_zero_values_of(6, kept_names, kept_sizes);

bool is_kept(const dxf_group& g) {
  for (int k = 0; k < kept_values.count; k++) {
    if (g.held && g.size == kept_sizes[k] && std::memcmp(g.text, kept_names[k], g.size) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

// Whatever is neither end nor unreadable reads as given up, so r must not be group.
std::string dxf_read_end_text(const dxf_reader& reader, dxf_read r) {
  return r == dxf_read::end          ? "end at " + std::to_string(reader.position())
         : r == dxf_read::unreadable ? "unreadable: " + reader.failure()
                                     : "given up";
}

std::vector<std::string> dxf_stepped_groups(block_source* source, dxf_line_search search,
                                            dxf_step_mode how, std::uint64_t until,
                                            int* passable) {
  dxf_wanted_codes all, zero, insert;
  std::memset(&all, 1, sizeof all);
  std::memset(&zero, 0, sizeof zero);
  zero.wanted[0] = 1;
  insert = zero;
  insert.wanted[2] = insert.wanted[70] = 1;
  dxf_reader reader(source, how == dxf_step_mode::every ? &all : &zero);
  reader.use_line_search(search);
  std::vector<std::string> seen;
  bool in_insert = false, after_other = false;
  dxf_group g;
  for (;;) {
    dxf_read r = reader.next(&g);
    if (r != dxf_read::group) {
      seen.push_back(dxf_read_end_text(reader, r));
      return seen;
    }
    if (g.code == 0) {
      bool kept = is_kept(g);
      // Worked out before after_other changes. Of LINE, CIRCLE, INSERT before until, LINE is
      // listed, CIRCLE is left out and INSERT is listed. LINE stays because pass mode begins to
      // pass over only once it has been handed over.
      bool passed = after_other && !kept && g.offset < until;
      after_other = !kept;
      in_insert = g.held && g.size == 6 && std::memcmp(g.text, "INSERT", 6) == 0;
      if (how != dxf_step_mode::every) reader.set_wanted(in_insert ? &insert : &zero, !in_insert);
      // Bounded by the same until as passed above, so that what may be skipped here is what the
      // other modes leave out.
      if (how == dxf_step_mode::pass && !kept) reader.pass_over_code_zero(&kept_values, until);
      if (passed) {
        if (passable != nullptr) ++*passable;
        continue;
      }
    }
    // Mode every hands over all codes; this cuts them to the ones that the other modes ask for.
    if (g.code != 0 && !(in_insert && (g.code == 2 || g.code == 70))) continue;
    std::string s = std::to_string(g.code) + "@" + std::to_string(g.where) + ":" +
                    std::to_string(g.offset);
    if (g.held) s += " '" + std::string(reinterpret_cast<const char*>(g.text), g.size) + "'";
    if (g.too_long) s += " too long";
    seen.push_back(s);
  }
}
