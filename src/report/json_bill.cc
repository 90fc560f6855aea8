#include "report/json_bill.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "report/account.h"
#include "report/decimal_text.h"
#include "report/text_encoding.h"
#include "tarveld/utf8.h"

namespace {

using json = nlohmann::ordered_json;

constexpr int indent_width = 2;

// A total as the list prints it. The document carries it as the bytes of its
// text, the one binary value in it, which append_value writes as they are:
// a double could not hold every amount's digits.
json amount(double value) {
  std::string text = printed_amount(value);
  return json::binary(std::vector<std::uint8_t>(text.begin(), text.end()));
}

// One item of the list, as a small document of its own.
json item_of(const bill& b, const bill_line& line) {
  json item;
  item["quantity"] = line.quantity;
  item["item"] = name_to_utf8(line.name, b.encoding);
  if (!b.tags.empty()) {
    json attributes = json::object();
    for (std::size_t t = 0; t < b.tags.size(); t++) {
      bool has = line.values != nullptr && t < line.values->size() && (*line.values)[t];
      attributes[b.tags[t]] = has ? json(*(*line.values)[t]) : json(nullptr);
    }
    item["attributes"] = std::move(attributes);
  }
  for (auto [present, key, text] :
       {std::tuple{b.columns.part_number, "part_number", line.details.part_number},
        std::tuple{b.columns.description, "description", line.details.description},
        std::tuple{b.columns.unit, "unit", line.details.unit}}) {
    if (present) item[key] = text.empty() ? json(nullptr) : json(to_utf8(text, name_encoding::utf8));
  }
  item["unit_cost"] = line.priced ? json(line.unit_cost) : json(nullptr);
  item["total"] = line.priced ? amount(line.line_total) : json(nullptr);
  return item;
}

std::string string_text(const std::string& text) {
  // The text is valid UTF-8 already; replacing rather than throwing keeps a
  // slip from ending the run.
  return json(text).dump(-1, ' ', false, json::error_handler_t::replace);
}

// The library's own dump, except for floating-point numbers: its Grisu2
// digits always read back, but now and then are not the shortest that do
// (2.5177795440463832e+16 for 2.517779544046383e+16), and it writes 85 as
// 85.0.
void append_value(std::string& out, const json& value, int depth) {
  const std::string inner(static_cast<std::size_t>((depth + 1) * indent_width), ' ');
  const std::string outer(static_cast<std::size_t>(depth * indent_width), ' ');
  if (value.is_object() && !value.empty()) {
    out += "{\n";
    bool first = true;
    for (const auto& member : value.items()) {
      if (!first) out += ",\n";
      first = false;
      out += inner + string_text(member.key()) + ": ";
      append_value(out, member.value(), depth + 1);
    }
    out += "\n" + outer + "}";
  } else if (value.is_array() && !value.empty()) {
    out += "[\n";
    bool first = true;
    for (const json& element : value) {
      if (!first) out += ",\n";
      first = false;
      out += inner;
      append_value(out, element, depth + 1);
    }
    out += "\n" + outer + "]";
  } else if (value.is_number_float()) {
    out += shortest_decimal(value.get<double>());
  } else if (value.is_binary()) {
    out.append(value.get_binary().begin(), value.get_binary().end());
  } else {
    out += value.dump(-1, ' ', false, json::error_handler_t::replace);
  }
}

}  // namespace

bool write_json_bill(std::FILE* out, const bill& b) {
  // Written as a stream, an item at a time: the memory it takes does not
  // grow with the list, whose lines the bill holds already.
  std::string text = "{\n  \"drawing\": " + string_text(name_to_utf8(b.title, b.encoding)) +
                     ",\n  \"items\": ";
  auto put = [&]() {
    bool ok = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    text.clear();
    return ok;
  };
  std::size_t lines = line_count(b);
  if (lines == 0) {
    text += "[]";
  } else {
    text += "[\n";
    for (std::size_t i = 0; i < lines; i++) {
      if (i > 0) text += ",\n";
      text += std::string(2 * indent_width, ' ');
      append_value(text, item_of(b, line_at(b, i)), 2);
      if (text.size() >= 4096 && !put()) return false;
    }
    text += "\n  ]";
  }
  text += ",\n  \"grand_total\": " + printed_amount(b.grand_total);
  text += std::string(",\n  \"complete\": ") + (b.complete ? "true" : "false");
  text += ",\n  \"warnings\": ";
  if (!account_says_anything(b)) {
    text += "[]";
  } else {
    text += "[\n";
    bool first = true;
    bool taken = each_account_text(b, [&](std::string_view warning) {
      if (!first) text += ",\n";
      first = false;
      text.append(2 * indent_width, ' ');
      // As standard error says it: no control character, which a script
      // that prints the texts would hand to the terminal.
      text += string_text(without_controls(warning));
      return text.size() < 4096 || put();
    });
    if (!taken) return false;
    text += "\n  ]";
  }
  text += "\n}\n";
  return put();
}
