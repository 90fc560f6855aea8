/*
 * Words the account of a bill and hands it out text by text. The walkers each_account_text and
 * each_unpriced_line build one text at a time and pass it to a callback that can stop them, while
 * the add_ functions collect texts in a vector. Names are quoted as UTF-8 when a text is built;
 * control characters are replaced only later, when append_account_line makes a line for standard
 * error.
 */
#include "report/account.h"

#include <charconv>
#include <cstdint>

#include "report/decimal_text.h"
#include "report/text_encoding.h"
#include "tarveld/utf8.h"

std::string nothing_placed_text(std::string_view drawing_name) {
  return std::string(drawing_name) + ": no object is placed in the drawing";
}

std::string held_total_text(std::string_view drawing_name) {
  return std::string(drawing_name) +
         ": a total is too large a number; the bill shows the largest number in its place";
}

namespace {

// Whether the text is printable ASCII alone: as it stands in UTF-8 and in
// code page 437, with nothing to replace.
bool plain_ascii(std::string_view text) {
  return printable_ascii(reinterpret_cast<const unsigned char*>(text.data()), text.size());
}

// A lone byte 0x81, for example, is not well-formed UTF-8 and so is read through the code page, as
// "ü".
void append_quoted(std::string* out, std::string_view text) {
  out->push_back('\'');
  if (plain_ascii(text) ||
      well_formed_utf8(reinterpret_cast<const unsigned char*>(text.data()), text.size())) {
    out->append(text);
  } else {
    out->append(to_utf8(text, name_encoding::dos_code_page));
  }
  out->push_back('\'');
}

void append_count(std::string* out, std::uint64_t n) {
  // The largest 64-bit value has 20 digits, so the conversion always fits. to_chars writes no
  // terminating null; written.ptr marks the end.
  char digits[24];
  std::to_chars_result written = std::to_chars(digits, digits + sizeof digits, n);
  out->append(digits, written.ptr);
}

}  // namespace

std::string account_quoted(std::string_view text) {
  std::string quoted;
  append_quoted(&quoted, text);
  return quoted;
}

void append_account_line(std::string* out, std::string_view text) {
  out->append("tarveld: ");
  if (plain_ascii(text)) {
    out->append(text);
  } else {
    // Bytes from 0x80 up pass unchanged, which keeps UTF-8 sequences whole, as none of their bytes
    // is below 0x80. A line feed inside a name becomes U+FFFD, so the only one in the result is
    // the one added last.
    for (char c : text) {
      unsigned char b = static_cast<unsigned char>(c);
      if (b < 0x20 || b == 0x7F) {
        append_utf8(out, replacement_character);
      } else {
        out->push_back(c);
      }
    }
  }
  out->push_back('\n');
}

std::string account_line(std::string_view text) {
  std::string line;
  append_account_line(&line, text);
  return line;
}

bool each_unpriced_line(const bill& b, std::string_view drawing_name,
                        std::string_view cost_file_name, const account_sink& say) {
  // Counted in a pass of its own because the total is said before the lines. It counts bill lines,
  // not quantities: a RUG line with quantity 6 adds 1.
  std::uint64_t unpriced = 0;
  for (const bill_line& line : lines_of(b)) unpriced += line.priced ? 0 : 1;
  if (unpriced == 0) return true;
  std::string text(drawing_name);
  text += ": ";
  append_count(&text, unpriced);
  text += unpriced == 1 ? " object has" : " objects have";
  text += " no cost entry in ";
  text += cost_file_name;
  if (!say(text)) return false;
  text.assign(drawing_name);
  text += ": no cost entry: ";
  // The text up to here is shared by all the lines; each round cuts back to it. The view given to
  // say is thus overwritten in the next round, and a sink that keeps a text must copy it.
  const std::size_t prefix = text.size();
  for (const bill_line& line : lines_of(b)) {
    if (line.priced) continue;
    text.resize(prefix);
    if (plain_ascii(line.name)) {
      text.push_back('\'');
      text.append(line.name);
      text.push_back('\'');
    } else {
      // The name is in the bill's encoding, so it is converted before quoting. Plain ASCII reads
      // the same either way and skips this.
      append_quoted(&text, to_utf8(line.name, b.encoding));
    }
    text += ", quantity ";
    append_count(&text, line.quantity);
    if (!say(text)) return false;
  }
  return true;
}

void add_unpriced_lines(const bill& b, std::string_view drawing_name,
                        std::string_view cost_file_name, std::vector<std::string>* account) {
  // The sink never refuses, so the result has nothing to tell.
  each_unpriced_line(b, drawing_name, cost_file_name, [&](std::string_view text) {
    account->emplace_back(text);
    return true;
  });
}

bool each_account_text(const bill& b, const account_sink& say) {
  // Runs one step past the last warning so that unpriced.at may equal the number of warnings, also
  // when there are none. With two warnings and at 1, the order is warning 0, the unpriced lines,
  // warning 1.
  for (std::size_t i = 0; i <= b.warnings.size(); i++) {
    if (b.unpriced.said && b.unpriced.at == i &&
        !each_unpriced_line(b, b.unpriced.drawing, b.unpriced.cost_file, say)) {
      return false;
    }
    if (i < b.warnings.size() && !say(b.warnings[i])) return false;
  }
  return true;
}

bool account_says_anything(const bill& b) {
  if (!b.warnings.empty()) return true;
  if (!b.unpriced.said) return false;
  // The said flag alone is not enough: with every line priced, each_unpriced_line says nothing.
  // This has to agree with each_account_text.
  for (const bill_line& line : lines_of(b)) {
    if (!line.priced) return true;
  }
  return false;
}

void add_cost_notes(const std::vector<cost_note>& notes, std::string_view cost_file_name,
                    std::vector<std::string>* account) {
  for (const cost_note& note : notes) {
    std::string text = std::string(cost_file_name) + ": line " + std::to_string(note.line) + ": ";
    // For a missing cost, note.text is the name left without one; otherwise it is the cost text
    // itself, shown with the value taken from it.
    if (note.missing) {
      text += "no cost line after " + account_quoted(note.text) + "; read as 0";
    } else {
      text += "cost text " + account_quoted(note.text) + " read as " +
              shortest_decimal(note.value);
    }
    account->push_back(text);
  }
}
