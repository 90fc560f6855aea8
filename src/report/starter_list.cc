/*
 * Writes a drawing's object names without prices, as CSV rows or a JSON document. Names pass
 * through name_to_utf8 before they are quoted or escaped, and both writers give up at the first
 * short write. The list's names must point at a vector, which may be empty.
 */
#include "report/starter_list.h"

#include <nlohmann/json.hpp>

#include "report/csv_bill.h"
#include "report/text_encoding.h"

namespace {

bool put(std::FILE* out, const std::string& text) {
  return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

// The replace handler puts U+FFFD for invalid UTF-8, where the default one would throw.
std::string json_string(const std::string& utf8) {
  return nlohmann::json(utf8).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

bool write_csv_starter(std::FILE* out, const starter_list& list) {
  if (!put(out, "item,unit_cost\r\n")) return false;
  std::string row;
  for (const std::string& name : *list.names) {
    row.clear();
    append_csv_field(row, name_to_utf8(name, list.encoding));
    row.append(",\r\n");
    if (!put(out, row)) return false;
  }
  return true;
}

bool write_json_starter(std::FILE* out, const starter_list& list) {
  std::string text = "{\n  \"drawing\": " + json_string(name_to_utf8(list.title, list.encoding)) +
                     ",\n  \"items\": ";
  if (list.names->empty()) {
    text += "[]";
  } else {
    text += "[";
    for (std::size_t i = 0; i < list.names->size(); i++) {
      // The separator depends on i, not on text being empty, since text is also empty after a
      // flush.
      text += i == 0 ? "\n" : ",\n";
      text += "    {\n      \"item\": " + json_string(name_to_utf8((*list.names)[i], list.encoding)) +
              "\n    }";
      // Written as it goes: a drawing of many names is not held twice.
      if (text.size() >= 65536) {
        if (!put(out, text)) return false;
        text.clear();
      }
    }
    text += "\n  ]";
  }
  text += "\n}\n";
  return put(out, text);
}
