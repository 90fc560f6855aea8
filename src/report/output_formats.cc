/*
 * Keeps the one table that ties a format's name to the functions writing it, and answers lookups
 * from it. The small adapters give writers with differing parameters the single signature the
 * table's pointers need, and pass the writer's result on unchanged. Callers get pointers into
 * static storage, so they own nothing and may keep them.
 */
#include "report/output_formats.h"

#include <iterator>

#include "report/csv_bill.h"
#include "report/json_bill.h"
#include "report/report.h"
#include "report/xlsx_bill.h"
#include "tarveld/names.h"

namespace {

bool text(const output_target& target, const bill& b) {
  return print_cost_report(target.out, b);
}

bool csv(const output_target& target, const bill& b) {
  return write_csv_bill(target.out, b);
}

bool csv_names(const output_target& target, const starter_list& list) {
  return write_csv_starter(target.out, list);
}

bool json(const output_target& target, const bill& b) {
  return write_json_bill(target.out, b);
}

bool json_names(const output_target& target, const starter_list& list) {
  return write_json_starter(target.out, list);
}

bool xlsx(const output_target& target, const bill& b) {
  return write_xlsx_bill(target.out, target.host, b);
}

const bool always_available = true;

// The order of rows counts: text_output_format takes the first as the default, and
// output_format_names lists them as they stand here.
const output_format formats[] = {
    {"text", false, text, nullptr, false, &always_available},
    {"csv", true, csv, csv_names, false, &always_available},
    {"json", true, json, json_names, false, &always_available},
    {"xlsx", true, xlsx, nullptr, true, &xlsx_available},
};

}  // namespace

const output_format* text_output_format() {
  return &formats[0];
}

const output_format* output_format_named(const char* name) {
  for (const output_format& format : formats) {
    if (same_folded_name(name, format.name)) return &format;
  }
  return nullptr;
}

std::string output_format_names() {
  std::string names;
  std::size_t count = std::size(formats);
  for (std::size_t i = 0; i < count; i++) {
    // With four rows, i = 3 makes i + 1 equal count, so the last name alone follows " or ".
    if (i > 0) names += i + 1 == count ? " or " : ", ";
    names += formats[i].name;
  }
  return names;
}
