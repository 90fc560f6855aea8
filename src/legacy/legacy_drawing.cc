/*
 * Counts a legacy drawing in one forward pass: the title is reported first, then the placements
 * are tallied by slot, then the definitions give the slots their names. Both walks share the
 * scan's tables and leave in it how far the file reached, from which the warnings are built.
 */
#include "legacy/legacy_drawing.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "legacy/records.h"

static_assert(drawing_head_size == drawing_header_size,
              "the run reads a legacy header before it knows the format");

// The view points into header, so it lasts only as long as those bytes.
std::string_view legacy_title(const unsigned char* header) {
  const char* text = reinterpret_cast<const char*>(header);
  return std::string_view(text, strnlen(text, drawing_header_size));
}

count_outcome count_legacy_drawing(legacy_scan* scan, const count_request& request,
                                   counted_drawing* out) {
  std::string_view title = legacy_title(request.head);
  request.observer->title_known(title);
  scan->dump_names_only = request.names_only;
  scan->names = request.observer;
  // Must come before the walks: it clears their buffers and sets both held counts to -1, meaning
  // the end was not met.
  start_scan(scan);
  walk_result placements =
      walk_placements(scan, request.drawing, header_group_count(request.head));
  walk_result definitions =
      walk_definitions(scan, request.drawing, header_definition_count(request.head));
  out->title = std::string(title);
  out->encoding = name_encoding::dos_code_page;
  // A file that merely ends early still counts as complete; only a given-up read clears this.
  out->complete = placements == walk_result::completed && definitions == walk_result::completed;
  // The legacy rules list what a cut drawing holds, as if its last records
  // repeated; the account says that the file ended first.
  if (request.head_size < drawing_header_size) {
    out->warnings.push_back(std::string(request.file_name) + ": the drawing ends within its header (" +
                            std::to_string(request.head_size) + " of " +
                            std::to_string(drawing_header_size) + " bytes)");
  } else if (scan->groups_held >= 0 || scan->definitions_held >= 0) {
    int groups = std::max(header_group_count(request.head), 0);
    int promised = std::max(header_definition_count(request.head), 0);
    // A held count of -1 falls back to the promised one: with 3 groups and 5 definitions promised
    // and the third definition cut, the text says 3 and 2.
    out->warnings.push_back(
        std::string(request.file_name) + ": the drawing ends before its records do: its header promises " +
        std::to_string(groups) + " placement groups and " + std::to_string(promised) +
        " definitions, the file holds " +
        std::to_string(scan->groups_held >= 0 ? scan->groups_held : groups) + " and " +
        std::to_string(scan->definitions_held >= 0 ? scan->definitions_held : promised));
  }
  // In a names-only run the definitions are dumped and name no slots.
  if (!request.names_only) out->objects = counted_slots(scan->slots);
  return count_outcome::counted;
}
