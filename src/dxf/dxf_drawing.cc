#include "dxf/dxf_drawing.h"

#include <set>
#include <string>
#include <utility>

#include "drawing/drawing_blocks.h"
#include "drawing/nested_list.h"
#include "dxf/dxf_count.h"
#include "dxf/dxf_form.h"
#include "dxf/dxf_names.h"

std::string_view dxf_title(std::string_view name) {
  std::size_t last_separator = name.find_last_of("/\\");
  if (last_separator != std::string_view::npos) name.remove_prefix(last_separator + 1);
  std::size_t dot = name.find_last_of('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return name;
}

bool dxf_named_as(const char* file_name) {
  return has_dxf_extension(file_name);
}

bool dxf_starts_as(const unsigned char* head, std::size_t head_size) {
  return dxf_form_of(head, head_size) != dxf_form::none;
}

count_outcome count_dxf_drawing(const count_request& request, counted_drawing* out) {
  drawing_blocks source(request.console, request.drawing, request.head, request.head_size);
  dxf_count_options options;
  if (request.cad != nullptr) {
    options.tags = request.cad->tags;
    options.layers = request.cad->reads_layers();
  }
  // A plain count, every block at every depth with nothing to tell its
  // placements apart, lists the objects as counted: no nesting is kept.
  bool plain = (request.cad == nullptr || !request.cad->any()) && !request.names_only;
  options.nesting = !plain;
  // A large regular file is read in pieces past the bytes that one thread
  // reads faster alone; a pipe or a FIFO always in one, forward.
  drawing_file* f = request.drawing;
  unsigned threads = dxf_threads(request.threads);
  dxf_piece_plan plan = {request.console, f, threads, dxf_pieces_from * f->ahead_size,
                         dxf_piece_size(f->ahead_size, threads)};
  bool pieces = plan.threads > 1 && f->host->is_regular_file(f->host, f->handle);
  dxf_count_result counted = count_dxf(&source, options, pieces ? &plan : nullptr);
  if (counted.outcome == dxf_outcome::given_up) return count_outcome::given_up;
  if (counted.outcome == dxf_outcome::unreadable) {
    std::string message =
        std::string(request.file_name) + ": not a readable DXF drawing: " + counted.failure + "\n";
    request.console->host->write_console(request.console->host, message.c_str());
    return count_outcome::unreadable;
  }
  if (counted.missing_eof) {
    // Without 0 EOF nothing tells a whole drawing from one cut short: its
    // bill is never complete.
    out->complete = false;
    out->warnings.push_back(std::string(request.file_name) +
                            ": warning: no 0 EOF after the last section");
  }
  std::string_view title = dxf_title(request.file_name);
  out->title = std::string(title);
  out->encoding = name_encoding::utf8;
  request.observer->title_known(title);
  out->nested = !plain;
  out->tags = options.tags;
  if (plain) out->objects.reserve(counted.objects.size());
  for (dxf_object& object : counted.objects) {
    if (dxf_name_undecodable(object.name)) {
      out->warnings.push_back(std::string(request.file_name) + ": name '" + object.name +
                              "' could not be decoded");
    }
    if (!plain) {
      out->object_names.push_back(std::move(object.name));
    } else if (object.quantity != 0 && !object.name.empty()) {
      out->objects.push_back({std::move(object.name), object.quantity});
    }
  }
  if (plain) return count_outcome::counted;
  out->placements = std::move(counted.placements);
  // The values of the tags that -A asks for are decoded as names are; each
  // is said once, however many placements carry it.
  std::set<std::pair<std::size_t, std::string>> said;
  for (const auto& values : out->placements.values) {
    for (std::size_t t = 0; t < values.size() && t < out->tags.size(); t++) {
      if (values[t] && dxf_name_undecodable(*values[t]) && said.emplace(t, *values[t]).second) {
        out->warnings.push_back(std::string(request.file_name) + ": " + out->tags[t] +
                                " value '" + *values[t] + "' could not be decoded");
      }
    }
  }
  if (request.names_only) {
    for (const std::string& text : nested_item_texts(*out)) request.observer->object_name(text);
  }
  return count_outcome::counted;
}
