#include "driver/command_line.h"

#include "costs/cost_table.h"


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
    switch (arg[1]) {
      case 'C':
      case 'c':
        options.cost_file_name = arg + 2;
        break;
      case 'O':
      case 'o':
        options.dump_names_only = true;
        break;
      case 'F':
      case 'f':
        options.format_name = arg + 2;
        break;
      case 'S':
      case 's':
        options.strict = true;
        break;
      default:
        host->write_console("\n\rInvalid argument");
        break;
    }
  }
  options.format = output_format_named(options.format_name);
  return options;
}
