// A build without libxlsxwriter: the format is in the table, and refused.
#include "report/xlsx_bill.h"

const bool xlsx_available = false;

bool write_xlsx_bill(std::FILE*, const host_services* host, const bill&) {
  host->write_error(host, "tarveld: xlsx is not available in this build\n");
  return false;
}
