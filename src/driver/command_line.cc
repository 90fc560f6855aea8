#include "driver/command_line.h"

#include <cstdio>

#include "platform/host.h"
#include "tarveld/tables.h"

void print_usage() {
  static const char* const usage[] = {
      "\n\rTARVELD - bill of materials, priced from tarveld.dat in the current directory\n\r\n\r",
      "\n\rUsage: TARVELD <filename.DWG> [-Options] > <output file or device>\n\r\n\r",
      "\n\rOptions:  -Ccostfile     Specify different cost file",
      "\n\r          -O             Dump Object names only",
  };
  for (const char* text : usage) {
    std::fputs(text, out_stream);
    std::fputc('\n', out_stream);
  }
}

void read_options(int argc, char** argv) {
  for (int i = argc - 1; i >= 1; i--) {
    const char* arg = argv[i];
    if (arg[0] != '-') continue;
    switch (arg[1]) {
      case 'C':
      case 'c':
        cost_file_name = arg + 2;
        break;
      case 'O':
      case 'o':
        dump_names_only = 1;
        break;
      default:
        host->write_console("\n\rInvalid argument");
        break;
    }
  }
}
