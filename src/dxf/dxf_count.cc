#include "dxf/dxf_count.h"

#include <cstring>
#include <initializer_list>
#include <new>
#include <utility>

#include "dxf/dxf_mtext.h"
#include "dxf/dxf_pieces.h"
#include "dxf/dxf_reader.h"

namespace {

enum class section { none, header, tables, blocks, entities, other };

// The values of group code 0 that the walk tells apart, in the order of the
// interest's keywords; other is any other value.
enum class keyword {
  section, endsec, eof, block, endblk, insert, block_record, layer, attrib, attdef, seqend, other
};

bool text_is(const dxf_group& g, const char* text) {
  std::size_t n = std::strlen(text);
  return g.held && g.size == n && std::memcmp(g.text, text, n) == 0;
}

// The groups that each part of the file needs; the others are stepped over
// unread. Between sections every group is looked at, to refuse strays.
dxf_wanted_codes wanted_codes(std::initializer_list<unsigned> codes, bool all) {
  dxf_wanted_codes w;
  std::memset(w.wanted, all ? 1 : 0, sizeof w.wanted);
  w.others = all ? 1 : 0;
  for (unsigned code : codes) w.wanted[code] = 1;
  return w;
}

void also(dxf_wanted_codes* w, std::initializer_list<unsigned> codes) {
  for (unsigned code : codes) w->wanted[code] = 1;
}

// What the count reads of each part: the entities it looks at are INSERT,
// BLOCK and ENDBLK, and BLOCK_RECORD in the tables; with layers, also the
// layer (8) of each INSERT and the LAYER entries' flags (70) and colour (62);
// with attribute tags, the ATTRIB and ATTDEF entities' tag (2), value (1) and
// embedded text (101, then 3 and 1).
struct wanted_by_section {
  explicit wanted_by_section(const dxf_count_options& options) {
    if (options.layers) {
      also(&tables, {62, 70});
      also(&blocks, {8});
      also(&entities, {8});
    }
    if (!options.tags.empty()) {
      also(&blocks, {1, 3, 101});
      also(&entities, {1, 3, 101});
    }
  }
  dxf_wanted_codes between = wanted_codes({}, true);
  dxf_wanted_codes header = wanted_codes({0, 1, 3, 9}, false);
  dxf_wanted_codes tables = wanted_codes({0, 2, 5, 102, 1001, 1005}, false);
  dxf_wanted_codes blocks = wanted_codes({0, 2, 70, 71, 102}, false);
  dxf_wanted_codes entities = wanted_codes({0, 2, 67, 70, 71, 102}, false);
  dxf_wanted_codes other = wanted_codes({0}, false);
};

// The one table of what the walk reads, by the code-0 group before it: the
// keywords it tells apart and the groups of each entity that it may take in
// any section (what the sets above let through of them is what it takes),
// and the header's groups. Pieces read by it.
struct count_interest : dxf_interest {
  count_interest(const wanted_by_section& w, const dxf_count_options& options) {
    static const char* const names[] = {"SECTION", "ENDSEC", "EOF",    "BLOCK",  "ENDBLK", "INSERT",
                                        "BLOCK_RECORD", "LAYER", "ATTRIB", "ATTDEF", "SEQEND"};
    keywords = static_cast<int>(sizeof names / sizeof names[0]);
    for (int k = 0; k < keywords; k++) {
      keyword[k] = names[k];
      keyword_size[k] = std::strlen(names[k]);
    }
    for (int k = 0; k <= keywords; k++) after[k] = wanted_codes({}, false);
    for (::keyword k : {::keyword::section, ::keyword::endsec, ::keyword::eof}) {
      every_group[static_cast<int>(k)] = true;
    }
    after[static_cast<int>(::keyword::block)] = wanted_codes({2, 70, 102}, false);
    after[static_cast<int>(::keyword::insert)] = wanted_codes({2, 67, 70, 71, 102}, false);
    // The layers and the attributes only where the count reads them.
    if (options.layers) also(&after[static_cast<int>(::keyword::insert)], {8});
    after[static_cast<int>(::keyword::block_record)] =
        wanted_codes({2, 5, 102, 1001, 1005}, false);
    if (options.layers) {
      after[static_cast<int>(::keyword::layer)] = wanted_codes({2, 62, 70, 102}, false);
    }
    if (!options.tags.empty()) {
      after[static_cast<int>(::keyword::attrib)] = wanted_codes({1, 2, 3, 101, 102}, false);
      after[static_cast<int>(::keyword::attdef)] = wanted_codes({1, 2, 3, 101, 102}, false);
    }
    section = static_cast<int>(::keyword::section);
    whole_section = "HEADER";
    section_end = static_cast<int>(::keyword::endsec);
    variable_code = 9;
    in_whole_section = wanted_codes({1, 3, 9}, false);
    whole_section_wanted = &w.header;
    placement = static_cast<int>(::keyword::insert);
    runs_whole = options.tags.empty() && !options.layers;
  }
};

// The hexadecimal handle, or 0 when the value is none.
std::uint64_t handle_of(const dxf_group& g) {
  if (!g.held || g.size == 0 || g.size > 16) return 0;
  std::uint64_t h = 0;
  for (std::size_t i = 0; i < g.size; i++) {
    unsigned char c = g.text[i];
    unsigned d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      d = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    } else {
      return 0;
    }
    h = (h << 4) | d;
  }
  return h;
}

// The entity or table entry whose groups are being read.
enum class pending { nothing, block, insert, block_record, layer, attrib, attdef };

// An attribute's tag and value, as its groups come.
struct attribute {
  std::string tag, value, embedded;
  bool has_value = false, in_embedded = false, has_embedded = false;
  // Where a value was too long to hold: 0 for nowhere.
  std::uint64_t too_long_at = 0;
};

class walk {
 public:
  walk(block_source* source, const dxf_count_options& options, const dxf_piece_plan* plan,
       dxf_tally* tally)
      : options_(options), wanted_(options), interest_(wanted_, options),
        reader_(source, &wanted_.between, &interest_, plan), tally_(*tally),
        held_values_(options.tags.size()), defaults_(options.tags.size()) {
    // A drawing of many block definitions looks each name up once, in a
    // table far larger than the processor's caches: the lookup's slot is
    // on its way by the time the name is handed over.
    reader_.expect_names(
        [](void* context, const unsigned char* name, std::size_t size) {
          static_cast<dxf_tally*>(context)->expect_hash(dxf_name_hash(name, size));
        },
        tally);
  }
  dxf_count_result run();
  // Whether run read the drawing to its end, so that the tally makes the
  // objects, in the encoding of the drawing's names.
  bool read_to_end() const { return read_to_end_; }
  dxf_text_encoding encoding() const { return dxf_encoding_of(acadver_, codepage_); }

 private:
  bool group_in_section(const dxf_group& g);
  bool take_run();
  dxf_count_result run_all();
  bool start_entity(const dxf_group& g, keyword k);
  bool finish_entity();
  bool finish_other_entity(pending p);
  void hold_insert(std::uint64_t n);
  void place_held_insert();
  bool take_attribute(std::vector<std::optional<std::string>>* values);
  void attribute_group(const dxf_group& g);
  bool take_layer(const dxf_group& g);
  bool take_name(const dxf_group& g);
  bool take_integer(const dxf_group& g, long long* value);
  bool refuse(const char* what, std::uint64_t where);

  // Of g, the group of code 0 just read.
  keyword keyword_of(const dxf_group& g) const {
    (void)g;
    return static_cast<keyword>(reader_.keyword());
  }
  // Runs of INSERTs are taken whole only where each places its block on
  // layer 0 with no values.
  bool takes_runs() const { return options_.tags.empty() && !options_.layers; }

  const dxf_count_options& options_;
  wanted_by_section wanted_;
  count_interest interest_;
  dxf_group_stream reader_;
  dxf_tally& tally_;
  bool read_to_end_ = false;
  dxf_count_result result_;
  section section_ = section::none;
  bool any_section_ = false;
  bool in_block_ = false;
  // The HEADER has just ended: dxflib 2 writes an ENDSEC within its header
  // and goes on with header variables, which are read on as the header's.
  bool header_ended_ = false;
  std::uint32_t definition_ = dxf_no_definition;  // the block being read
  std::string acadver_, codepage_;
  std::string variable_;  // the header variable whose value comes next

  pending pending_ = pending::nothing;
  std::uint64_t pending_at_ = 0;
  bool has_name_ = false;
  std::uint32_t name_ = 0;
  long long flags_ = 0, columns_ = 1, rows_ = 1;
  bool paper_ = false;
  std::uint64_t handle_ = 0, copy_of_ = 0;
  bool in_copy_tag_ = false;
  bool in_application_group_ = false;  // between 102 {NAME and 102 }
  std::uint32_t layer_ = layer_zero;
  long long colour_ = 0;
  attribute attribute_;

  // With attribute tags, an INSERT is placed when what follows it is no
  // longer one of its ATTRIBs.
  bool holding_insert_ = false;
  std::uint32_t held_name_ = 0, held_layer_ = layer_zero;
  std::uint64_t held_count_ = 0;
  bool held_in_block_ = false;
  std::vector<std::optional<std::string>> held_values_;
  std::vector<std::optional<std::string>> defaults_;  // the ATTDEFs of the block being read
  std::vector<std::string> tag_keys_;  // the tags asked for, as keys
  bool tags_known_ = false;
  // The encoding of the attributes' tags, as the header variables last read
  // declare it.
  std::string tags_acadver_, tags_codepage_;
  dxf_text_encoding tags_encoding_ = dxf_encoding_of("", "");
};

bool walk::refuse(const char* what, std::uint64_t where) {
  result_.outcome = dxf_outcome::unreadable;
  result_.failure = what + dxf_position_text(reader_.binary(), where);
  return false;
}

inline bool walk::take_name(const dxf_group& g) {
  if (has_name_) return true;  // the first name counts
  if (g.too_long) {
    std::string what = "name longer than " + std::to_string(dxf_max_held_value) + " bytes";
    return refuse(what.c_str(), g.where);
  }
  if (!g.held || g.size == 0) return true;  // an empty name is no name
  name_ = tally_.name_id(g.text, g.size);
  has_name_ = true;
  return true;
}

bool walk::take_layer(const dxf_group& g) {
  if (g.too_long) {
    std::string what = "name longer than " + std::to_string(dxf_max_held_value) + " bytes";
    return refuse(what.c_str(), g.where);
  }
  // A placement without a layer, or with an empty one, is on layer 0.
  if (g.held && g.size > 0) layer_ = tally_.layer_id(g.text, g.size);
  return true;
}

void walk::attribute_group(const dxf_group& g) {
  if (g.too_long && (g.code == 1 || g.code == 3) && attribute_.too_long_at == 0) {
    attribute_.too_long_at = reader_.binary() ? g.where : g.where + 1;
  }
  if (!g.held) return;
  const char* text = reinterpret_cast<const char*>(g.text);
  if (g.code == 101) {
    attribute_.in_embedded = true;
  } else if (attribute_.in_embedded) {
    // The embedded MTEXT of a multi-line attribute: its text in 3 groups
    // of 250 bytes, then the last part in 1.
    if (g.code == 3 || g.code == 1) {
      if (attribute_.embedded.size() + g.size > dxf_max_held_value) {
        if (attribute_.too_long_at == 0) {
          attribute_.too_long_at = reader_.binary() ? g.where : g.where + 1;
        }
        return;
      }
      attribute_.embedded.append(text, g.size);
      attribute_.has_embedded = true;
    }
  } else if (g.code == 2) {
    attribute_.tag.assign(text, g.size);
  } else if (g.code == 1 && !attribute_.has_value) {
    attribute_.value.assign(text, g.size);
    attribute_.has_value = true;
  }
}

// The attribute just read, into the values of the tag it carries when that
// is one asked for and not given before.
bool walk::take_attribute(std::vector<std::optional<std::string>>* values) {
  if (!tags_known_) {
    // The header, and with it the tags' encoding, comes before any entity.
    for (const std::string& tag : options_.tags) tag_keys_.push_back(dxf_name_key(tag));
    tags_known_ = true;
  }
  attribute a = std::move(attribute_);
  attribute_ = attribute();
  if (acadver_ != tags_acadver_ || codepage_ != tags_codepage_) {
    tags_acadver_ = acadver_;
    tags_codepage_ = codepage_;
    tags_encoding_ = dxf_encoding_of(acadver_, codepage_);
  }
  // A tag is most often its own text, which needs no decoding.
  const unsigned char* tag = reinterpret_cast<const unsigned char*>(a.tag.data());
  std::string key = dxf_name_key(dxf_name_is_own_text(tag, a.tag.size(), tags_encoding_)
                                     ? a.tag
                                     : dxf_name_text(tag, a.tag.size(), tags_encoding_));
  for (std::size_t t = 0; t < tag_keys_.size(); t++) {
    if (tag_keys_[t] != key || (*values)[t]) continue;
    if (a.too_long_at != 0) {
      // A value cut short would split the objects by a value never written.
      std::string what =
          "attribute value longer than " + std::to_string(dxf_max_held_value) + " bytes";
      return refuse(what.c_str(), a.too_long_at);
    }
    if (a.has_embedded) {
      (*values)[t] = dxf_mtext_plain(a.embedded);
    } else {
      (*values)[t] = a.has_value ? a.value : std::string();
    }
  }
  return true;
}

void walk::place_held_insert() {
  if (!holding_insert_) return;
  holding_insert_ = false;
  std::uint32_t values = tally_.values_id(held_values_);
  for (auto& v : held_values_) v.reset();
  if (held_in_block_) {
    tally_.place_in_block(definition_, held_name_, held_layer_, values, held_count_);
  } else {
    tally_.place_in_model(held_name_, held_layer_, values, held_count_);
  }
}

inline bool walk::take_integer(const dxf_group& g, long long* value) {
  if (dxf_integer_of(g, value)) return true;
  return refuse("value is not a number", reader_.binary() ? g.where : g.where + 1);
}

inline bool walk::finish_entity() {
  pending p = pending_;
  pending_ = pending::nothing;
  if (p == pending::nothing) return true;
  if (p != pending::insert) return finish_other_entity(p);
  if (!has_name_) return refuse("INSERT without a block name", pending_at_);
  std::uint64_t n = dxf_grid_placements(columns_, rows_);
  if (section_ != section::blocks && paper_) return true;
  if (!options_.tags.empty()) {
    hold_insert(n);
  } else if (section_ == section::blocks) {
    tally_.place_in_block(definition_, name_, layer_, no_values, n);
  } else {
    tally_.place_in_model(name_, layer_, no_values, n);
  }
  return true;
}

void walk::hold_insert(std::uint64_t n) {
  holding_insert_ = true;
  held_name_ = name_;
  held_layer_ = layer_;
  held_count_ = n;
  held_in_block_ = section_ == section::blocks;
}

// The entities other than INSERT, out of the INSERTs' way.
bool walk::finish_other_entity(pending p) {
  switch (p) {
    case pending::nothing:
    case pending::insert:
      return true;
    case pending::block:
      if (!has_name_) return refuse("BLOCK without a name", pending_at_);
      definition_ = tally_.define(name_, static_cast<unsigned>(flags_));
      return true;
    case pending::block_record:
      if (has_name_ && handle_ != 0) tally_.add_block_record(handle_, name_, copy_of_);
      return true;
    case pending::layer:
      if (has_name_) tally_.add_layer_entry(layer_, flags_, colour_);
      return true;
    case pending::attrib:
      if (holding_insert_) return take_attribute(&held_values_);
      attribute_ = attribute();
      return true;
    case pending::attdef:
      if (in_block_) return take_attribute(&defaults_);
      attribute_ = attribute();
      return true;
  }
  return true;
}

inline bool walk::start_entity(const dxf_group& g, keyword k) {
  if (!finish_entity()) return false;
  if (holding_insert_ && k != keyword::attrib) place_held_insert();
  pending p = pending::nothing;
  if (section_ == section::blocks) {
    if (k == keyword::block) {
      if (in_block_) return refuse("BLOCK before ENDBLK", g.where);
      in_block_ = true;
      p = pending::block;
    } else if (k == keyword::endblk) {
      if (!in_block_) return refuse("ENDBLK without BLOCK", g.where);
      in_block_ = false;
      if (!options_.tags.empty()) {
        tally_.set_defaults(definition_, tally_.values_id(defaults_));
        for (auto& v : defaults_) v.reset();
      }
      definition_ = dxf_no_definition;
    } else if (!in_block_) {
      return refuse("entity outside a block", g.where);
    } else if (k == keyword::insert) {
      p = pending::insert;
    } else if (k == keyword::attrib && holding_insert_) {
      p = pending::attrib;
    } else if (k == keyword::attdef && !options_.tags.empty()) {
      p = pending::attdef;
    }
  } else if (section_ == section::entities && k == keyword::insert) {
    p = pending::insert;
  } else if (section_ == section::entities && k == keyword::attrib && holding_insert_) {
    p = pending::attrib;
  } else if (section_ == section::tables && k == keyword::block_record) {
    p = pending::block_record;
  } else if (section_ == section::tables && k == keyword::layer && options_.layers) {
    p = pending::layer;
  }
  pending_ = p;
  pending_at_ = g.where;
  has_name_ = false;
  flags_ = 0;
  columns_ = rows_ = 1;
  paper_ = false;
  handle_ = copy_of_ = 0;
  in_copy_tag_ = false;
  in_application_group_ = false;
  layer_ = layer_zero;
  colour_ = 0;
  return true;
}

// A run of INSERTs is taken whole where each of them would place its block
// and nothing else: in ENTITIES, and within a block.
bool walk::take_run() {
  if (section_ != section::entities && !(section_ == section::blocks && in_block_)) {
    reader_.leave_run();
    return true;
  }
  if (!finish_entity()) return false;
  const dxf_placement_run& run = reader_.run();
  std::uint64_t before = tally_.events();
  constexpr std::size_t ahead = 16;  // names whose lookups are under way at once
  for (std::size_t i = 0; i < run.count; i++) {
    // Each name comes with its hash, worked out by the thread that read it.
    if (i + ahead < run.count) tally_.expect_hash(run.names[i + ahead].hash);
    const dxf_placement_run::placed& p = run.names[i];
    std::uint32_t name = tally_.name_id(p.raw, p.size, p.hash);
    if (section_ == section::entities) {
      tally_.place_in_model_at(name, p.quantity, before + p.first + 1);
    } else {
      tally_.place_in_block_at(definition_, name, p.quantity, before + p.first + 1);
    }
  }
  tally_.set_events(before + run.inserts);
  reader_.take_run();
  return true;
}

inline bool walk::group_in_section(const dxf_group& g) {
  if (g.code == dxf_run_code) return take_run();
  if (g.code == 0) {
    keyword k = keyword_of(g);
    if (k == keyword::endsec) {
      if (!finish_entity()) return false;
      place_held_insert();
      if (in_block_) return refuse("ENDSEC before ENDBLK", g.where);
      header_ended_ = section_ == section::header;
      section_ = section::none;
      reader_.set_wanted(&wanted_.between);
      reader_.set_runs_wanted(false);
      return true;
    }
    if (k == keyword::section) return refuse("SECTION inside a section", g.where);
    if (k == keyword::eof) return refuse("EOF inside a section", g.where);
    if (section_ == section::blocks || section_ == section::entities ||
        section_ == section::tables) {
      return start_entity(g, k);
    }
    return true;
  }
  // What an application group holds is the application's, whatever its
  // codes: a 70 there is no column count, a 2 no block name.
  if (pending_ != pending::nothing && section_ != section::header) {
    if (g.code == 102) {
      if (g.held && g.size > 0 && g.text[0] == '{') in_application_group_ = true;
      if (g.held && g.size > 0 && g.text[0] == '}') in_application_group_ = false;
      return true;
    }
    if (in_application_group_) return true;
  }
  switch (section_) {
    case section::header:
      if (g.code == 9) {
        variable_.clear();
        if (g.held) variable_.assign(reinterpret_cast<const char*>(g.text), g.size);
      } else if (g.code == 1 && variable_ == "$ACADVER" && g.held) {
        acadver_.assign(reinterpret_cast<const char*>(g.text), g.size);
      } else if (g.code == 3 && variable_ == "$DWGCODEPAGE" && g.held) {
        codepage_.assign(reinterpret_cast<const char*>(g.text), g.size);
      }
      return true;
    case section::blocks:
    case section::entities:
      if (pending_ == pending::insert) {
        if (g.code == 2) return take_name(g);
        if (g.code == 70) return take_integer(g, &columns_);
        if (g.code == 71) return take_integer(g, &rows_);
        if (g.code == 8) return take_layer(g);
        if (g.code == 67 && section_ == section::entities) {
          long long space = 0;
          if (!take_integer(g, &space)) return false;
          paper_ = space == 1;
        }
      } else if (pending_ == pending::attrib || pending_ == pending::attdef) {
        attribute_group(g);
      } else if (pending_ == pending::block) {
        if (g.code == 2) return take_name(g);
        if (g.code == 70) return take_integer(g, &flags_);
      }
      return true;
    case section::tables:
      if (pending_ == pending::block_record) {
        if (g.code == 2) return take_name(g);
        if (g.code == 5) {
          handle_ = handle_of(g);
        } else if (g.code == 1001) {
          in_copy_tag_ = text_is(g, "AcDbBlockRepBTag");
        } else if (g.code == 1005 && in_copy_tag_ && copy_of_ == 0) {
          copy_of_ = handle_of(g);
        }
      } else if (pending_ == pending::layer) {
        if (g.code == 2 && !has_name_) {
          if (!take_layer(g)) return false;
          has_name_ = g.held && g.size > 0;
        }
        if (g.code == 70) return take_integer(g, &flags_);
        if (g.code == 62) return take_integer(g, &colour_);
      }
      return true;
    default:
      return true;
  }
}

dxf_count_result walk::run() {
  dxf_count_result r = run_all();
  r.pieces = reader_.pieces_joined();
  return r;
}

dxf_count_result walk::run_all() {
  dxf_group g;
  for (;;) {
    dxf_read r = reader_.next(&g);
    if (r == dxf_read::given_up) {
      result_.outcome = dxf_outcome::given_up;
      return result_;
    }
    if (r == dxf_read::unreadable) {
      result_.outcome = dxf_outcome::unreadable;
      result_.failure = reader_.failure();
      return result_;
    }
    if (r == dxf_read::end) {
      if (section_ != section::none) {
        refuse("file ends inside a section", reader_.position());
        return result_;
      }
      if (!any_section_) {
        refuse("file ends before any section", reader_.position());
        return result_;
      }
      // Cut between sections: what was read is counted, and the drawing
      // can never be known to be whole.
      result_.missing_eof = true;
      break;
    }
    if (section_ != section::none) {
      if (!group_in_section(g)) return result_;
      continue;
    }
    if (g.code == 999) continue;
    if (g.code == 9 && header_ended_) {
      section_ = section::header;
      reader_.set_wanted(&wanted_.header);
      if (!group_in_section(g)) return result_;
      continue;
    }
    header_ended_ = false;
    keyword k = g.code == 0 ? keyword_of(g) : keyword::other;
    if (k == keyword::eof) break;
    if (k != keyword::section) {
      refuse("group outside a section", g.where);
      return result_;
    }
    std::uint64_t section_at = g.where;
    do {
      r = reader_.next(&g);
    } while (r == dxf_read::group && g.code == 999);
    if (r != dxf_read::group) {
      if (r == dxf_read::end) {
        refuse("file ends inside a section", reader_.position());
        return result_;
      }
      continue;  // the failure is told at the top
    }
    if (g.code != 2) {
      refuse("section without a name", section_at);
      return result_;
    }
    any_section_ = true;
    if (text_is(g, "HEADER")) {
      section_ = section::header;
      reader_.set_wanted(&wanted_.header);
    } else if (text_is(g, "TABLES")) {
      section_ = section::tables;
      reader_.set_wanted(&wanted_.tables);
    } else if (text_is(g, "BLOCKS")) {
      section_ = section::blocks;
      reader_.set_wanted(&wanted_.blocks);
      reader_.set_runs_wanted(takes_runs());
    } else if (text_is(g, "ENTITIES")) {
      section_ = section::entities;
      reader_.set_wanted(&wanted_.entities);
      reader_.set_runs_wanted(takes_runs());
    } else {
      section_ = section::other;
      reader_.set_wanted(&wanted_.other);
    }
  }
  read_to_end_ = true;
  return std::move(result_);
}

}  // namespace

dxf_count_result count_dxf(block_source* source, const dxf_count_options& options,
                           const dxf_piece_plan* plan) {
  dxf_tally tally;
  dxf_count_result result;
  dxf_text_encoding encoding;
  {
    walk w(source, options, plan, &tally);
    result = w.run();
    if (!w.read_to_end()) return result;
    encoding = w.encoding();
  }
  // The reader and its pieces are done with: their buffers go before the
  // objects are made.
  std::string self;
  if (!tally.objects(encoding, &result.objects, options.nesting ? &result.placements : nullptr,
                     &self)) {
    result.objects.clear();
    result.placements = drawing_placements();
    result.missing_eof = false;
    result.outcome = dxf_outcome::unreadable;
    result.failure = "block '" + self + "' contains itself";
  }
  return result;
}
