// The priced bill of materials.
#ifndef TARVELD_REPORT_H
#define TARVELD_REPORT_H

// Writes the heading, one line per slot from 1 to 399 with a quantity and a
// cost entry (a short line when its total is zero), and, when the grand
// total is not zero, the closing rule and the grand total. A total beyond a
// double's range is held at the largest double with its sign.
void print_cost_report();

#endif  // TARVELD_REPORT_H
