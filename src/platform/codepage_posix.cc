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

}  // namespace

code_page_converter::~code_page_converter() {
  if (opened_ != nullptr) iconv_close(static_cast<iconv_t>(opened_));
}

bool code_page_converter::append(const unsigned char* bytes, std::size_t n, std::string* out) {
  if (!tried_) {
    tried_ = true;
    char name[32];
    iconv_name(code_page_, name, sizeof name);
    iconv_t opened = iconv_open("UTF-8", name);
    if (opened != reinterpret_cast<iconv_t>(-1)) opened_ = opened;
  }
  if (opened_ == nullptr) return false;
  iconv_t cd = static_cast<iconv_t>(opened_);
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
  // A stateful code page may owe a last character at the end; the state is
  // then back at its start for the next text.
  char* to = chunk;
  std::size_t to_left = sizeof chunk;
  iconv(cd, nullptr, nullptr, &to, &to_left);
  out->append(chunk, static_cast<std::size_t>(to - chunk));
  return true;
}

bool append_code_page_text(unsigned code_page, const unsigned char* bytes, std::size_t n,
                           std::string* out) {
  code_page_converter converter(code_page);
  return converter.append(bytes, n, out);
}
