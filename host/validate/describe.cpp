/*
 * Builds a JSON description of an installed gauge for reporting. describe walks every node and
 * turns each element's common header fields, kind-specific record, failure list and bitmap ids
 * with their found sizes into one object. It then adds the header's title, version and sizes, the
 * image counts and the mouse area list. The header version decides both which element layout is
 * read and where the mouse area rows come from. Non-finite doubles are written as strings, since
 * JSON has no number for them.
 */
#include "validate/describe.h"

#include <cmath>
#include <cstring>

#include "kind_records.h"
#include "zt84/limits.h"
#include "zt84/records800.h"

namespace panelhost::validate {
namespace {

using nlohmann::json;

// JSON numbers cannot hold NaN or infinity, so these become the strings "nan", "inf" or "-inf";
// finite values pass through as numbers.
json number(double v) {
  if (std::isnan(v)) return "nan";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  return v;
}

json point(zt::Point p) { return {p.x, p.y}; }

// A motion: its token, whether a callback computes it, and its scale or range.
json motion(const zt::ModuleVariable& source, zt::ElementCallback callback) {
  // Records only whether the callback pointer is non-null, never its value.
  return {{"token", source.token}, {"callback", callback != nullptr}};
}
json scaled(const zt::ModuleVariable& source, zt::ElementCallback callback, double scale) {
  json j = motion(source, callback);
  j["scale"] = number(scale);
  return j;
}
json ranged(const zt::ModuleVariable& source, zt::ElementCallback callback, double min, double max) {
  json j = motion(source, callback);
  j["min"] = number(min);
  j["max"] = number(max);
  return j;
}

// A null list gives an empty array. Otherwise rows are read until the first zero key or until
// kFailureRows rows, whichever comes first, and each row becomes a [key, action] pair.
json failures(const zt::FailureRow* rows) {
  json out = json::array();
  if (rows == nullptr) return out;
  for (std::size_t i = 0; i < zt::limit::kFailureRows && rows[i].failure_key != 0; ++i) out.push_back({rows[i].failure_key, rows[i].failure_action});
  return out;
}

// Reads an element in the non-800 layout by reinterpreting its header as the record for its kind;
// kinds not listed keep only the common fields.
void describe_610(const zt::ElementHeader& e, json& el) {
  switch (e.kind) {
    case zt::kNeedle: {
      const auto& n = reinterpret_cast<const zt::NeedleElement&>(e);
      el["source"] = motion(n.source, n.callback);
      el["reference_point"] = point(n.reference_point);
      json rows = json::array();
      // The table is read only when present, and the row count is capped by both calibration_rows
      // and kCalibrationRows, so a declared count above the limit stops at the limit.
      for (uint32_t i = 0; n.calibration_table != nullptr && i < n.calibration_rows && i < zt::limit::kCalibrationRows; ++i) {
        const zt::NonlinearityRow& row = n.calibration_table[i];
        rows.push_back({{"point", point(row.point)}, {"value", number(row.row_value)}, {"degrees", number(row.row_degrees)}});
      }
      el["calibration"] = std::move(rows);
      el["rate_limit"] = n.rate_limit;
      break;
    }
    case zt::kString: {
      const auto& s = reinterpret_cast<const zt::StringElement&>(e);
      json sources = json::array();
      for (const zt::ModuleVariable& v : s.sources) sources.push_back(v.token);
      el["sources"] = std::move(sources);
      el["callback"] = s.string_callback != nullptr;
      el["box_size"] = point(s.box_size);
      el["text_colour"] = s.text_colour;
      // The face is a fixed-size array that need not end in a null; strnlen stops at the array's
      // end, so a full array yields all sizeof font_face characters.
      el["font"] = {{"face", std::string(s.font_face, strnlen(s.font_face, sizeof s.font_face))},
                    {"weight", s.font_weight},
                    {"charset", s.font_charset}};
      el["text_format"] = s.text_format;
      el["char_count"] = s.char_count;
      break;
    }
    case zt::kSlider: {
      const auto& s = reinterpret_cast<const zt::SliderElement&>(e);
      el["x"] = scaled(s.source_x, s.callback_x, s.scale_x);
      el["y"] = scaled(s.source_y, s.callback_y, s.scale_y);
      break;
    }
    case zt::kIcon: {
      const auto& i = reinterpret_cast<const zt::IconElement&>(e);
      el["source"] = motion(i.source, i.callback);
      el["image_count"] = i.image_count;
      break;
    }
    case zt::kMovingImage: {
      const auto& m = reinterpret_cast<const zt::MovingImageElement&>(e);
      el["x"] = ranged(m.source_x, m.callback_x, m.min_x, m.max_x);
      el["y"] = ranged(m.source_y, m.callback_y, m.min_y, m.max_y);
      break;
    }
    case zt::kSprite: {
      const auto& s = reinterpret_cast<const zt::SpriteElement&>(e);
      el["x"] = scaled(s.source_x, s.callback_x, s.scale_x);
      el["y"] = scaled(s.source_y, s.callback_y, s.scale_y);
      el["angle"] = scaled(s.source_angle, s.callback_angle, s.scale_angle);
      el["texture_scale"] = {number(s.texture_scale[0]), number(s.texture_scale[1])};
      el["texture_words"] = {s.texture_words[0], s.texture_words[1]};
      break;
    }
    default:
      break;
  }
}

// In the 800 layout only icons get extra fields, read through IconElement800, which also carries
// icon_word.
void describe_800(const zt::ElementHeader& e, json& el) {
  if (e.kind != zt::kIcon) return;
  const auto& i = reinterpret_cast<const zt::IconElement800&>(e);
  el["source"] = motion(i.source, i.callback);
  el["image_count"] = i.image_count;
  el["icon_word"] = i.icon_word;
}

json element(const Gauge& g, const Node& node) {
  const zt::ElementHeader& e = *node.element;
  json el = {{"index", node.index},
             {"depth", node.depth},
             {"parent", node.parent},
             {"kind", kind_label(e.kind)},
             {"resource_id", e.resource_id},
             {"position", point(e.position)},
             {"offset", point(e.offset)},
             {"image_flags", e.image_flags},
             {"special_flags", e.special_flags},
             {"failures", failures(e.failure_list)}};
  // The header version selects the layout, so the same kind code is read through different records
  // in 800 and other gauges.
  if (g.header->version == zt::kGaugeVersion800) describe_800(e, el);
  else describe_610(e, el);
  // There is one entry per bitmap id the element declares, and its size comes from the node's
  // bitmap at the same position. The size is null when the node has fewer bitmaps or that slot is
  // empty; for example, three ids with two found bitmaps gives a null size for the third.
  json bitmaps = json::array();
  std::vector<uint32_t> ids = bitmap_ids(g.header->version, e);
  for (std::size_t k = 0; k < ids.size(); ++k) {
    json b = {{"id", ids[k]}};
    if (k < node.bitmaps.size() && node.bitmaps[k] != nullptr) b["size"] = {node.bitmaps[k]->width, node.bitmaps[k]->height};
    else b["size"] = nullptr;
    bitmaps.push_back(std::move(b));
  }
  el["bitmaps"] = std::move(bitmaps);
  return el;
}

// Walks at most kAreaRows rows. Box, cursor, help id, flags, event and callback presence are added
// only for parent and child rows; other rows carry just their type.
json areas(const zt::MouseArea* rows) {
  static const char* const types[] = {"end_of_list", "parent", "child", "end_of_parent"};
  json out = json::array();
  if (rows == nullptr) return out;
  for (std::size_t i = 0; i < zt::limit::kAreaRows; ++i) {
    const zt::MouseArea& row = rows[i];
    // A type outside 0 to 3 is reported as "unknown" and ends the walk.
    bool known = row.area_type >= 0 && row.area_type <= 3;
    json a = {{"type", known ? types[row.area_type] : "unknown"}};
    if (row.area_type == zt::kAreaParent || row.area_type == zt::kAreaChild) {
      a["box"] = {row.box[0], row.box[1], row.box[2], row.box[3]};
      a["cursor"] = row.cursor;
      a["help_id"] = row.help_id;
      a["mouse_flags"] = row.mouse_flags;
      a["event_id"] = row.event_id;
      a["callback"] = row.mouse_callback != nullptr;
    }
    out.push_back(std::move(a));
    // The end-of-list row is itself written before stopping, so one parent row followed by an end
    // row gives two entries.
    if (!known || row.area_type == zt::kAreaEndOfList) break;
  }
  return out;
}

}  // namespace

nlohmann::json describe(const Gauge& g) {
  const zt::GaugeHeader& h = *g.header;
  json elements = json::array();
  for (const Node& node : g.nodes) elements.push_back(element(g, node));
  bool v800 = h.version == zt::kGaugeVersion800;
  // Version 800 gauges carry their mouse area rows in the header; other gauges use the rows held
  // in g.areas.
  const zt::MouseArea* rows = v800 ? h.mouse_areas : g.areas;
  std::size_t images = 0;
  // image_count totals the declared bitmap ids across all elements, while bitmaps_found is the
  // number of bitmaps the gauge holds, so the two can differ.
  for (const Node& node : g.nodes) images += bitmap_ids(h.version, *node.element).size();
  json out = {{"module", g.name},
              {"title", h.title != nullptr ? h.title : ""},
              {"version", h.version},
              {"nominal_width", h.nominal_width},
              {"size", {g.width(), g.height()}},
              {"elements", std::move(elements)},
              {"image_count", images},
              {"bitmaps_found", g.bitmaps.size()},
              {"mouse_areas", areas(rows)}};
  // gauge_callback is reported only for version 800 headers.
  if (v800) out["gauge_callback"] = h.gauge_callback != nullptr;
  return out;
}

}  // namespace panelhost::validate
