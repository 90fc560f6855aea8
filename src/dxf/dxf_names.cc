#include "dxf/dxf_names.h"

#include "platform/codepage.h"
#include "tarveld/names.h"
#include "tarveld/utf8.h"

namespace {

// The first version whose text is UTF-8: AC1021.
constexpr unsigned first_utf8_version = 1021;

// The double-byte code pages of \M+n, for n from 1 to 5.
const unsigned escape_code_pages[] = {code_page_japanese, code_page_traditional_chinese,
                                      code_page_korean, code_page_johab,
                                      code_page_simplified_chinese};

void append_code_point(unsigned cp, std::string* out) {
  if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = replacement_character;
  append_utf8(out, cp);
}

// Each byte that starts no well-formed sequence becomes one U+FFFD.
void append_well_formed(const unsigned char* p, std::size_t n, std::string* out) {
  for (std::size_t i = 0; i < n;) {
    utf8_sequence next = utf8_sequence_at(p + i, n - i);
    if (!next.well_formed) {
      append_utf8(out, replacement_character);
      i++;
    } else {
      out->append(reinterpret_cast<const char*>(p + i), next.length);
      i += next.length;
    }
  }
}

void append_in_code_page(unsigned code_page, const unsigned char* p, std::size_t n,
                         std::string* out, code_page_converter* converter) {
  if (n == 0) return;
  if (converter != nullptr && converter->code_page() == code_page) {
    if (converter->append(p, n, out)) return;
  } else if (append_code_page_text(code_page, p, n, out)) {
    return;
  }
  // A code page this platform cannot convert: only ASCII is certain.
  for (std::size_t i = 0; i < n; i++) {
    if (p[i] < 0x80 && p[i] != 0) {
      out->push_back(static_cast<char>(p[i]));
    } else {
      append_code_point(replacement_character, out);
    }
  }
}

int hex_digit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The four hexadecimal digits at p as a number, or -1.
long hex4(const unsigned char* p) {
  long v = 0;
  for (int i = 0; i < 4; i++) {
    int d = hex_digit(p[i]);
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

// A \U+XXXX escape at raw[i]: its unit, or -1.
long unicode_escape(const unsigned char* raw, std::size_t n, std::size_t i) {
  if (n - i < 7 || raw[i] != '\\' || raw[i + 1] != 'U' || raw[i + 2] != '+') return -1;
  return hex4(raw + i + 3);
}

// A \M+nXXXX escape at raw[i]: true with its code page and character bytes.
bool multibyte_escape(const unsigned char* raw, std::size_t n, std::size_t i, unsigned* code_page,
                      unsigned char bytes[2]) {
  if (n - i < 8 || raw[i] != '\\' || raw[i + 1] != 'M' || raw[i + 2] != '+') return false;
  if (raw[i + 3] < '1' || raw[i + 3] > '5') return false;
  long v = hex4(raw + i + 4);
  if (v < 0) return false;
  *code_page = escape_code_pages[raw[i + 3] - '1'];
  bytes[0] = static_cast<unsigned char>(v >> 8);
  bytes[1] = static_cast<unsigned char>(v & 0xFF);
  return true;
}

// Names are text: a control character (C0 or DEL, NUL, CR and LF among
// them) would split or steer every list that a name is written to, so it
// becomes U+FFFD like any byte that does not decode. This is the one place
// that turns a decoded character into U+FFFD for what it is.
void replace_controls(std::string* text) {
  std::size_t i = 0;
  while (i < text->size() && static_cast<unsigned char>((*text)[i]) >= 0x20 && (*text)[i] != 0x7F) {
    i++;
  }
  if (i == text->size()) return;
  std::string out(*text, 0, i);
  for (; i < text->size(); i++) {
    unsigned char c = static_cast<unsigned char>((*text)[i]);
    if (c < 0x20 || c == 0x7F) {
      append_utf8(&out, replacement_character);
    } else {
      out.push_back(static_cast<char>(c));
    }
  }
  text->swap(out);
}

}  // namespace

dxf_text_encoding dxf_encoding_of(const std::string& acadver, const std::string& codepage) {
  dxf_text_encoding e{false, code_page_western};
  if (acadver.size() >= 3 && acadver[0] == 'A' && acadver[1] == 'C') {
    unsigned version = 0;
    std::size_t i = 2;
    for (; i < acadver.size() && i < 8 && acadver[i] >= '0' && acadver[i] <= '9'; i++) {
      version = version * 10 + static_cast<unsigned>(acadver[i] - '0');
    }
    e.utf8 = i == acadver.size() && version >= first_utf8_version;
  }
  unsigned named =
      code_page_named(reinterpret_cast<const unsigned char*>(codepage.data()), codepage.size());
  if (named != 0) e.code_page = named;
  return e;
}

std::string dxf_name_text(const unsigned char* raw, std::size_t n,
                          const dxf_text_encoding& declared, code_page_converter* converter) {
  dxf_text_encoding e = declared;
  bool multi_byte = false;
  if (!e.utf8 && well_formed_utf8(raw, n, &multi_byte) && multi_byte) e.utf8 = true;
  std::string out;
  out.reserve(n);
  std::size_t run = 0;  // raw[run, i) is text still to convert
  auto flush = [&](std::size_t to) {
    if (e.utf8) {
      append_well_formed(raw + run, to - run, &out);
    } else {
      append_in_code_page(e.code_page, raw + run, to - run, &out, converter);
    }
  };
  std::size_t i = 0;
  while (i < n) {
    unsigned char b = raw[i];
    if (b != '\\') {
      // The trail byte of a double-byte character may be a backslash: it
      // starts no escape.
      i += !e.utf8 && code_page_lead_byte(e.code_page, b) && i + 1 < n ? 2 : 1;
      continue;
    }
    long unit = unicode_escape(raw, n, i);
    unsigned code_page = 0;
    unsigned char pair[2];
    if (unit >= 0) {
      flush(i);
      i += 7;
      unsigned cp = static_cast<unsigned>(unit);
      long low = unit >= 0xD800 && unit <= 0xDBFF && i < n ? unicode_escape(raw, n, i) : -1;
      if (low >= 0xDC00 && low <= 0xDFFF) {
        cp = 0x10000 + ((cp - 0xD800) << 10) + static_cast<unsigned>(low - 0xDC00);
        i += 7;
      }
      append_code_point(cp, &out);
      run = i;
    } else if (multibyte_escape(raw, n, i, &code_page, pair)) {
      flush(i);
      append_in_code_page(code_page, pair, 2, &out, converter);
      i += 8;
      run = i;
    } else {
      i++;
    }
  }
  flush(n);
  replace_controls(&out);
  return out;
}

namespace {

// Whether the code page spells printable ASCII as ASCII: the Windows and ISO
// Latin pages and the DOS Latin ones do, where some double-byte and national
// pages give 0x5C or 0x7E other characters.
bool keeps_ascii(unsigned code_page) {
  return (code_page >= 1250 && code_page <= 1258) || code_page == 437 || code_page == 850 ||
         (code_page >= 28591 && code_page <= 28606) || code_page == 20127;
}

}  // namespace

bool dxf_name_is_own_text(const unsigned char* raw, std::size_t n, const dxf_text_encoding& e) {
  return (e.utf8 || keeps_ascii(e.code_page)) && printable_ascii(raw, n, '\\');
}

void append_dxf_name_text(std::string* out, const unsigned char* raw, std::size_t n,
                          const dxf_text_encoding& e, code_page_converter* converter) {
  if (dxf_name_is_own_text(raw, n, e)) {
    out->append(reinterpret_cast<const char*>(raw), n);
  } else {
    out->append(dxf_name_text(raw, n, e, converter));
  }
}

bool dxf_name_undecodable(std::string_view text) {
  return text.find("\xEF\xBF\xBD") != std::string_view::npos;
}

std::string dxf_name_key(const std::string& text) {
  return folded_name(text);
}
