/*
 * Pins down how the raw bytes of a name become UTF-8 text, and how $ACADVER and $DWGCODEPAGE
 * choose the encoding for that. Raw names pass through text_of with either the utf8 encoding or
 * one made by page, and the expected text is spelled out in bytes. Further tests cover the lookup
 * of code page names, the mark that an undecodable name carries, the key that names compare by,
 * and the check that lets a name be taken as it stands. The helpers at the top serve the later
 * unnamed namespaces too.
 */
#include "dxf/dxf_names.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/codepage.h"

namespace {

// Passes no converter, so these tests cover the conversion that opens none in advance. The
// explicit size keeps a NUL inside a name.
std::string text_of(const std::string& raw, dxf_text_encoding e) {
  return dxf_name_text(reinterpret_cast<const unsigned char*>(raw.data()), raw.size(), e);
}

// With utf8 set, the code page plays no part in decoding: plain bytes are read as UTF-8, and an
// \M+ escape names its own page.
const dxf_text_encoding utf8{true, code_page_western};
// An encoding with utf8 unset is not the last word: dxf_name_text still reads a name as UTF-8 when
// its bytes are valid UTF-8 with a multi-byte sequence.
dxf_text_encoding page(unsigned code_page) {
  return {false, code_page};
}

struct name_case {
  const char* what;
  std::string raw;
  dxf_text_encoding encoding;
  std::string text;
};

TEST(dxf_names, DecodesCodePagesAndEscapes) {
  // Some rows traced: in page 932 the byte 83 leads a pair, so the backslash after it is skipped
  // as its trail byte and U+0041 stays plain text. The surrogates D83D and DE00 give 0x10000 +
  // (0x3D << 10) + 0x200 = 0x1F600. In C3 BC E9 the last byte spoils the UTF-8, so all three bytes
  // go through page 1252, although the first two would be valid alone.
  const name_case cases[] = {
      {"ASCII", "Desk 2", page(1252), "Desk 2"},
      {"Western", "Caf\xE9", page(1252), "Caf\xC3\xA9"},
      {"Central European", "\xB9", page(1250), "\xC4\x85"},
      {"Cyrillic", "\xC4\xE2\xE5\xF0\xFC", page(1251), "\xD0\x94\xD0\xB2\xD0\xB5\xD1\x80\xD1\x8C"},
      {"DOS", "\x82", page(437), "\xC3\xA9"},
      {"Japanese", "\x82\xA0", page(932), "\xE3\x81\x82"},
      {"Simplified Chinese", "\xB0\xA1", page(936), "\xE5\x95\x8A"},
      {"Korean", "\xB0\xA1", page(949), "\xEA\xB0\x80"},
      {"Traditional Chinese", "\xA4\xA4", page(950), "\xE4\xB8\xAD"},
      {"Johab", "\x88\x61", page(1361), "\xEA\xB0\x80"},
      {"a lead byte cut off by the end", "A\x82", page(932), "A\xEF\xBF\xBD"},
      {"a trail byte that is a backslash starts no escape", "\x83\\U+0041", page(932),
       "\xE3\x82\xBDU+0041"},
      {"UTF-8", "Caf\xC3\xA9", utf8, "Caf\xC3\xA9"},
      {"invalid UTF-8", "a\xE9z", utf8, "a\xEF\xBF\xBDz"},
      {"an overlong form", "\xC0\x80", utf8, "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"an encoded surrogate", "\xED\xA0\x80", utf8, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"a sequence cut off", "x\xE2\x82", utf8, "x\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\\U+ upper hex", "Caf\\U+00E9", page(1252), "Caf\xC3\xA9"},
      {"\\U+ lower hex", "Caf\\U+00e9", page(1252), "Caf\xC3\xA9"},
      {"\\U+ in UTF-8 drawings too", "\\U+4E2D\xE5\x9B\xBD", utf8, "\xE4\xB8\xAD\xE5\x9B\xBD"},
      {"a surrogate pair", "\\U+D83D\\U+DE00", page(1252), "\xF0\x9F\x98\x80"},
      {"a lone surrogate", "\\U+D83Dx", page(1252), "\xEF\xBF\xBDx"},
      {"U+0000", "a\\U+0000", page(1252), "a\xEF\xBF\xBD"},
      {"\\U+ cut short", "\\U+12", page(1252), "\\U+12"},
      {"\\U+ not hex", "\\U+12G4", page(1252), "\\U+12G4"},
      {"\\u is no escape", "\\u+00E9", page(1252), "\\u+00E9"},
      {"\\M+1 Japanese", "\\M+182A0", page(1252), "\xE3\x81\x82"},
      {"\\M+2 Traditional Chinese", "\\M+2A4A4", page(1252), "\xE4\xB8\xAD"},
      {"\\M+3 Korean", "\\M+3B0A1", page(1252), "\xEA\xB0\x80"},
      {"\\M+4 Johab", "\\M+48861", page(1252), "\xEA\xB0\x80"},
      {"\\M+5 Simplified Chinese", "\\M+5b0a1", page(1252), "\xE5\x95\x8A"},
      {"\\M+ of no code page", "\\M+6B0A1", page(1252), "\\M+6B0A1"},
      {"escapes among code page text", "\xE9\\U+00E9\xE9", page(1252), "\xC3\xA9\xC3\xA9\xC3\xA9"},
      {"a code page this platform cannot convert keeps ASCII", "ab\xE9", page(7), "ab\xEF\xBF\xBD"},
      {"a backslash alone", "a\\", page(1252), "a\\"},
      {"UTF-8 where ANSI_1252 is declared", "K\xC3\xBC" "chenzeile", page(1252),
       "K\xC3\xBC" "chenzeile"},
      {"UTF-8 where ANSI_932 is declared", "\xE6\xA4\x85\xE5\xAD\x90", page(932),
       "\xE6\xA4\x85\xE5\xAD\x90"},
      {"UTF-8 with escapes", "\\U+00E9\xC3\xBC\\M+182A0", page(1252),
       "\xC3\xA9\xC3\xBC\xE3\x81\x82"},
      {"one byte that is no UTF-8 keeps the code page", "\xC3\xBC\xE9", page(1252),
       "\xC3\x83\xC2\xBC\xC3\xA9"},
      {"a lone lead byte is no UTF-8", "Caf\xC3", page(1252), "Caf\xC3\x83"},
  };
  for (const name_case& c : cases) EXPECT_EQ(text_of(c.raw, c.encoding), c.text) << c.what;
}

TEST(dxf_names, TakesTheEncodingFromTheHeader) {
  struct encoding_case {
    const char* acadver;
    const char* codepage;
    bool utf8;
    unsigned code_page;
  };
  // The version must be digits up to the end of the value: the X in AC10X1 and the space after
  // AC1021 both leave utf8 unset. A code page name that is unknown or empty leaves 1252, and the
  // page is filled in even when the text is UTF-8.
  const encoding_case cases[] = {
      {"AC1009", "ANSI_1252", false, 1252}, {"AC1018", "ANSI_932", false, 932},
      {"AC1015", "ansi_1251", false, 1251}, {"AC1009", "DOS850", false, 850},
      {"AC1021", "ANSI_1252", true, 1252},  {"AC1032", "", true, 1252},
      {"AC1024", "ANSI_936", true, 936},    {"", "", false, 1252},
      {"AC1018", "UTF8", false, 1252},      {"AC10X1", "", false, 1252},
      {"AC1021 ", "", false, 1252},
  };
  for (const encoding_case& c : cases) {
    dxf_text_encoding e = dxf_encoding_of(c.acadver, c.codepage);
    EXPECT_EQ(e.utf8, c.utf8) << c.acadver;
    EXPECT_EQ(e.code_page, c.code_page) << c.codepage;
  }
}

TEST(dxf_names, NamesTheCodePagesOfDrawings) {
  struct named_case {
    const char* name;
    unsigned code_page;
  };
  // The 0 for an unknown name is what makes dxf_encoding_of keep its Western default. The whole
  // name has to match, so a trailing space or a stray letter gives 0.
  const named_case cases[] = {
      {"ANSI_1252", 1252},  {"ansi_874", 874},    {"ANSI_1361", 1361},  {"DOS437", 437},
      {"dos866", 866},      {"DOS932", 932},      {"BIG5", 950},        {"KSC5601", 949},
      {"JOHAB", 1361},      {"GB2312", 936},      {"MACINTOSH", 10000}, {"ASCII", 20127},
      {"ISO8859-1", 28591}, {"iso8859-9", 28599}, {"ANSI_1200", 0},     {"ANSI_", 0},
      {"ANSI_12a2", 0},     {"ANSI_1252 ", 0},    {"UTF-8", 0},         {"", 0},
  };
  for (const named_case& c : cases) {
    std::string n = c.name;
    EXPECT_EQ(code_page_named(reinterpret_cast<const unsigned char*>(n.data()), n.size()),
              c.code_page)
        << c.name;
  }
}

// Where a U+FFFD went in, the name is undecodable; a name that decodes
// whole is not.
TEST(dxf_names, UndecodableIsWhereAReplacementWentIn) {
  EXPECT_TRUE(dxf_name_undecodable(text_of("a\xE9z", utf8)));
  // A high surrogate with no low one after it makes no character, so it is replaced.
  EXPECT_TRUE(dxf_name_undecodable(text_of("a\\U+D83D", page(1252))));
  EXPECT_TRUE(dxf_name_undecodable(text_of("A\x82", page(932))));
  EXPECT_FALSE(dxf_name_undecodable(text_of("Caf\xE9", page(1252))));
  // C3 BC is valid UTF-8, so the name is read as such despite page 1252 and nothing is replaced.
  EXPECT_FALSE(dxf_name_undecodable(text_of("K\xC3\xBC" "che", page(1252))));
  EXPECT_FALSE(dxf_name_undecodable(""));
}

TEST(dxf_names, FoldsOnlyAToZ) {
  EXPECT_EQ(dxf_name_key("Desk-2 b"), "DESK-2 B");
  // The two bytes of the accented letter stay as they are, so names that differ only in the case
  // of such a letter have different keys.
  EXPECT_EQ(dxf_name_key("caf\xC3\xA9"), "CAF\xC3\xA9");
  // The literal is split because \x9F would otherwise take the e as one more hexadecimal digit.
  EXPECT_EQ(dxf_name_key("stra\xC3\x9F"
                         "e"),
            "STRA\xC3\x9F"
            "E");
}

}  // namespace

namespace {

// A name is never control, however the drawing spells the character: each
// becomes U+FFFD, so that no list it is written to is split or steered.
TEST(dxf_names, ControlCharactersAreReplaced) {
  const std::string r = "\xEF\xBF\xBD";
  // Controls are replaced after decoding, which is why escaped ones are caught as well. \U+000AB
  // is the escape 000A, a line feed, followed by a plain B, since an escape takes exactly four
  // digits. The no-break space C2 A0 stays, as neither of its bytes is below 0x20 or equal to
  // 0x7F.
  const name_case cases[] = {
      {"LF in UTF-8", "DESK\n999\nCHAIR", utf8, "DESK" + r + "999" + r + "CHAIR"},
      {"CR, TAB and DEL", "A\rB\tC\x7F", utf8, "A" + r + "B" + r + "C" + r},
      {"ESC in a code page", "\x1B]0;title\x07X", page(1252), r + "]0;title" + r + "X"},
      {"NUL", std::string("A\0B", 3), page(932), "A" + r + "B"},
      {"an escape of LF", "A\\U+000AB", utf8, "A" + r + "B"},
      {"an escape of ESC in a code page", "\\U+001B[2J", page(1252), r + "[2J"},
      {"no control: kept", "A B~\xC2\xA0", utf8, "A B~\xC2\xA0"},
  };
  for (const name_case& c : cases) {
    EXPECT_EQ(text_of(c.raw, c.encoding), c.text) << c.what;
  }
}

}  // namespace

namespace {

// A name stands as its own text exactly when each byte is printable ASCII
// and no backslash, in an encoding that keeps ASCII: every byte in every
// place, in names shorter and longer than the checker's step.
TEST(dxf_names, OwnTextIsEveryByteOfTheNameChecked) {
  const dxf_text_encoding western{false, code_page_western};
  // This page is not among those that keep ASCII, so even a name of plain letters must go through
  // the conversion.
  const dxf_text_encoding japanese{false, code_page_japanese};
  // That makes 190 places in all, each tried with 256 values. ASSERT stops at the first failure
  // instead of reporting thousands.
  for (std::size_t length = 1; length <= 19; length++) {
    for (std::size_t at = 0; at < length; at++) {
      for (int b = 0; b < 256; b++) {
        // The filler is a letter from A to S, which is always its own text, so the byte put at
        // this place alone decides the result.
        std::string name(length, 'A' + static_cast<char>(at % 26));
        name[at] = static_cast<char>(b);
        const unsigned char* raw = reinterpret_cast<const unsigned char*>(name.data());
        // A backslash is printable but may start an escape, so it rules the name out.
        bool own = b >= 0x20 && b < 0x7F && b != '\\';
        ASSERT_EQ(dxf_name_is_own_text(raw, length, western), own) << length << " " << at << " " << b;
        ASSERT_EQ(dxf_name_is_own_text(raw, length, utf8), own) << length << " " << at << " " << b;
        ASSERT_FALSE(dxf_name_is_own_text(raw, length, japanese));
        // append_dxf_name_text copies such names without decoding them, which is right only if the
        // full decoding gives the same bytes.
        if (own) {
          ASSERT_EQ(dxf_name_text(raw, length, western), name);
        }
      }
    }
  }
}

}  // namespace
