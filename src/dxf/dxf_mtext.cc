/*
 * Turns MTEXT into plain text in one pass, where a backslash makes the next byte a code and other
 * bytes except braces are copied.
 */
#include "dxf/dxf_mtext.h"

#include <cstring>

std::string dxf_mtext_plain(const std::string& raw) {
  std::string out;
  std::size_t n = raw.size();
  for (std::size_t i = 0; i < n; i++) {
    char c = raw[i];
    if (c == '{' || c == '}') continue;
    if (c != '\\' || i + 1 == n) {
      out.push_back(c);
      continue;
    }
    char code = raw[++i];
    if (code == 'P' || code == '~') {
      out.push_back(' ');
    } else if (code == '\\' || code == '{' || code == '}') {
      out.push_back(code);
    } else if (std::strchr("ACFHQTWacfhqtwp", code) != nullptr) {
      // Without a ';' the rest of the text is dropped.
      std::size_t end = raw.find(';', i);
      i = end == std::string::npos ? n : end;
    } else if (std::strchr("LOKlok", code) != nullptr) {
      // a switch: nothing to show
    } else if (code == 'S') {
      std::size_t end = raw.find(';', i);
      // An unclosed fraction, by contrast, keeps its text to the end.
      if (end == std::string::npos) end = n;
      for (std::size_t k = i + 1; k < end; k++) {
        out.push_back(raw[k] == '^' || raw[k] == '#' ? '/' : raw[k]);
      }
      i = end;
    } else {
      // An unknown code keeps its backslash, so \U+00E9 reaches the name decoding whole.
      out.push_back('\\');
      out.push_back(code);
    }
  }
  return out;
}
