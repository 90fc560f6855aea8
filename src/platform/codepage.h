// Text in the code pages of Windows, taken to UTF-8. Drawings written before
// UTF-8 became their encoding keep their names in the code page they were
// made under; the platform converts, so that the tables of dozens of code
// pages are not ours to keep (iconv on POSIX, the system's own conversion on
// Windows: codepage_posix.cc, codepage_win32.cc). Every function here is pure.
#ifndef TARVELD_CODEPAGE_H
#define TARVELD_CODEPAGE_H

#include <cstddef>
#include <string>

// The code pages named by number, as Windows numbers them.
constexpr unsigned code_page_western = 1252;  // the default of drawings that name none
constexpr unsigned code_page_japanese = 932;
constexpr unsigned code_page_simplified_chinese = 936;
constexpr unsigned code_page_korean = 949;
constexpr unsigned code_page_traditional_chinese = 950;
constexpr unsigned code_page_johab = 1361;

// Appends the UTF-8 form of the n bytes at bytes, taken in code_page, to *out.
// A byte or byte pair that the code page does not define, or a lead byte cut
// off by the end, becomes U+FFFD: *out never receives invalid UTF-8. Returns
// false, with *out unchanged, when this platform cannot convert from
// code_page at all.
bool append_code_page_text(unsigned code_page, const unsigned char* bytes, std::size_t n,
                           std::string* out);

// A conversion from one code page that stays open for many texts, as
// append_code_page_text converts: the names of one drawing are converted
// through one, rather than the platform's converter being opened for each.
class code_page_converter {
 public:
  explicit code_page_converter(unsigned code_page) : code_page_(code_page) {}
  ~code_page_converter();
  code_page_converter(const code_page_converter&) = delete;
  code_page_converter& operator=(const code_page_converter&) = delete;

  unsigned code_page() const { return code_page_; }
  // As append_code_page_text(code_page(), bytes, n, out).
  bool append(const unsigned char* bytes, std::size_t n, std::string* out);

 private:
  unsigned code_page_;
  void* opened_ = nullptr;  // the platform's converter, opened at the first use
  bool tried_ = false;
};

// The code page that a drawing's code page name stands for ("ANSI_1252",
// "ANSI_932", "DOS437", "DOS850", "BIG5", "ISO8859-1", ...; case ignored), or
// 0 when the name is none of them.
unsigned code_page_named(const unsigned char* name, std::size_t n);

// Whether b starts a two-byte character in code_page. Only the double-byte
// code pages 932, 936, 949, 950 and 1361 have such bytes.
bool code_page_lead_byte(unsigned code_page, unsigned char b);

#endif  // TARVELD_CODEPAGE_H
