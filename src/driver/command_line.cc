/*
 * Turns the argument vector into a run_options and prints the usage screen. read_options makes one
 * backward pass in which a valued option overwrites what the same option further right had set;
 * lists are split on the way, while format and mode names are only stored and looked up after the
 * pass. The stored names point into argv, which must outlive the options.
 */
#include "driver/command_line.h"

#include <string>
#include <vector>

#include "costs/cost_table.h"
#include "tarveld/names.h"

namespace {

// The terminator is handled as one more comma, so the last part is pushed by the same branch:
// ",a,,b" gives a and b, and an empty text gives no parts.
std::vector<std::string> comma_separated(const char* text) {
  std::vector<std::string> parts;
  std::string part;
  for (const char* p = text;; p++) {
    if (*p == ',' || *p == '\0') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
      if (*p == '\0') break;
    } else {
      part.push_back(*p);
    }
  }
  return parts;
}

// Tags compare in any case: the first spelling of each counts.
std::vector<std::string> distinct_tags(const std::vector<std::string>& tags) {
  // keys[i] is the folded form of distinct[i]: Part,PART,Qty keeps Part and Qty, in that order.
  std::vector<std::string> distinct, keys;
  for (const std::string& tag : tags) {
    std::string key = folded_name(tag);
    bool seen = false;
    for (const std::string& k : keys) seen = seen || k == key;
    if (seen) continue;
    keys.push_back(key);
    distinct.push_back(tag);
  }
  return distinct;
}

// Leaves *mode untouched when no name matches, so the caller's default stands.
bool mode_named(const char* name, assembly_mode* mode) {
  static const struct {
    const char* name;
    assembly_mode mode;
  } modes[] = {{"all", assembly_mode::all},
               {"top", assembly_mode::top},
               {"parts", assembly_mode::parts},
               {"kits", assembly_mode::kits}};
  for (const auto& m : modes) {
    if (same_folded_name(name, m.name)) {
      *mode = m.mode;
      return true;
    }
  }
  return false;
}

}  // namespace

void print_usage(std::FILE* out) {
  std::fputs("\n\rTARVELD - bill of materials, priced from ", out);
  std::fputs(default_cost_file_name, out);
  std::fputs(" in the current directory\n\r\n\r\n", out);
  static const char usage[][80] = {
      "\n\rUsage: TARVELD <filename.DWG> [-Options] > <output file or device>\n\r\n\r",
      "\n\rOptions:  -Ccostfile     Specify different cost file",
      "\n\r          -O             Dump Object names only",
  };
  for (const char* text : usage) {
    std::fputs(text, out);
    std::fputc('\n', out);
  }
}

run_options read_options(int argc, char** argv, const host_services* host) {
  run_options options;
  options.cost_file_name = default_cost_file_name;
  for (int i = argc - 1; i >= 1; i--) {
    const char* arg = argv[i];
    if (arg[0] != '-') continue;
    // The drawing "-" is standard input, not an option.
    if (i == 1 && arg[1] == '\0') continue;
    // A bare "-" beyond the first argument has its terminator here and falls to default. The cast
    // keeps bytes above 127 from being passed as negative values.
    switch (fold_name_char(static_cast<unsigned char>(arg[1]))) {
      case 'C':
        options.cost_file_name = arg + 2;
        options.cost_option = i;
        break;
      case 'O':
        options.dump_names_only = true;
        break;
      case 'F':
        options.format_name = arg + 2;
        break;
      case 'S':
        options.strict = true;
        break;
      case 'A':
        options.cad.tags = distinct_tags(comma_separated(arg + 2));
        break;
      case 'L':
        options.cad.layers.patterns = comma_separated(arg + 2);
        // Set even when the list comes out empty, so a bare -L still differs from no -L.
        options.cad.patterns_given = true;
        break;
      case 'V':
        options.cad.layers.visible_only = true;
        break;
      case 'N':
        options.mode_name = arg + 2;
        break;
      default:
        host->write_console(host, "\n\rInvalid argument");
        break;
    }
  }
  // Looked up only after the loop, so that just the leftmost name is judged: -Fcsv -Fxyz is csv.
  options.format = output_format_named(options.format_name);
  options.mode_known = mode_named(options.mode_name, &options.cad.mode);
  return options;
}
