#include "report/account.h"

#include "report/decimal_text.h"
#include "report/text_encoding.h"
#include "tarveld/utf8.h"

std::string nothing_placed_text(std::string_view drawing_name) {
  return std::string(drawing_name) + ": no object is placed in the drawing";
}

std::string account_quoted(std::string_view text) {
  bool utf8 =
      well_formed_utf8(reinterpret_cast<const unsigned char*>(text.data()), text.size());
  std::string decoded =
      utf8 ? std::string(text) : to_utf8(text, name_encoding::dos_code_page);
  return "'" + decoded + "'";
}

std::string account_line(std::string_view text) {
  std::string line = "tarveld: ";
  for (char c : text) {
    unsigned char b = static_cast<unsigned char>(c);
    if (b < 0x20 || b == 0x7F) {
      append_utf8(&line, replacement_character);
    } else {
      line.push_back(c);
    }
  }
  line.push_back('\n');
  return line;
}

void add_unpriced_lines(const bill& b, std::string_view drawing_name,
                        std::string_view cost_file_name, std::vector<std::string>* account) {
  std::size_t unpriced = 0;
  for (const bill_line& line : b.lines) unpriced += line.priced ? 0 : 1;
  if (unpriced == 0) return;
  std::string drawing(drawing_name);
  account->push_back(drawing + ": " + std::to_string(unpriced) +
                     (unpriced == 1 ? " object has" : " objects have") + " no cost entry in " +
                     std::string(cost_file_name));
  for (const bill_line& line : b.lines) {
    if (line.priced) continue;
    account->push_back(drawing + ": no cost entry: " +
                       account_quoted(to_utf8(line.name, b.encoding)) + ", quantity " +
                       std::to_string(line.quantity));
  }
}

void add_cost_notes(const std::vector<cost_note>& notes, std::string_view cost_file_name,
                    std::vector<std::string>* account) {
  for (const cost_note& note : notes) {
    std::string text = std::string(cost_file_name) + ": line " + std::to_string(note.line) + ": ";
    if (note.missing) {
      text += "no cost line after " + account_quoted(note.text) + "; read as 0";
    } else {
      text += "cost text " + account_quoted(note.text) + " read as " +
              shortest_decimal(note.value);
    }
    account->push_back(text);
  }
}
