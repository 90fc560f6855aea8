// The ways a cost entry's name can be compared with a drawing's names; each
// drawing format names the one its names need.
#ifndef TARVELD_COST_RULES_H
#define TARVELD_COST_RULES_H

enum class cost_rules {
  eight_characters,  // the first 8 characters of the name line, bytes compared
  whole_line,        // the whole name line, UTF-8
};

#endif  // TARVELD_COST_RULES_H
