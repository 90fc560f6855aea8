#include "failure/critical.h"

#include <cstring>

namespace {

const char critical_texts[][24] = {
    "write protect",        "invalid drive",      "drive not ready",
    "unknown command",      "CRC error",          "DOS error",
    "seek error",           "unknown media",      "sector not found",
    "printer out of paper", "device write error", "device read error",
    "general failure",
};
constexpr int critical_text_count = sizeof critical_texts / sizeof critical_texts[0];

// A code outside the table names the failure without guessing at its kind.
const char unlisted_critical_text[] = "critical error";

}  // namespace

void clear_critical_record(critical_error_state_t* record) {
  record->crit_pending = 0;
}

void capture_critical_error(critical_error_state_t* record, unsigned char ah, unsigned char al,
                            unsigned char di_low) {
  record->crit_code = di_low;
  record->crit_non_disk = (ah & 0x80) ? 1 : 0;
  record->crit_writing = (ah & 0x01) ? 1 : 0;
  record->crit_drive = al & 0x0F;
  record->crit_pending = 1;
}

bool take_critical_pending(critical_error_state_t* record) {
  bool pending = record->crit_pending != 0;
  record->crit_pending = 0;
  return pending;
}

// The longest text, "printer out of paper writing, driveP", has 36
// characters; the area holds 39 and its terminator.
void critical_error_text(const critical_error_state_t& record, int code, char* area) {
  const char* base =
      (code >= 0 && code < critical_text_count) ? critical_texts[code] : unlisted_critical_text;
  std::strcpy(area, base);
  if (record.crit_non_disk == 0) {
    std::strcat(area, record.crit_writing ? " writing" : " reading");
    // DOS kept this text with a placeholder in the drive's place: the tab,
    // overwritten by the letter, so that the letter follows "drive" directly.
    std::strcat(area, ", drive\t");
    area[std::strlen(area) - 1] = static_cast<char>('A' + (record.crit_drive & 0x0F));
  }
}
