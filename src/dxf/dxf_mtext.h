// The text of a multi-line attribute, whose value is written as MTEXT: its
// formatting codes dropped, so that a bill lists what the drawing shows.
#ifndef TARVELD_DXF_MTEXT_H
#define TARVELD_DXF_MTEXT_H

#include <string>

// The raw MTEXT content as plain text, still raw: paragraph breaks (\P) and
// non-breaking spaces (\~) become spaces; \\, \{ and \} their characters; a
// stacked fraction \Sa^b; becomes a/b; the codes that take a value up to ';'
// (\A \C \F \H \Q \T \W \p, either case) and the switches (\L \O \K, either
// case) are dropped, and so are the braces that group formatting. \U+ and
// \M+ escapes stay for the name decoding.
std::string dxf_mtext_plain(const std::string& raw);

#endif  // TARVELD_DXF_MTEXT_H
