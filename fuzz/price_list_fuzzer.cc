// The price list reader over arbitrary bytes read through the fake host. The
// input: one byte of schedule, then the file.
//
//   0  bits 0-2: the most bytes one read call hands over in the second
//      reading (n + 1, as a pipe hands them over); bit 7: a third reading,
//      in those pieces, in which the read of the byte at the file's middle
//      fails for good
//   1  the price list, to the end of the input
//
// The first two readings must agree exactly (outcome, refusal, encoding,
// warnings, every item): the reader's state never depends on where a read
// ends. In every reading each text is valid UTF-8, each price finite, each
// item found again by its own name in lower case, no handle left open; a
// failed read is said, and the rows before it are the whole reading's.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "costs/price_list.h"
#include "fake_host.h"
#include "host_codes.h"
#include "tarveld/utf8.h"

namespace {

const char* const file_name = "prices.csv";

[[noreturn]] void fail(const char* what, const std::string& detail = "") {
  std::fprintf(stderr, "price list fuzzer: %s %s\n", what, detail.c_str());
  std::abort();
}

bool valid_utf8(const std::string& text) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t i = 0; i < text.size();) {
    utf8_sequence s = utf8_sequence_at(p + i, text.size() - i);
    if (!s.well_formed) return false;
    i += s.length;
  }
  return true;
}

struct reading {
  price_list list;
  price_list_reading result;
};

void read_list(const std::string& bytes, unsigned long transfer, bool fault, reading* out) {
  fake_host fake;
  operator_console console;
  console.host = fake.services();
  console.out = stdout;
  fake.files[file_name] = bytes;
  fake.max_transfer = transfer;
  if (fault && !bytes.empty()) {
    unsigned long long at = bytes.size() / 2;
    fake.faults.push_back(
        {file_name, at, at + 1, -1, host_error_code(failure_cause::device_error)});
  }
  out->result = load_price_list(&console, &out->list, file_name);
  if (fake.open_handles != 0) fail("the file was left open");
}

void check(const reading& r) {
  const price_list_reading& result = r.result;
  if (result.outcome == price_list_outcome::not_opened) fail("the file did not open");
  if ((result.outcome == price_list_outcome::refused) == result.refusal.empty()) {
    fail("a refusal without its text, or a text without a refusal");
  }
  if (!valid_utf8(result.refusal)) fail("a refusal that is not UTF-8", result.refusal);
  for (const std::string& warning : result.warnings) {
    if (!valid_utf8(warning)) fail("a warning that is not UTF-8", warning);
  }
  for (const auto& [key, item] : r.list.items()) {
    if (key.empty()) fail("an item without a name");
    if (!valid_utf8(key) || !valid_utf8(item.part_number) || !valid_utf8(item.description) ||
        !valid_utf8(item.unit)) {
      fail("an item's text that is not UTF-8", key);
    }
    if (!std::isfinite(item.unit_cost)) fail("a price that is not finite", key);
    if (!item.priced && item.unit_cost != 0) fail("an unpriced item with a price", key);
    std::string lower = key;
    for (char& c : lower) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (r.list.item(lower) != &item) fail("an item not found by its own name", key);
  }
}

bool same_item(const price_item* a, const price_item& b) {
  return a != nullptr && a->priced == b.priced &&
         std::memcmp(&a->unit_cost, &b.unit_cost, sizeof b.unit_cost) == 0 &&
         a->part_number == b.part_number && a->description == b.description && a->unit == b.unit;
}

bool same(const reading& a, const reading& b) {
  const price_list_reading& x = a.result;
  const price_list_reading& y = b.result;
  if (x.outcome != y.outcome || x.refusal != y.refusal || x.windows_1252 != y.windows_1252 ||
      x.warnings != y.warnings || x.read_failed != y.read_failed ||
      x.lines_read != y.lines_read || a.list.items().size() != b.list.items().size()) {
    return false;
  }
  for (const auto& [key, item] : a.list.items()) {
    if (!same_item(b.list.item(key), item)) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  unsigned char schedule = size > 0 ? data[0] : 0;
  std::string bytes(reinterpret_cast<const char*>(data) + (size > 0 ? 1 : 0),
                    size > 0 ? size - 1 : 0);
  unsigned long transfer = (schedule & 7u) + 1;
  reading whole, pieces;
  read_list(bytes, 0, false, &whole);
  read_list(bytes, transfer, false, &pieces);
  check(whole);
  check(pieces);
  if (!same(whole, pieces)) fail("the readings differ with the read sizes");
  if ((schedule & 0x80) != 0 && !bytes.empty()) {
    reading cut;
    read_list(bytes, transfer, true, &cut);
    check(cut);
    if (cut.result.outcome == price_list_outcome::loaded) {
      if (!cut.result.read_failed) fail("a failed read that was not said");
      // The rows before the failure are the whole reading's, as they stand.
      if (cut.result.windows_1252 == whole.result.windows_1252 &&
          whole.result.outcome == price_list_outcome::loaded) {
        for (const auto& [key, item] : cut.list.items()) {
          if (!same_item(whole.list.item(key), item)) {
            fail("a row read before the failure differs from the whole reading", key);
          }
        }
      }
    }
  }
  return 0;
}
