// The dump: the host's whole observable state as JSON.

#include <cmath>

#include "panelhost/kind_table.h"
#include "panelhost/host.h"

namespace panelhost {
namespace {

using nlohmann::json;

// Numbers in the dump: non-finite values, which JSON cannot hold, are null.
json number(double v) { return std::isfinite(v) ? json(v) : json(nullptr); }

// One element's entry has the header fields every kind shares, then only the fields that its
// kind's `shows` bits name.
json element_json(const Host& host, const Gauge& g, const Node& node) {
  const zt::ElementHeader* e = node.element;
  json el = {{"index", node.index},
             {"depth", node.depth},
             {"kind", kind_name(node)},
             {"resource_id", e->resource_id},
             {"position", {e->position.x, e->position.y}},
             {"image_flags", e->image_flags},
             {"drawn", host.drawn(g, node)}};
  // For a needle, with value and angle bits set, the entry gets "value" and "angle" but no "x" or
  // "y".
  unsigned shows = node.kind->shows;
  if (shows & kShowsValue) el["value"] = number(node.value);
  if (shows & kShowsAngle) el["angle"] = number(node.angle);
  if (shows & kShowsImage) el["image"] = node.image;
  if (shows & kShowsPosition) {
    el["x"] = number(node.x);
    el["y"] = number(node.y);
  }
  if (shows & kShowsText) {
    // Copies up to the first NUL of the node's own text buffer, which update_string keeps
    // terminated.
    el["text"] = std::string(node.text.data());
    el["text_colour"] = reinterpret_cast<const zt::StringElement*>(e)->text_colour;
  }
  return el;
}

// Lists the gauge's areas in g.regions order. Only child areas add mouse flags, event id and
// whether a callback is set.
json areas_json(const Gauge& g) {
  json areas = json::array();
  for (const AreaLayout& a : g.regions) {
    json area = {{"type", a.row->area_type == zt::kAreaParent ? "parent" : "child"},
                 {"box", {a.box.x, a.box.y, a.box.w, a.box.h}},
                 {"cursor", a.row->cursor},
                 {"help_id", a.row->help_id}};
    if (a.row->area_type == zt::kAreaChild) {
      area["mouse_flags"] = a.row->mouse_flags;
      area["event_id"] = a.row->event_id;
      // Reports only whether a mouse callback pointer is present, never the pointer itself.
      area["callback"] = a.row->mouse_callback != nullptr;
    }
    areas.push_back(std::move(area));
  }
  return areas;
}

// Reads one value of field f at byte offset `at`, typed by f.type. Text takes up to f.count chars
// and stops at the first NUL, so an unterminated field yields exactly f.count chars.
json field_json(const zt::Block& b, const zt::FieldInfo& f, std::size_t at) {
  switch (f.type) {
    case zt::FieldType::i32:
      return b.at<int32_t>(at);
    case zt::FieldType::address:
      return b.at<uint32_t>(at);
    case zt::FieldType::f64:
      return number(b.at<double>(at));
    case zt::FieldType::u8:
      return b.at<uint8_t>(at);
    case zt::FieldType::i8:
      return b.at<int8_t>(at);
    case zt::FieldType::text: {
      std::string text;
      for (std::size_t i = 0; i < f.count; ++i) {
        char c = b.at<char>(at + i);
        if (c == '\0') break;
        text.push_back(c);
      }
      return text;
    }
  }
  // Reached only when f.type holds no listed enumerator; the value becomes null.
  return nullptr;
}

json block_json(const zt::Block& b) {
  json out = json::object();
  for (const zt::FieldInfo& f : zt::kBlockFields) {
    // Text and single values become one JSON value. Other fields become arrays of f.count entries
    // spaced f.size bytes apart: offset 16, size 8 and count 3 read at 16, 24 and 32.
    if (f.type == zt::FieldType::text || f.count == 1) {
      out[f.name] = field_json(b, f, f.offset);
    } else {
      json entries = json::array();
      for (std::size_t i = 0; i < f.count; ++i) entries.push_back(field_json(b, f, f.offset + i * f.size));
      out[f.name] = std::move(entries);
    }
  }
  return out;
}

}  // namespace

// One entry per gauge in gauges_ order, plus the frame counter and the shared block. Not const,
// because it also empties each gauge's pending events.
nlohmann::json Host::dump() {
  json gauges = json::array();
  for (auto& gp : gauges_) {
    Gauge& g = *gp;
    json elements = json::array();
    for (const Node& node : g.nodes) elements.push_back(element_json(*this, g, node));
    json events = json::array();
    // A key event carries a 32-bit value; it reads as a signed number (a lever in reverse is negative).
    for (auto& [id, value] : g.events) events.push_back({id, static_cast<int32_t>(value)});
    // Emptied after reading, so the next dump shows only events raised since this one.
    g.events.clear();
    gauges.push_back({{"module", g.name},
                      {"title", g.header->title != nullptr ? g.header->title : ""},
                      {"version", g.header->version},
                      {"nominal_width", g.header->nominal_width},
                      {"installed", g.installed},
                      {"size", {g.width(), g.height()}},
                      {"elements", std::move(elements)},
                      {"areas", areas_json(g)},
                      {"events", std::move(events)}});
  }
  // The block is rendered field by field from zt::kBlockFields, in that table's order.
  return json{{"frame", frames_}, {"gauges", std::move(gauges)}, {"block", block_json(block())}};
}

}  // namespace panelhost
