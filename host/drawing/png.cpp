// Pictures to and from PNG files.

#include <optional>
#include <stdexcept>
#include <string>

#include "cairo_canvas.h"
#include "panelhost/output_file.h"

namespace panelhost {

namespace {

// Cairo's stream into an output file; the file's own error, with the system's reason, is kept for
// after Cairo gives up.
struct PngStream {
  OutputFile& file;
  std::optional<OutputError> error;
};

// Cairo's write callback: an OutputError is kept in the stream and turned into a write error, so
// no exception passes through Cairo.
cairo_status_t write_to(void* closure, const unsigned char* data, unsigned int length) {
  auto& stream = *static_cast<PngStream*>(closure);
  try {
    stream.file.write(data, length);
  } catch (const OutputError& e) {
    stream.error = e;
    return CAIRO_STATUS_WRITE_ERROR;
  }
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

void write_png(const Canvas& canvas, const std::string& path) {
  // Refused before the output file is opened.
  if (canvas.width <= 0 || canvas.height <= 0) throw std::runtime_error("there is nothing to draw into " + path);
  Surface s(canvas);
  OutputFile file(path);
  PngStream stream{file, std::nullopt};
  cairo_status_t status = cairo_surface_write_to_png_stream(s.surface, &write_to, &stream);
  // The file's own error, with the system's reason, is thrown in preference to Cairo's generic
  // status.
  if (stream.error) throw *stream.error;
  if (status != CAIRO_STATUS_SUCCESS)
    throw std::runtime_error("cannot write " + path + ": " + cairo_status_to_string(status));
  // Reached only when Cairo and every write have succeeded.
  file.commit();
}

Canvas read_png(const std::string& path) {
  cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
  // A failed read still returns a surface, which is destroyed before throwing.
  if (cairo_surface_status(png) != CAIRO_STATUS_SUCCESS) {
    std::string why = cairo_status_to_string(cairo_surface_status(png));
    cairo_surface_destroy(png);
    throw std::runtime_error("cannot read " + path + ": " + why);
  }
  // Bring any PNG format to ARGB32.
  int w = cairo_image_surface_get_width(png), h = cairo_image_surface_get_height(png);
  cairo_surface_t* argb = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* cr = cairo_create(argb);
  cairo_set_source_surface(cr, png, 0, 0);
  // SOURCE copies the PNG's pixels instead of blending them over the empty surface, bringing
  // whatever format Cairo read into ARGB32.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_destroy(png);
  Canvas c = canvas_of(argb);
  // Both surfaces are destroyed on this path; the returned Canvas was built from argb before it
  // goes.
  cairo_surface_destroy(argb);
  return c;
}

}  // namespace panelhost
