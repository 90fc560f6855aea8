// The one comparison of names that the drawing scan and the cost lookup share.
#ifndef TARVELD_NAMES_H
#define TARVELD_NAMES_H

#include <cstdint>
#include <string>
#include <string_view>

// A name is at most 8 characters; one of 8 has no terminator.
constexpr int name_length = 8;

// Folds a to z to A to Z and leaves every other byte, 0x80 and up included, as
// it is: names are compared the same way whatever the host's locale.
inline unsigned char fold_name_char(unsigned char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

// The text with every byte folded by fold_name_char: the key by which names
// of any length (DXF names, whole-line cost names, format words) compare.
inline std::string folded_name(std::string_view text) {
  std::string key(text);
  for (char& c : key) c = static_cast<char>(fold_name_char(static_cast<unsigned char>(c)));
  return key;
}

// Whether the texts a and b are equal with a to z folded, whatever their
// length.
inline bool same_folded_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); i++) {
    if (fold_name_char(static_cast<unsigned char>(a[i])) !=
        fold_name_char(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Whether a file name ends in the extension (".csv"), a to z folded: what
// kind of file a name says it is.
inline bool has_extension(std::string_view name, std::string_view extension) {
  return name.size() >= extension.size() &&
         same_folded_name(name.substr(name.size() - extension.size()), extension);
}

// Returns true when the names a and b match over at most 8 characters: letters
// folded, a zero byte ending either name. Never reads past the 8th character,
// so neither name needs a terminator.
inline bool names_match(const char* a, const char* b) {
  for (int i = 0; i < name_length; i++) {
    unsigned char ca = static_cast<unsigned char>(a[i]);
    unsigned char cb = static_cast<unsigned char>(b[i]);
    if (ca == 0) return cb == 0;
    if (fold_name_char(ca) != fold_name_char(cb)) return false;
  }
  return true;
}

// A name as one number: its characters folded, the bytes from its zero byte
// on cleared. Two names match exactly when their keys are equal, so a search
// over many slots compares numbers instead of characters.
inline std::uint64_t name_key(const char* name) {
  std::uint64_t key = 0;
  for (int i = 0; i < name_length && name[i] != '\0'; i++) {
    key |= static_cast<std::uint64_t>(fold_name_char(static_cast<unsigned char>(name[i])))
           << (8 * i);
  }
  return key;
}

// Copies the first 8 characters of text into a name, padding a shorter text
// with zero bytes; a name of 8 characters is left without a terminator.
inline void copy_name(char* name, const char* text) {
  int i = 0;
  for (; i < name_length && text[i] != '\0'; i++) name[i] = text[i];
  for (; i < name_length; i++) name[i] = '\0';
}

#endif  // TARVELD_NAMES_H
