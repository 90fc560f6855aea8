// Cost files saved by Windows editors and spreadsheets as "ANSI": their text
// in Windows-1252, taken to UTF-8.
#ifndef TARVELD_WINDOWS_1252_H
#define TARVELD_WINDOWS_1252_H

#include <string>
#include <string_view>

// Whether text is well-formed UTF-8 throughout.
bool is_utf8_text(std::string_view text);

// The text's Windows-1252 bytes in UTF-8, always valid: the five bytes that
// the code page leaves undefined become U+FFFD; on a platform that cannot
// convert from the code page every byte from 0x80 up does.
std::string from_windows_1252(std::string_view text);

#endif  // TARVELD_WINDOWS_1252_H
