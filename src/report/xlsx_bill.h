// The bill as an Excel workbook, for estimators who hand bills on as
// spreadsheets.
#ifndef TARVELD_XLSX_BILL_H
#define TARVELD_XLSX_BILL_H

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/host.h"
#include "report/bill.h"

// Whether this build can write workbooks (it was built with libxlsxwriter).
extern const bool xlsx_available;

// Writes the bill to out as one workbook (.xlsx) of one sheet, named after
// the bill's title (xlsx_sheet_name). Its rows: a bold header "Quantity",
// "Item", the price list's "Part number", "Description" and "Unit" where the
// bill has those columns, "Unit cost", "Total"; one row per line of the bill
// in its order, quantities and costs as numbers, costs and totals in a
// two-decimal number format, totals the amounts the text list prints (to the
// cent), the cells of an unpriced line and of empty details left empty; and
// a last row "Grand Total" whose total is a SUM formula over the totals with
// the grand total the list prints stored as its value,
// so that it shows without a recalculation. The header row is frozen; the
// columns are as wide as their widest text. The workbook is made in a
// temporary file of the host's and then copied to out, which is bytes.
// Returns false when a write to out was refused, or when the workbook could
// not be made (having said why on standard error, through the host).
bool write_xlsx_bill(std::FILE* out, const host_services* host, const bill& b);

// The name of a sheet for a title (UTF-8): the characters a sheet name may
// not hold ([ ] : * ? / \ and control characters) as "_", apostrophes
// around it dropped, cut to 31 characters (UTF-16 units, as Excel counts
// them); "Bill" when nothing is left.
std::string xlsx_sheet_name(std::string_view title);

#endif  // TARVELD_XLSX_BILL_H
