/*
 * Counts a DXF drawing and writes either its object names or a priced bill. read_dxf_drawing
 * closes the drawing as soon as counting ends, turns a failed count into an exit status, and asks
 * load_dxf_costs for prices only when a bill is to be written.
 */
#include "driver/dxf_drawing.h"

#include <string>
#include <vector>

#include "drawing/counted.h"
#include "drawing/drawing_blocks.h"
#include "dxf/dxf_count.h"
#include "report/price.h"

// plans/site.v2.dxf gives site.v2, while .dxf alone stays whole because a dot in first place
// starts no extension. The result is a view into name and lives no longer than its characters.
std::string_view dxf_title(std::string_view name) {
  std::size_t last_separator = name.find_last_of("/\\");
  if (last_separator != std::string_view::npos) name.remove_prefix(last_separator + 1);
  std::size_t dot = name.find_last_of('.');
  if (dot != std::string_view::npos && dot > 0) name = name.substr(0, dot);
  return name;
}

int load_dxf_costs(bill_run* run) {
  if (run->named_loaded) return 1;
  if (!load_named_cost_file(&run->console, &run->named, run->options.cost_file_name)) return 0;
  // Set only after a successful load, so a failed one is tried again at the next call.
  run->named_loaded = true;
  return 1;
}

exit_status read_dxf_drawing(bill_run* run, const char* name, std::size_t head_size) {
  drawing_blocks source(&run->console, &run->drawing, run->drawing_header, head_size);
  dxf_count_result counted = count_dxf(&source);
  // Closed before the outcome is looked at, so each return below leaves the drawing closed.
  drawing_close(&run->drawing);
  if (counted.outcome == dxf_outcome::given_up) return exit_drawing_given_up;
  if (counted.outcome == dxf_outcome::unreadable) {
    std::string message = std::string(name) + ": not a readable DXF drawing: " + counted.failure;
    message += "\n";
    run->env.host->write_console(message.c_str());
    return exit_unreadable_dxf;
  }
  if (counted.missing_eof) {
    std::fprintf(stderr, "tarveld: %s: warning: no 0 EOF after the last section\n", name);
  }
  std::FILE* out = run->env.out;
  // Comes before the prices are loaded, so a dump needs no cost file here. It also lists objects
  // of zero quantity, which the bill leaves out.
  if (run->options.dump_names_only) {
    for (const dxf_object& object : counted.objects) {
      std::fwrite(object.name.data(), 1, object.name.size(), out);
      std::fputs("\n0\n", out);
    }
    return exit_completed;
  }
  // A drawing known as DXF only by its content: its prices are read now.
  if (!load_dxf_costs(run)) return exit_cost_file;
  std::vector<counted_object> objects;
  for (const dxf_object& object : counted.objects) {
    if (object.quantity != 0 && !object.name.empty()) {
      objects.push_back({object.name, object.quantity});
    }
  }
  std::string_view title = dxf_title(name);
  if (run->options.format == output_format::text) {
    std::fputs("\n\nDrawing: ", out);
    std::fwrite(title.data(), 1, title.size(), out);
  }
  write_bill(run, price_objects(objects, run->named, title, name_encoding::utf8, true));
  return exit_completed;
}
