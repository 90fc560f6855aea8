#include "failure/critical.h"

#include <cstring>

#include "failure/prompt.h"

critical_error_state_t critical_error_state;

namespace {

const char* const critical_texts[] = {
    "write protect",        "invalid drive",      "drive not ready",
    "unknown command",      "CRC error",          "DOS error",
    "seek error",           "unknown media",      "sector not found",
    "printer out of paper", "device write error", "device read error",
    "general failure",
};
constexpr int critical_text_count = sizeof critical_texts / sizeof critical_texts[0];

// A code outside the table names the failure without guessing at its kind.
const char* const unlisted_critical_text = "critical error";

}  // namespace

void install_critical_handler() {
  critical_error_state.crit_pending = 0;
}

void capture_critical_error(unsigned char ah, unsigned char al, unsigned char di_low) {
  critical_error_state.crit_code = di_low;
  critical_error_state.crit_non_disk = (ah & 0x80) ? 1 : 0;
  critical_error_state.crit_writing = (ah & 0x01) ? 1 : 0;
  critical_error_state.crit_drive = al & 0x0F;
  critical_error_state.crit_pending = 1;
}

int take_critical_pending() {
  int pending = critical_error_state.crit_pending;
  critical_error_state.crit_pending = 0;
  return pending;
}

// The longest text, "printer out of paper writing, driveP", has 36
// characters; the area holds 39 and its terminator.
void critical_error_text(int code, char* area) {
  const char* base =
      (code >= 0 && code < critical_text_count) ? critical_texts[code] : unlisted_critical_text;
  std::strcpy(area, base);
  if (critical_error_state.crit_non_disk == 0) {
    std::strcat(area, critical_error_state.crit_writing ? " writing" : " reading");
    std::strcat(area, ", drive\t");
    area[std::strlen(area) - 1] = static_cast<char>('A' + (critical_error_state.crit_drive & 0x0F));
  }
}

void describe_critical_error(int code, unsigned char* answer) {
  char area[critical_text_size];
  critical_error_text(code, area);
  ask_operator(area, retry_question, answer);
}
