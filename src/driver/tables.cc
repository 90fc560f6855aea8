// The program-wide tables and flags, zero at program start.
#include "tarveld/tables.h"

slot_table_t slot_table;
cost_table_t cost_table;
unsigned char retry_flag;
std::int16_t dump_names_only;
const char* cost_file_name = "tarveld.dat";
