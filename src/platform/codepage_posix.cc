// Code page conversion through iconv.
#include <iconv.h>

#include <cerrno>
#include <cstdio>

#include "platform/codepage.h"

namespace {

const char replacement[] = "\xEF\xBF\xBD";

// iconv's name for a Windows code page number.
void iconv_name(unsigned code_page, char* name, std::size_t size) {
  if (code_page == 20127) {
    std::snprintf(name, size, "ASCII");
  } else if (code_page == 10000) {
    std::snprintf(name, size, "MACINTOSH");
  } else if (code_page >= 28591 && code_page <= 28606) {
    std::snprintf(name, size, "ISO-8859-%u", code_page - 28590);
  } else {
    std::snprintf(name, size, "CP%u", code_page);
  }
}

// Converts with cd, which starts in its initial state and is left in it.
void convert(iconv_t cd, const unsigned char* bytes, std::size_t n, std::string* out) {
  // iconv takes its input through a non-const pointer, but never writes it.
  char* in = const_cast<char*>(reinterpret_cast<const char*>(bytes));
  std::size_t in_left = n;
  char chunk[512];
  while (in_left > 0) {
    char* to = chunk;
    std::size_t to_left = sizeof chunk;
    std::size_t done = iconv(cd, &in, &in_left, &to, &to_left);
    out->append(chunk, static_cast<std::size_t>(to - chunk));
    if (done != static_cast<std::size_t>(-1)) break;
    if (errno == E2BIG) continue;
    // EILSEQ: a sequence the code page does not define; EINVAL: a lead byte
    // that the end cuts off. Either is one replacement character, and the
    // conversion starts again at the next byte.
    out->append(replacement);
    in++;
    in_left--;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
  }
  // A stateful code page may owe a last character at the end.
  char* to = chunk;
  std::size_t to_left = sizeof chunk;
  iconv(cd, nullptr, nullptr, &to, &to_left);
  out->append(chunk, static_cast<std::size_t>(to - chunk));
}

iconv_t open_converter(unsigned code_page) {
  char name[32];
  iconv_name(code_page, name, sizeof name);
  return iconv_open("UTF-8", name);
}

const iconv_t no_converter = reinterpret_cast<iconv_t>(-1);

}  // namespace

bool append_code_page_text(unsigned code_page, const unsigned char* bytes, std::size_t n,
                           std::string* out) {
  iconv_t cd = open_converter(code_page);
  if (cd == no_converter) return false;
  convert(cd, bytes, n, out);
  iconv_close(cd);
  return true;
}

code_page_converters::~code_page_converters() {
  for (int i = 0; i < count_; i++) {
    if (kept_[i].converter != nullptr) iconv_close(static_cast<iconv_t>(kept_[i].converter));
  }
}

bool code_page_converters::append(unsigned code_page, const unsigned char* bytes, std::size_t n,
                                  std::string* out) {
  int i = 0;
  while (i < count_ && kept_[i].code_page != code_page) i++;
  if (i == count_) {
    if (count_ == most) return append_code_page_text(code_page, bytes, n, out);
    iconv_t cd = open_converter(code_page);
    kept_[i] = {code_page, cd == no_converter ? nullptr : static_cast<void*>(cd)};
    count_++;
  }
  if (kept_[i].converter == nullptr) return false;
  convert(static_cast<iconv_t>(kept_[i].converter), bytes, n, out);
  return true;
}
