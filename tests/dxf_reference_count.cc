/*
 * Counts how often each named block is placed in a drawing's model space, with array inserts and
 * nesting multiplied out. The text is first split into lines and paired into groups, and a section
 * walk then gathers placements and definitions under each raw name. Only when reading has ended
 * are names decoded and quantities carried from containing blocks down to what they contain.
 * Entity fields collect in shared state until the next entity or section end records them, so that
 * step must come before the state changes. Two exceptions end the work early, and the entry point
 * turns them into outcomes.
 */
#include "dxf_reference_count.h"

#include <algorithm>
#include <map>
#include <set>

#include "dxf/dxf_names.h"

namespace {

constexpr std::size_t longest_value = 65536;
constexpr std::uint64_t most = UINT64_MAX;

// Saturating sum: the test subtracts from the maximum, so it cannot itself overflow. With b = 1
// and a at the maximum, the result stays at the maximum instead of wrapping to 0.
std::uint64_t add(std::uint64_t a, std::uint64_t b) {
  return a > most - b ? most : a + b;
}
std::uint64_t times(std::uint64_t a, std::uint64_t b) {
  // Zero is settled first because the next line divides by b.
  if (a == 0 || b == 0) return 0;
  return a > most / b ? most : a * b;
}

// Thrown from anywhere below and caught in dxf_reference_count. Whichever is thrown first decides
// the outcome.
struct unsure {};
struct refused {};

std::string trimmed(const std::string& s) {
  std::size_t from = s.find_first_not_of(" \t");
  if (from == std::string::npos) return "";
  std::size_t to = s.find_last_not_of(" \t");
  return s.substr(from, to - from + 1);
}

bool all_digits(const std::string& s) {
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// The file's lines, each without its LF and the CR before it.
class lines {
 public:
  // Splits the whole file up front, so an overlong line anywhere gives unsure before a single
  // group is judged. A final LF adds no empty line: "0\nEOF\n" yields two lines.
  explicit lines(const std::string& file) {
    std::size_t at = 0;
    while (at < file.size()) {
      std::size_t lf = file.find('\n', at);
      std::size_t end = lf == std::string::npos ? file.size() : lf;
      std::string line = file.substr(at, end - at);
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.size() > longest_value) throw unsure();
      lines_.push_back(line);
      at = lf == std::string::npos ? file.size() : lf + 1;
    }
  }
  // The next group, or false at the end of the file.
  bool next(unsigned* code, std::string* value) {
    if (at_ == lines_.size()) return false;
    // Blank lines at the end (and a Ctrl-Z there) are the reader's to judge.
    if (at_ + 1 == lines_.size() || trimmed(lines_[at_]).empty() ||
        lines_[at_].find('\x1A') != std::string::npos) {
      throw unsure();
    }
    std::string digits = trimmed(lines_[at_]);
    // At most six digits, leading zeros included, so stoul can neither fail nor exceed unsigned. A
    // negative code is refused because of its sign.
    if (!all_digits(digits) || digits.size() > 6) throw refused();
    *code = static_cast<unsigned>(std::stoul(digits));
    *value = lines_[at_ + 1];
    at_ += 2;
    return true;
  }

 private:
  std::vector<std::string> lines_;
  std::size_t at_ = 0;
};

// The order of tests decides the outcome: empty or "1.5" is refused, "+1" and "-1" are unsure, and
// so are 19 digits or more. Eighteen digits fit in a long long, so stoll cannot overflow.
long long integer_of(const std::string& value) {
  std::string t = trimmed(value);
  if (t.empty()) throw refused();
  if (t[0] == '+' || t[0] == '-') throw unsure();
  if (!all_digits(t)) throw refused();
  if (t.size() > 18) throw unsure();
  return std::stoll(t);
}

// What reading gathers about one raw name. Only the first definition fills children, while model
// adds up placements from the entities section outside paper space.
struct spelling {
  bool defined = false;
  std::size_t defined_at = 0;
  unsigned flags = 0;
  // The placements within its first definition: name, count, first event.
  std::map<std::size_t, std::pair<std::uint64_t, std::size_t>> children;
  std::uint64_t model = 0;
  // SIZE_MAX means never placed in model space, and it compares later than every real event.
  std::size_t first_model = SIZE_MAX;
};

class count {
 public:
  explicit count(const std::string& file) : lines_(file) {}
  dxf_reference_result run();

 private:
  enum class section { none, header, tables, blocks, entities, other };
  enum class entity { none, block, insert, block_record };

  // Gives each distinct byte string an index shared by raws_ and spellings_, which must grow
  // together. Adding to spellings_ can move its elements, so no reference into it may be held
  // across this call.
  std::size_t id_of(const std::string& raw) {
    auto found = ids_.find(raw);
    if (found != ids_.end()) return found->second;
    ids_.emplace(raw, raws_.size());
    raws_.push_back(raw);
    spellings_.emplace_back();
    return raws_.size() - 1;
  }
  void start(entity kind) {
    // The previous entity must be recorded before its fields are reset below.
    finish();
    kind_ = kind;
    has_name_ = false;
    name_ = 0;
    flags_ = 0;
    // An INSERT without 70 or 71 groups is a single placement.
    columns_ = rows_ = 1;
    paper_ = false;
    in_application_group_ = false;
  }
  void finish();
  void group_in_section(unsigned code, const std::string& value);
  void name(const std::string& value) {
    // The first non-empty name wins. An empty one leaves has_name_ false, so a BLOCK or INSERT
    // with nothing better is refused in finish.
    if (has_name_ || value.empty()) return;
    name_ = id_of(value);
    has_name_ = true;
  }
  dxf_reference_result objects();

  lines lines_;
  // Rises with every finish and is used only to compare order, so gaps do no harm.
  std::size_t event_ = 0;
  section section_ = section::none;
  bool in_block_ = false;
  bool header_ended_ = false;  // header variables right after it are the header's
  std::size_t definition_ = SIZE_MAX;  // the spelling whose definition is read
  std::string variable_, acadver_, codepage_;
  entity kind_ = entity::none;
  bool has_name_ = false;
  std::size_t name_ = 0;
  long long flags_ = 0, columns_ = 1, rows_ = 1;
  bool paper_ = false;
  bool in_application_group_ = false;

  std::map<std::string, std::size_t> ids_;
  std::vector<std::string> raws_;
  std::vector<spelling> spellings_;
  // Per object (a spelling here: two spellings of one name are beyond this
  // count), when it is listed, whether it is a layout or anonymous block.
  std::vector<bool> star_;
  std::vector<std::size_t> first_placement_;
  std::vector<std::uint64_t> quantity_;
  std::vector<int> state_;  // 0 unvisited, 1 on the path, 2 done
};

// Records the entity just read. Clearing kind_ first makes a repeated call harmless: it only
// advances event_, which lets callers finish before checking and then call start.
void count::finish() {
  entity kind = kind_;
  kind_ = entity::none;
  event_++;
  if (kind == entity::block) {
    if (!has_name_) throw refused();
    spelling& s = spellings_[name_];
    if (s.defined) {
      // A repeated definition changes nothing: with no current definition, the INSERTs inside it
      // are passed over below.
      definition_ = SIZE_MAX;
    } else {
      s.defined = true;
      s.defined_at = event_;
      s.flags = static_cast<unsigned>(flags_);
      definition_ = name_;
    }
  } else if (kind == entity::insert) {
    if (!has_name_) throw refused();
    // Columns times rows, with 0 taken as 1: 3 by 4 gives 12, 0 by 4 gives 4.
    std::uint64_t n = times(columns_ > 1 ? static_cast<std::uint64_t>(columns_) : 1,
                            rows_ > 1 ? static_cast<std::uint64_t>(rows_) : 1);
    if (section_ == section::blocks) {
      if (definition_ == SIZE_MAX) return;
      auto& children = spellings_[definition_].children;
      // emplace leaves an existing entry alone, so the event stays that of the first placement
      // while counts add up: a 2 by 3 array and then a single insert give 7.
      auto child = children.emplace(name_, std::make_pair(std::uint64_t{0}, event_)).first;
      child->second.first = add(child->second.first, n);
    } else if (!paper_) {
      spelling& s = spellings_[name_];
      s.model = add(s.model, n);
      if (s.first_model == SIZE_MAX) s.first_model = event_;
    }
  }
}

void count::group_in_section(unsigned code, const std::string& value) {
  if (code == 0) {
    if (value == "ENDSEC") {
      // Must run before section_ is cleared, since finish uses it to decide where an INSERT
      // counts.
      finish();
      if (in_block_) throw refused();
      header_ended_ = section_ == section::header;
      section_ = section::none;
      return;
    }
    if (value == "SECTION" || value == "EOF") throw refused();
    if (section_ == section::blocks) {
      if (value == "BLOCK") {
        finish();
        if (in_block_) throw refused();
        in_block_ = true;
        start(entity::block);
      } else if (value == "ENDBLK") {
        // Records the block's last INSERT while definition_ still points at the block; resetting
        // it first would lose that placement.
        finish();
        if (!in_block_) throw refused();
        in_block_ = false;
        definition_ = SIZE_MAX;
        start(entity::none);
      } else {
        finish();
        if (!in_block_) throw refused();
        start(value == "INSERT" ? entity::insert : entity::none);
      }
    } else if (section_ == section::entities) {
      start(value == "INSERT" ? entity::insert : entity::none);
    } else if (section_ == section::tables) {
      start(value == "BLOCK_RECORD" ? entity::block_record : entity::none);
    }
    return;
  }
  if (section_ == section::header) {
    // Remembers the variable that the following value groups belong to.
    if (code == 9) variable_ = value;
    if (code == 1 && variable_ == "$ACADVER") acadver_ = value;
    if (code == 3 && variable_ == "$DWGCODEPAGE") codepage_ = value;
    return;
  }
  if (section_ == section::tables && code == 1001 && value == "AcDbBlockRepBTag") throw unsure();
  // An application's group belongs to the application, whatever it holds.
  if (code == 102 && kind_ != entity::none) {
    // A flag, not a depth: the first closing brace ends the group. start also clears it, so an
    // unclosed group cannot hide the next entity.
    if (!value.empty() && value[0] == '{') in_application_group_ = true;
    if (!value.empty() && value[0] == '}') in_application_group_ = false;
    return;
  }
  if (in_application_group_) return;
  if (kind_ == entity::block_record) {
    if (code == 2) name(value);
  } else if (kind_ == entity::block) {
    if (code == 2) name(value);
    // Unlike the name, a later 70 replaces an earlier one.
    if (code == 70) flags_ = integer_of(value);
  } else if (kind_ == entity::insert) {
    if (code == 2) name(value);
    if (code == 70) columns_ = integer_of(value);
    if (code == 71) rows_ = integer_of(value);
    // Inside a block definition, 67 is not even parsed, so a malformed value there refuses
    // nothing.
    if (code == 67 && section_ == section::entities) paper_ = integer_of(value) == 1;
  }
}

// Turns the gathered placements into the result in three steps: decode and check names, compute
// quantities, then order the list. It runs once, after the last group.
dxf_reference_result count::objects() {
  // Names stay raw bytes until here because the encoding depends on header values known only after
  // reading.
  dxf_text_encoding encoding = dxf_encoding_of(acadver_, codepage_);
  std::vector<std::string> texts;
  std::set<std::string> keys;
  std::size_t n = raws_.size();
  star_.assign(n, false);
  for (std::size_t i = 0; i < n; i++) {
    const std::string& raw = raws_[i];
    texts.push_back(
        dxf_name_text(reinterpret_cast<const unsigned char*>(raw.data()), raw.size(), encoding));
    std::string key = dxf_name_key(texts.back());
    // Counts are kept per raw spelling, so two spellings with one key would split an object's
    // quantity.
    if (!keys.insert(key).second) throw unsure();
    star_[i] = (!key.empty() && key[0] == '*') || key == "$MODEL_SPACE" || key == "$PAPER_SPACE";
  }
  // Which blocks are descended into, and through which placements.
  auto descended = [&](std::size_t o) {
    const spelling& s = spellings_[o];
    // Either bit keeps a block's contents from counting, though the block itself is still listed:
    // flags 5 contains bit 4 and stops here, flags 3 does not.
    return s.defined && !star_[o] && (s.flags & (4 | 8)) == 0;
  };
  // The children maps turned around: for each object, the blocks that place it and how many times.
  std::vector<std::vector<std::pair<std::size_t, std::uint64_t>>> parents(n);
  first_placement_.assign(n, SIZE_MAX);
  for (std::size_t o = 0; o < n; o++) {
    if (!star_[o] && spellings_[o].first_model != SIZE_MAX) {
      first_placement_[o] = spellings_[o].first_model;
    }
  }
  for (std::size_t p = 0; p < n; p++) {
    if (!descended(p)) continue;
    for (const auto& child : spellings_[p].children) {
      std::size_t c = child.first;
      if (star_[c]) continue;
      parents[c].push_back({p, child.second.first});
      if (child.second.second < first_placement_[c]) first_placement_[c] = child.second.second;
    }
  }
  // The quantity of each: its own placements in model space, and each
  // parent's quantity times its placements there, by recursion.
  quantity_.assign(n, 0);
  state_.assign(n, 0);
  struct frame {
    std::size_t object;
    std::size_t next_parent;
    std::uint64_t sum;
  };
  // Depth-first over parents with an explicit stack, so deep nesting uses heap rather than call
  // stack. Every object is tried as a root, so a cycle is found even among blocks never placed in
  // model space.
  for (std::size_t root = 0; root < n; root++) {
    if (state_[root] != 0) continue;
    std::vector<frame> stack{{root, 0, star_[root] ? 0 : spellings_[root].model}};
    state_[root] = 1;
    while (!stack.empty()) {
      frame& f = stack.back();
      if (f.next_parent < parents[f.object].size()) {
        auto parent = parents[f.object][f.next_parent];
        // State 1 means the parent is still on the stack, so it waits for the very object being
        // computed.
        if (state_[parent.first] == 1) throw refused();  // a block that contains itself
        if (state_[parent.first] == 0) {
          state_[parent.first] = 1;
          std::size_t p = parent.first;
          // push_back may invalidate f, so the loop restarts and takes the top again. next_parent
          // has not moved, so this parent is met again once its quantity is known.
          stack.push_back({p, 0, star_[p] ? 0 : spellings_[p].model});
          continue;
        }
        // If A stands twice in model space and holds three B, and B also stands there once, B gets
        // 1 + 2 * 3 = 7.
        f.sum = add(f.sum, times(quantity_[parent.first], parent.second));
        f.next_parent++;
        continue;
      }
      quantity_[f.object] = f.sum;
      state_[f.object] = 2;
      stack.pop_back();
    }
  }
  // A name is first placed where a placement counts: in model space, or
  // within a block of some quantity. One that only placements counting
  // nothing name keeps the first of those.
  std::vector<std::size_t> counted_first(n, SIZE_MAX);
  for (std::size_t o = 0; o < n; o++) {
    if (!star_[o]) counted_first[o] = spellings_[o].first_model;
  }
  for (std::size_t p = 0; p < n; p++) {
    // Needs the finished quantities. If an unplaced block names C at event 5 and model space
    // places C at event 20, C's first placement becomes 20.
    if (!descended(p) || quantity_[p] == 0) continue;
    for (const auto& child : spellings_[p].children) {
      std::size_t c = child.first;
      if (!star_[c] && child.second.second < counted_first[c]) {
        counted_first[c] = child.second.second;
      }
    }
  }
  for (std::size_t o = 0; o < n; o++) {
    if (counted_first[o] != SIZE_MAX) first_placement_[o] = counted_first[o];
  }
  // Sort key: defined blocks first, in order of definition, then undefined names by first
  // placement. Defined blocks appear even with quantity 0; an undefined name without a recorded
  // placement, such as one used only in paper space, is left out.
  std::vector<std::pair<std::pair<int, std::size_t>, std::size_t>> listed;
  for (std::size_t o = 0; o < n; o++) {
    if (star_[o]) continue;
    if (spellings_[o].defined) {
      listed.push_back({{0, spellings_[o].defined_at}, o});
    } else if (first_placement_[o] != SIZE_MAX) {
      listed.push_back({{1, first_placement_[o]}, o});
    }
  }
  std::sort(listed.begin(), listed.end());
  dxf_reference_result r;
  r.outcome = dxf_reference_outcome::counted;
  for (const auto& l : listed) {
    std::size_t o = l.second;
    r.objects.push_back({texts[o], quantity_[o], spellings_[o].defined});
  }
  return r;
}

// Walks the groups between sections and hands those within one to group_in_section. Sections may
// come in any order or repeat, since nothing is resolved before objects.
dxf_reference_result count::run() {
  bool any_section = false;
  unsigned code;
  std::string value;
  for (;;) {
    if (!lines_.next(&code, &value)) {
      // A missing EOF is tolerated only between sections and after at least one of them.
      if (section_ != section::none || !any_section) throw refused();
      dxf_reference_result r = objects();
      r.missing_eof = true;
      return r;
    }
    if (section_ != section::none) {
      group_in_section(code, value);
      continue;
    }
    // Skipped before header_ended_ is cleared, so a comment may stand between the header's end and
    // its stray variables.
    if (code == 999) continue;
    if (code == 9 && header_ended_) {
      // The groups that follow are read as header again until another ENDSEC.
      section_ = section::header;
      group_in_section(code, value);
      continue;
    }
    header_ended_ = false;
    // Groups after EOF are never read.
    if (code == 0 && value == "EOF") return objects();
    if (code != 0 || value != "SECTION") throw refused();
    do {
      if (!lines_.next(&code, &value)) throw refused();
    } while (code == 999);
    if (code != 2) throw refused();
    any_section = true;
    section_ = value == "HEADER"     ? section::header
               : value == "TABLES"   ? section::tables
               : value == "BLOCKS"   ? section::blocks
               : value == "ENTITIES" ? section::entities
                                     : section::other;
  }
}

}  // namespace

dxf_reference_result dxf_reference_count(const std::string& file) {
  dxf_reference_result r;
  // The forms and openings that the reader decides on its own.
  if (file.empty() || file.compare(0, 3, "\xEF\xBB\xBF") == 0 ||
      file.compare(0, 18, "AutoCAD Binary DXF") == 0) {
    // The default outcome is unsure, so returning r untouched says so, here and in the first
    // handler.
    return r;
  }
  try {
    // Constructed inside the try because splitting the lines can already throw.
    count c(file);
    return c.run();
  } catch (const unsure&) {
    return r;
  } catch (const refused&) {
    r.outcome = dxf_reference_outcome::refused;
    return r;
  }
}
