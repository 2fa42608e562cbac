#pragma once

// The drawing's pixel loops in every version, one row of the table a version: a run of a turned
// image, laying pixels over, scaling into a box. The version in use is chosen once, at start (see
// panelhost/raster_versions.h), and every loop draws with it.

#include "box_scale_loops.h"
#include "lay_over.h"
#include "panelhost/raster_versions.h"
#include "render_span.h"

namespace panelhost::raster {

struct PixelLoops {
  Path path;
  const char* name;
  bool (*runs_here)();        // whether this processor runs it
  span::Kernel turned;        // a run of a turned, filtered image, laid over the picture
  lay::Over over;             // pixels laid over pixels
  lay::Through through;       // pixels laid over through a coverage (a shrunk window's edge)
  lay::Tint tint;             // one colour laid over through a coverage (text, fills)
  box_scale::Across across;   // into a box: a source row filtered to box columns
  box_scale::Down down;       //   and box pixels from those rows, laid over
};

// The loops of the version in use.
const PixelLoops& loops();

}  // namespace panelhost::raster
