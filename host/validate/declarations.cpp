/*
 * Validates a gauge module's declarations, both as a file and once the host has installed it, and
 * records findings in Results under the check names of checks.h. check_declarations loads the file
 * with dlopen and checks, in turn, the exported Linkage and ImportTable, the gauge header, the
 * element tree (walked depth-first) and, for version 800 modules, the mouse area list. ModuleImage
 * confirms that a pointer lies within the module before its target is read. check_installed
 * inspects an installed Gauge: each element's bitmaps and where they sit on the background, string
 * boxes, and for kGaugeVersion modules the mouse areas. file_load_error files a host refusal under
 * a check chosen from words in its message.
 */
#include "declarations.h"

#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <set>
#include <unordered_set>

#include "panelhost/input_file.h"
#include "panelhost/module_image.h"
#include "panelhost/mouse_areas.h"
#include "kind_records.h"
#include "zt84/limits.h"
#include "zt84/records800.h"
#include "zt84/services.h"
#include "zt84/tokens.h"

namespace panelhost::validate {
namespace {

// A pointer-sized word of a module's record, which the 32-bit layout may place at any 4-byte boundary.
template <typename T>
T unaligned(const T* at) {
  T value;
  // memcpy reads the word byte by byte, so a field at a 4-byte boundary on a 64-bit system needs
  // no aligned load.
  std::memcpy(&value, at, sizeof value);
  return value;
}

using zt::limit::kAreaRows;
using zt::limit::kChildren;
using zt::limit::kElements;
using zt::limit::kFailureRows;
using zt::limit::kTreeDepth;
// Any mouse flag outside press, repeat and move makes a child row fail in check_areas.
constexpr uint32_t kKnownMouseBits = zt::kMousePress | zt::kMouseRepeat | zt::kMouseMove;

bool all_zero(const void* p, std::size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (std::size_t i = 0; i < n; ++i)
    if (b[i] != 0) return false;
  return true;
}

void fail(Results& r, const char* check, const std::string& message) { r.fail(check, Finding{message}); }

// Linkage and ImportTable as the panel system reads them.
const zt::ModuleLinkage* check_exports(void* library, Results& r) {
  // dlsym gives the addresses of the exported objects themselves, so these are read as the module
  // was loaded, before the host fills anything in.
  auto* linkage = static_cast<const zt::ModuleLinkage*>(dlsym(library, "Linkage"));
  auto* imports = static_cast<const zt::ImportTableRecord*>(dlsym(library, "ImportTable"));
  if (linkage == nullptr) fail(r, kExports, "it does not export Linkage");
  if (imports == nullptr) fail(r, kExports, "it does not export ImportTable");
  if (imports != nullptr) {
    const auto& e = imports->entries;
    // Entry 0 must be the service-table request and entry 1 a zero terminator, both with null
    // tables, as the message states.
    if (e[0].id != zt::kImportServiceTableId || e[0].table != nullptr || e[1].id != 0 || e[1].table != nullptr)
      fail(r, kExports, "its ImportTable is not {0x0F, null}, {0, null} before the host fills it");
  }
  // Without Linkage nothing further can be checked, and the caller skips the header and tree
  // checks.
  if (linkage == nullptr) return nullptr;
  if (linkage->module_id != zt::kLinkageModuleId)
    fail(r, kExports, "its Linkage has module id " + hex(static_cast<uint32_t>(linkage->module_id)) + ", not 0x13");
  if (linkage->flags != 0 || linkage->status != 0) fail(r, kExports, "its Linkage has flags or status that are not 0");
  // Version 0 is accepted alongside kLinkageVersion800; check_header then requires the gauge
  // version to agree with it.
  if (linkage->version != 0 && linkage->version != zt::kLinkageVersion800)
    fail(r, kExports, "its Linkage has version " + hex(linkage->version) + " (0 or 0x800 expected)");
  // Only the first gauge is checked. A null first entry returns null, so no header is read.
  if (linkage->gauges[0] == nullptr) {
    fail(r, kExports, "its Linkage lists no gauge");
    return nullptr;
  }
  // A second entry is reported, but the first gauge is still returned and checked.
  if (linkage->gauges[1] != nullptr) fail(r, kExports, "its Linkage lists more than one gauge, or its list is not terminated");
  return linkage;
}

void check_header(const zt::ModuleLinkage& linkage, const zt::GaugeHeader& h, const ModuleImage& image, Results& r) {
  // Every later read depends on this, so nothing else in the header is checked when it lies
  // outside the module.
  if (!image.holds(&h, sizeof h)) {
    fail(r, kHeader, "its gauge header does not lie within the module");
    return;
  }
  // An unknown version stops here, since the rest of the layout cannot be known.
  if (h.version != zt::kGaugeVersion && h.version != zt::kGaugeVersion800) {
    fail(r, kHeader, "its gauge header has version " + std::to_string(h.version) + " (610 or 800 expected)");
    return;
  }
  bool v800 = h.version == zt::kGaugeVersion800;
  // A kGaugeVersion800 header whose Linkage version is 0 fails here, as does a kGaugeVersion
  // header whose Linkage version is 0x800.
  if (v800 != (linkage.version == zt::kLinkageVersion800))
    fail(r, kHeader, "its gauge header's version " + std::to_string(h.version) + " does not match its Linkage's version " +
                         hex(linkage.version));
  // A title with no terminator within the limit, or of length 0, fails.
  std::optional<std::size_t> title = image.text_length(h.title, 255);
  if (!title || *title == 0) fail(r, kHeader, "its title is missing, empty or not terminated within 256 characters");
  // All seven routines are tested for presence first, so a null routine is reported once and not
  // also as lying outside the code.
  if (!h.query_routine || !h.install_routine || !h.initialize_routine || !h.update_routine || !h.generate_routine ||
      !h.draw_routine || !h.kill_routine)
    fail(r, kHeader, "its gauge header lacks one of the seven routines");
  else if (!image.runs(reinterpret_cast<const void*>(h.query_routine)) ||
           !image.runs(reinterpret_cast<const void*>(h.install_routine)) ||
           !image.runs(reinterpret_cast<const void*>(h.initialize_routine)) ||
           !image.runs(reinterpret_cast<const void*>(h.update_routine)) ||
           !image.runs(reinterpret_cast<const void*>(h.generate_routine)) ||
           !image.runs(reinterpret_cast<const void*>(h.draw_routine)) ||
           !image.runs(reinterpret_cast<const void*>(h.kill_routine)))
    fail(r, kHeader, "its gauge header names a routine outside the module's code");
  if (h.zero40 != 0) fail(r, kHeader, "its gauge header's word at 40 is not 0");
  if (h.nominal_width <= 0 || h.nominal_width > zt::limit::kNominalWidth)
    fail(r, kHeader, "its nominal width " + std::to_string(h.nominal_width) + " is out of range");
  // Version 800 requires only host_owned to be zero. For the older layout, the zero test reaches
  // past host_owned by the sizes of mouse_areas and gauge_callback.
  std::size_t owned = v800 ? sizeof h.host_owned : sizeof h.host_owned + sizeof h.mouse_areas + sizeof h.gauge_callback;
  if (!all_zero(h.host_owned, owned)) fail(r, kHeader, "its gauge header's host-owned words are not zero");
  // The list must hold a non-null root followed by a null terminator, both within the module; the
  // tree walk starts from element_list[0].
  if (h.element_list == nullptr || !image.holds(h.element_list, 2 * sizeof(void*)) || h.element_list[0] == nullptr)
    fail(r, kHeader, "its gauge header has no element list");
  else if (h.element_list[1] != nullptr)
    fail(r, kHeader, "its element list holds more than the root, or is not terminated");
}

// The words of a record that belong to the panel system, which a description leaves zero.
bool host_words_zero(int32_t version, const zt::ElementHeader& e) {
  // The previous position and the previous element are host-owned in both layouts. In the older
  // layout, a static image's image and a string's text must also be null.
  if (e.previous_position.x != 0 || e.previous_position.y != 0 || e.previous_element != nullptr) return false;
  if (version == zt::kGaugeVersion800) return true;
  if (e.kind == zt::kStaticImage) return reinterpret_cast<const zt::StaticImageElement&>(e).image == nullptr;
  if (e.kind == zt::kString) return reinterpret_cast<const zt::StringElement&>(e).text == nullptr;
  return true;
}

// A null list means no failure rows, and it passes.
void check_failure_list(const zt::FailureRow* rows, const std::string& where, const ModuleImage& image, Results& r) {
  if (rows == nullptr) return;
  for (std::size_t i = 0;; ++i) {
    // The scan stops after kFailureRows rows or at the module's end; reaching either without a
    // zero key means a missing terminator.
    if (i == kFailureRows || !image.holds(rows + i, sizeof *rows)) {
      fail(r, kFailureLists, where + ": its failure list has no terminating row (key 0)");
      return;
    }
    const zt::FailureRow& row = rows[i];
    if (row.failure_key == 0) return;
    bool known = false;
    // A key absent from kFailureKeys is reported, but the scan goes on to the next row.
    for (int32_t k : zt::kFailureKeys) known = known || k == row.failure_key;
    if (!known) fail(r, kFailureLists, where + ": failure row " + std::to_string(i) + " has unknown key " + std::to_string(row.failure_key));
    // Actions must lie in the range kFailNothing to kFailHide, inclusive.
    if (row.failure_action < zt::kFailNothing || row.failure_action > zt::kFailHide)
      fail(r, kFailureLists, where + ": failure row " + std::to_string(i) + " has action " + std::to_string(row.failure_action));
    if (row.reserved != 0) fail(r, kFailureLists, where + ": failure row " + std::to_string(i) + " has a reserved word that is not 0");
  }
}

void check_calibration(const zt::NeedleElement& n, const std::string& where, const ModuleImage& image, Results& r) {
  // Zero rows with a non-null table is reported; zero rows with a null table passes.
  if (n.calibration_rows == 0) {
    if (n.calibration_table != nullptr) fail(r, kCalibration, where + ": a calibration table of 0 rows");
    return;
  }
  // The row count is bounded first, so the size passed to holds() never exceeds kCalibrationRows
  // rows.
  if (n.calibration_table == nullptr || n.calibration_rows > zt::limit::kCalibrationRows ||
      !image.holds(n.calibration_table, n.calibration_rows * sizeof(zt::NonlinearityRow))) {
    fail(r, kCalibration, where + ": its calibration table of " + std::to_string(n.calibration_rows) + " rows does not lie within the module");
    return;
  }
  const zt::NonlinearityRow* rows = n.calibration_table;
  // direction is 1 for rising values and -1 for falling ones; the first difference sets it and
  // every later one must match. For example, values 0, 10, 20, 15 fail at row 3, and 0, 10, 10
  // fail at row 2, since equal neighbours count as a break.
  int direction = 0;
  for (uint32_t i = 0; i < n.calibration_rows; ++i) {
    // A NaN or infinite value in either column ends the check, since differences taken with it
    // would mean nothing.
    if (!std::isfinite(rows[i].row_value) || !std::isfinite(rows[i].row_degrees)) {
      fail(r, kCalibration, where + ": calibration row " + std::to_string(i) + " is not finite");
      return;
    }
    if (i == 0) continue;
    double d = rows[i].row_value - rows[i - 1].row_value;
    int step = d > 0 ? 1 : d < 0 ? -1 : 0;
    if (step == 0 || (direction != 0 && step != direction)) {
      fail(r, kCalibration, where + ": calibration row " + std::to_string(i) + " (value " + std::to_string(rows[i].row_value) +
                                ") breaks the table's monotonic order");
      return;
    }
    direction = step;
  }
}

void check_string_record(const zt::StringElement& s, const std::string& where, Results& r) {
  // char_count must lie in the range 1 to kChars.
  if (s.char_count < 1 || s.char_count > zt::limit::kChars) fail(r, kStringBoxes, where + ": char_count " + std::to_string(s.char_count));
  // strnlen reaching the full field size means there is no NUL inside the field.
  if (strnlen(s.font_face, sizeof s.font_face) == sizeof s.font_face || s.font_face[0] == '\0')
    fail(r, kStringBoxes, where + ": its font face is empty or not terminated within 32 characters");
  if (s.box_size.x <= 0 || s.box_size.y <= 0)
    fail(r, kStringBoxes, where + ": its box is " + std::to_string(s.box_size.x) + " x " + std::to_string(s.box_size.y));
  if (s.string_callback == nullptr) fail(r, kStringBoxes, where + ": it has no string callback");
}

void check_tree(const zt::GaugeHeader& h, const ModuleImage& image, Results& r) {
  int32_t version = h.version;
  struct Item {
    const zt::ElementHeader* element;
    int depth;
  };
  std::unordered_set<const zt::ElementHeader*> seen;
  // An explicit stack stands in for recursion, so a deep tree cannot exhaust the call stack. The
  // caller has made sure element_list[0] is non-null.
  std::vector<Item> stack{{h.element_list[0], 0}};
  // index numbers elements in visiting order for messages. It advances only once an element has
  // passed the bounds, repeat, depth and count tests.
  std::size_t index = 0;
  while (!stack.empty()) {
    Item item = stack.back();
    stack.pop_back();
    const zt::ElementHeader* e = item.element;
    std::string where = "element " + std::to_string(index);
    // A child outside the module is reported and skipped, but its siblings are still walked.
    if (!image.holds(e, sizeof *e)) {
      fail(r, kElementTree, where + " does not lie within the module");
      continue;
    }
    // An element met a second time ends the whole walk; otherwise a loop would be walked forever.
    if (!seen.insert(e).second) {
      fail(r, kElementTree, where + " appears twice: the tree loops or shares an element");
      return;
    }
    // The root is depth 0, so depths 0 through kTreeDepth - 1 pass.
    if (item.depth >= kTreeDepth) {
      fail(r, kElementTree, "the tree is nested more than " + std::to_string(kTreeDepth) + " deep");
      return;
    }
    // seen already includes this element, so the walk fails on the first element beyond kElements.
    if (seen.size() > kElements) {
      fail(r, kElementTree, "the tree has more than " + std::to_string(kElements) + " elements");
      return;
    }
    ++index;
    // An unknown kind has no known record size or slots, so its children are not walked.
    if (!kind_known(version, e->kind)) {
      fail(r, kElementTree, where + " has kind " + std::to_string(e->kind) + ", which version " + std::to_string(version) + " does not have");
      continue;
    }
    where += std::string(" (") + kind_label(e->kind) + ")";
    if (item.depth == 0 && e->kind != zt::kStaticImage) fail(r, kElementTree, "the root element is not a static image");
    // sizeof *e covered only the common header; this covers the whole record for its kind.
    if (!image.holds(e, record_size(version, e->kind))) fail(r, kElementTree, where + ": its record runs past the module's data");
    if (e->gauge_header != &h) fail(r, kElementTree, where + " does not name its gauge header");
    if (!host_words_zero(version, *e)) fail(r, kElementTree, where + " has host-owned words that are not zero");
    if (e->reserved != 0) fail(r, kElementTree, where + " has a reserved word that is not 0");
    check_failure_list(e->failure_list, where, image, r);
    auto& record = const_cast<zt::ElementHeader&>(*e);
    // Callback slots may sit at unaligned offsets, so each is read through unaligned before
    // testing that it points into code.
    for (const MotionSlot& m : motions(version, record))
      if (auto callback = unaligned(m.callback); callback != nullptr && !image.runs(reinterpret_cast<const void*>(callback)))
        fail(r, kElementTree, where + ": its " + m.name + " callback lies outside the module's code");
    if (zt::StringCallback* c = string_callback(version, record); c != nullptr) {
      if (auto callback = unaligned(c); callback != nullptr && !image.runs(reinterpret_cast<const void*>(callback)))
        fail(r, kElementTree, where + ": its string callback lies outside the module's code");
    }
    // The calibration and string-record checks apply only to the kGaugeVersion layout.
    if (version == zt::kGaugeVersion && e->kind == zt::kNeedle)
      check_calibration(reinterpret_cast<const zt::NeedleElement&>(*e), where, image, r);
    if (version == zt::kGaugeVersion && e->kind == zt::kString) check_string_record(reinterpret_cast<const zt::StringElement&>(*e), where, r);
    // An icon needs at least one image.
    if (e->kind == zt::kIcon && icon_images(version, *e) < 1)
      fail(r, kBitmaps, where + " has image_count " + std::to_string(icon_images(version, *e)));
    if (e->next_elements == nullptr) continue;
    std::size_t count = 0;
    for (;; ++count) {
      // Up to kChildren children are allowed before the null. An unterminated or out-of-module
      // list is reported, and count is reset to 0 so none of its children are walked.
      if (count > kChildren || !image.holds(e->next_elements + count, sizeof(void*))) {
        fail(r, kElementTree, where + " has a child list without its terminating null");
        count = 0;
        break;
      }
      if (e->next_elements[count] == nullptr) break;
    }
    // Children are pushed last to first so they pop in list order, which gives a preorder walk
    // that numbers elements as they appear.
    for (std::size_t i = count; i-- > 0;) stack.push_back({e->next_elements[i], item.depth + 1});
  }
}

// A mouse area list: parents and their ends balanced, the list ended, each child answering some
// mouse event with either a key event or a callback.
void check_areas(const zt::MouseArea* rows, const ModuleImage* image, Results& r) {
  // A null list means no mouse areas, and it passes.
  if (rows == nullptr) return;
  int open = 0;
  for (std::size_t i = 0;; ++i) {
    // image is null when check_installed calls this; then only the kAreaRows cap bounds the scan.
    if (i == kAreaRows || (image != nullptr && !image->holds(rows + i, sizeof *rows))) {
      fail(r, kMouseAreas, "the mouse area list has no end-of-list row");
      return;
    }
    const zt::MouseArea& row = rows[i];
    std::string where = "mouse area row " + std::to_string(i);
    // open counts parents not yet closed; each must be matched by an end-of-parent row before the
    // end-of-list row.
    switch (row.area_type) {
      case zt::kAreaEndOfList:
        if (open != 0) fail(r, kMouseAreas, "the mouse area list ends with " + std::to_string(open) + " parent" + (open == 1 ? "" : "s") + " left open");
        return;
      case zt::kAreaParent:
        // A parent that takes open past kAreaDepth ends the scan.
        if (++open > zt::limit::kAreaDepth) {
          fail(r, kMouseAreas, where + " opens a parent nested more than " + std::to_string(zt::limit::kAreaDepth) + " deep");
          return;
        }
        // Box entries 2 and 3 are the size: a parent may be empty but not negative, while a child
        // must be positive in both.
        if (row.box[2] < 0 || row.box[3] < 0) fail(r, kMouseAreas, where + " has a negative size");
        break;
      case zt::kAreaEndOfParent:
        // An unmatched end is reported and leaves open at 0, and the scan goes on.
        if (open == 0) fail(r, kMouseAreas, where + " closes a parent that is not open");
        else --open;
        break;
      case zt::kAreaChild:
        if (open == 0) fail(r, kMouseAreas, where + " lies outside every parent");
        if (row.box[2] <= 0 || row.box[3] <= 0) fail(r, kMouseAreas, where + " has an empty box");
        // Exactly one of event_id and mouse_callback must be set; the comparison is true when both
        // or neither are set.
        if ((row.event_id != 0) == (row.mouse_callback != nullptr))
          fail(r, kMouseAreas, where + (row.event_id != 0 ? " has both a key event and a callback" : " has neither a key event nor a callback"));
        // Flags must be non-zero and within kKnownMouseBits.
        if (row.mouse_flags == 0 || (row.mouse_flags & ~kKnownMouseBits) != 0)
          fail(r, kMouseAreas, where + " answers mouse events " + hex(row.mouse_flags));
        break;
      default:
        // An unknown type ends the scan, since neither the row's meaning nor where the list ends
        // can be judged.
        fail(r, kMouseAreas, where + " has unknown type " + std::to_string(row.area_type));
        return;
    }
  }
}

}  // namespace

void check_declarations(const std::string& path, Results& r) {
  // These five are marked run up front, so they show as passing unless something below fails them,
  // even when loading stops early.
  r.ran({kExports, kHeader, kElementTree, kCalibration, kFailureLists});
  // Not a pipe that never answers, nor a device that never ends.
  if (std::string why = unreadable_file(path, UINTMAX_MAX); !why.empty()) {
    fail(r, kExports, "it cannot be loaded: " + why);
    return;
  }
  // A name with no slash gets a ./ prefix, because dlopen searches the library path for such
  // names.
  std::string open_path = path.find('/') == std::string::npos ? "./" + path : path;
  // RTLD_NOW resolves every symbol at load time, so unresolved imports fail here. RTLD_LOCAL keeps
  // the module's symbols out of later lookups.
  void* library = dlopen(open_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    const char* why = dlerror();
    fail(r, kExports, std::string("it cannot be loaded: ") + (why != nullptr ? why : "unknown reason"));
    return;
  }
  // When check_exports returns null, its findings are already recorded and every further check is
  // skipped.
  if (const zt::ModuleLinkage* linkage = check_exports(library, r)) {
    ModuleImage image(linkage);
    const zt::GaugeHeader& h = *linkage->gauges[0];
    check_header(*linkage, h, image, r);
    // check_header has already reported this case; reading the header's fields below would go
    // outside the module.
    if (!image.holds(&h, sizeof h)) {
      dlclose(library);
      return;
    }
    bool known = h.version == zt::kGaugeVersion || h.version == zt::kGaugeVersion800;
    // The walk needs a known layout and a non-null root within the module; check_header has
    // already reported the other cases.
    if (known && h.element_list != nullptr && image.holds(h.element_list, sizeof(void*)) && h.element_list[0] != nullptr)
      check_tree(h, image, r);
    // Only version 800 headers declare their mouse areas in the file. The older layout's areas are
    // checked after install, in check_installed.
    if (h.version == zt::kGaugeVersion800) {
      r.ran({kMouseAreas});
      check_areas(h.mouse_areas, &image, r);
    }
  }
  dlclose(library);
}

void check_installed(const Gauge& g, Results& r) {
  // These checks need installed bitmaps and areas, so they are marked run here.
  r.ran({kBitmaps, kMouseAreas, kStringBoxes});
  int32_t version = g.header->version;
  int width = g.width(), height = g.height();
  if (width <= 0 || height <= 0) fail(r, kBitmaps, "the background has no size");
  for (const Node& node : g.nodes) {
    const zt::ElementHeader& e = *node.element;
    std::string where = "element " + std::to_string(node.index) + " (" + kind_label(e.kind) + ")";
    std::vector<uint32_t> ids = bitmap_ids(version, e);
    // A node missing bitmaps is reported once and its positions are not checked, since its bitmaps
    // would not line up with ids.
    if (node.bitmaps.size() != ids.size()) {
      fail(r, kBitmaps, where + " has " + std::to_string(node.bitmaps.size()) + " of its " + std::to_string(ids.size()) + " bitmaps");
      continue;
    }
    for (std::size_t k = 0; k < ids.size(); ++k)
      if (node.bitmaps[k] == nullptr || node.bitmaps[k]->width <= 0 || node.bitmaps[k]->height <= 0)
        fail(r, kBitmaps, where + ": bitmap " + hex(ids[k]) + " is empty");
    // Tests an image at the element's position against the background size. For example, a 20 x 10
    // image at 90, 5 on a 100 x 100 background fails, since 90 + 20 > 100.
    auto within = [&](const Image* image) {
      return e.position.x >= 0 && e.position.y >= 0 && e.position.x + image->width <= width &&
             e.position.y + image->height <= height;
    };
    switch (e.kind) {
      case zt::kStaticImage:
      case zt::kIcon:
        // The root element, index 0, is skipped; every later icon image is tested as well.
        if (node.index > 0 && !node.bitmaps.empty() && !within(node.bitmaps[0]))
          fail(r, kBitmaps, where + ": bitmap " + hex(ids[0]) + " at " + std::to_string(e.position.x) + ", " +
                                std::to_string(e.position.y) + " reaches past the background");
        for (std::size_t k = 1; k < node.bitmaps.size(); ++k)
          if (!within(node.bitmaps[k]))
            fail(r, kBitmaps, where + ": icon image " + hex(ids[k]) + " reaches past the background");
        break;
      case zt::kMovingImage:
      case zt::kSprite:
        // Only the second bitmap of a two-bitmap element is tested against the background.
        if (node.bitmaps.size() == 2 && !within(node.bitmaps[1]))
          fail(r, kBitmaps, where + ": its mask " + hex(ids[1]) + " at " + std::to_string(e.position.x) + ", " +
                                std::to_string(e.position.y) + " reaches past the background");
        break;
      case zt::kString: {
        // String boxes are checked only for the kGaugeVersion record layout.
        if (version != zt::kGaugeVersion) break;
        const auto& s = reinterpret_cast<const zt::StringElement&>(e);
        if (e.position.x < 0 || e.position.y < 0 || e.position.x + s.box_size.x > width || e.position.y + s.box_size.y > height)
          fail(r, kStringBoxes, where + ": its box " + std::to_string(s.box_size.x) + " x " + std::to_string(s.box_size.y) + " at " +
                                    std::to_string(e.position.x) + ", " + std::to_string(e.position.y) + " does not fit the " +
                                    std::to_string(width) + " x " + std::to_string(height) + " background");
        break;
      }
      default:
        break;
    }
  }
  // Here only kGaugeVersion gauges' installed areas are checked, with no image to bound the scan.
  if (version == zt::kGaugeVersion) check_areas(g.areas, nullptr, r);
}

void file_load_error(const std::string& message, Results& r) {
  const char* check = kLifecycle;
  // The first matching word decides, in this order. A message naming both a mouse area and an
  // element goes to mouse areas, and a message with no match goes to lifecycle.
  if (message.find("mouse area") != std::string::npos) check = kMouseAreas;
  else if (message.find("bitmap") != std::string::npos) check = kBitmaps;
  else if (message.find("element") != std::string::npos || message.find("child list") != std::string::npos) check = kElementTree;
  else if (message.find("Linkage") != std::string::npos || message.find("ImportTable") != std::string::npos) check = kExports;
  else if (message.find("header") != std::string::npos) check = kHeader;
  fail(r, check, "the host refuses it: " + message);
}

}  // namespace panelhost::validate
