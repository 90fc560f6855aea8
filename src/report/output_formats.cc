#include "report/output_formats.h"

#include <iterator>

#include "report/csv_bill.h"
#include "report/json_bill.h"
#include "report/report.h"
#include "tarveld/names.h"

namespace {

const output_format formats[] = {
    {"text", false, print_cost_report},
    {"csv", true, write_csv_bill},
    {"json", true, write_json_bill},
};

bool same_word(const char* given, const char* word) {
  for (; *given != '\0' && *word != '\0'; given++, word++) {
    if (fold_name_char(static_cast<unsigned char>(*given)) !=
        fold_name_char(static_cast<unsigned char>(*word))) {
      return false;
    }
  }
  return *given == '\0' && *word == '\0';
}

}  // namespace

const output_format* text_output_format() {
  return &formats[0];
}

const output_format* output_format_named(const char* name) {
  for (const output_format& format : formats) {
    if (same_word(name, format.name)) return &format;
  }
  return nullptr;
}

std::string output_format_names() {
  std::string names;
  std::size_t count = std::size(formats);
  for (std::size_t i = 0; i < count; i++) {
    if (i > 0) names += i + 1 == count ? " or " : ", ";
    names += formats[i].name;
  }
  return names;
}
