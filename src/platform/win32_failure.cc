#include "platform/win32_failure.h"

#include <cstring>

#include "tarveld/names.h"

namespace {

struct reason_entry {
  unsigned long code;
  char text[28];
};

// The texts that DOS users know, for the codes that DOS itself returned for
// the same causes.
const reason_entry classic_reasons[] = {
    {win32_file_not_found, "No such file or directory"},
    {win32_path_not_found, "No such file or directory"},
    {win32_too_many_open_files, "Too many open files"},
    {win32_access_denied, "Permission denied"},
    {win32_invalid_access, "Permission denied"},
    {win32_sharing_violation, "Permission denied"},
    {win32_lock_violation, "Permission denied"},
    {win32_invalid_handle, "Bad file number"},
    {win32_invalid_drive, "Cross-device link"},
    {win32_arithmetic_overflow, "Result too large"},
};

// Names that stand for a device in every directory, also with an extension.
const char device_names[][8] = {
    "CON",  "PRN",  "AUX",  "NUL",  "COM1",   "COM2",   "COM3",    "COM4", "COM5",
    "COM6", "COM7", "COM8", "COM9", "LPT1",   "LPT2",   "LPT3",    "LPT4", "LPT5",
    "LPT6", "LPT7", "LPT8", "LPT9", "CLOCK$", "CONIN$", "CONOUT$",
};

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

char upper(char c) {
  return static_cast<char>(fold_name_char(static_cast<unsigned char>(c)));
}

bool is_letter(char c) {
  char u = upper(c);
  return u >= 'A' && u <= 'Z';
}

bool has_drive_letter(const char* path) {
  return is_letter(path[0]) && path[1] == ':';
}

unsigned char drive_of(char letter) {
  return static_cast<unsigned char>(upper(letter) - 'A');
}

// The device name ends at an extension or a colon; blanks before either are
// not part of it ("LPT1 .TXT" is the printer).
bool names_device(const char* last_part) {
  size_t n = 0;
  while (last_part[n] != '\0' && last_part[n] != '.' && last_part[n] != ':') n++;
  while (n > 0 && last_part[n - 1] == ' ') n--;
  for (const char* name : device_names) {
    if (std::strlen(name) != n) continue;
    size_t i = 0;
    while (i < n && upper(last_part[i]) == name[i]) i++;
    if (i == n) return true;
  }
  return false;
}

}  // namespace

failure_place win32_place_of(const char* path, failure_place current_directory) {
  const failure_place no_drive = {0, true};
  if (is_separator(path[0]) && is_separator(path[1])) {
    // "\\?\" and "\\.\" pass the rest to the system as it stands: a drive
    // ("\\?\C:\x", "\\.\C:") or else a device or volume without a letter.
    if ((path[2] == '?' || path[2] == '.') && is_separator(path[3])) {
      const char* rest = path + 4;
      if (has_drive_letter(rest)) return {drive_of(rest[0]), false};
    }
    return no_drive;
  }
  failure_place place = current_directory;
  const char* last_part = path;
  if (has_drive_letter(path)) {
    place = {drive_of(path[0]), false};
    last_part = path + 2;
  }
  for (const char* p = last_part; *p != '\0'; p++) {
    if (is_separator(*p)) last_part = p + 1;
  }
  if (names_device(last_part)) return no_drive;
  return place;
}

host_failure win32_failure(unsigned long code, failure_place place, bool writing) {
  host_failure failure;
  if (code >= win32_write_protect && code <= win32_gen_failure) {
    failure.device = true;
    failure.ah = static_cast<unsigned char>((place.non_disk ? 0x80 : 0) | (writing ? 1 : 0));
    failure.al = place.drive;
    failure.di_low = static_cast<unsigned char>(code - win32_write_protect);
    return failure;
  }
  failure.code = static_cast<int>(code);
  return failure;
}

const char* win32_classic_reason(unsigned long code) {
  for (const reason_entry& r : classic_reasons) {
    if (r.code == code) return r.text;
  }
  return nullptr;
}
