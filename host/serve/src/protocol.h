#pragma once

// The messages between the server and a viewer.
//
// Viewer to server, text, one JSON object each (at most Limits::message_bytes):
//   {"t":"show","windows":[0,2]}           the windows it shows (replaces the last choice)
//   {"t":"ack"}                            it drew the oldest picture not yet acknowledged
//   {"t":"press"|"drag"|"release"|"move","w":N,"x":X,"y":Y}
//                                          the mouse, at a point of window N in its own units;
//                                          "move" is the pointer without a button (cursor, help)
// Anything else (binary, not JSON, other keys or types, numbers out of range) closes the viewer.
//
// Server to viewer, text:
//   {"t":"panel","rate":18,"windows":[{"n":0,"title":..,"ident":..,"width":W,"height":H,"visible":true}]}
//   {"t":"under","cursor":"arrow"|"up_down"|"left_right"|"hand","help":TEXT}
// and binary, one window's picture (whole, or its changed boxes), little-endian:
//   u8 kind (1), u8 0, u16 window, u32 frame, u16 box count, u16 0,
//   per box: u16 x, u16 y, u16 w, u16 h, u32 PNG bytes; then the PNG images in the same order.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "panelhost/mouse_areas.h"
#include "panelhost/pointer_info.h"

namespace panelhost::serve {

enum class InputKind { show, ack, press, drag, release, move };

struct Input {
  InputKind kind = InputKind::ack;
  int window = -1;
  double x = 0, y = 0;
  std::vector<int> windows;  // show
};

// A viewer's text message, or nothing when it is not one of the above (with the reason).
std::optional<Input> parse_input(std::string_view text, int window_count, std::string* why);

// The header and box table of a picture message; `pngs` are the boxes' images.
std::string picture_message(int window, uint32_t frame, const std::vector<Box>& boxes,
                            const std::vector<std::string>& pngs);

std::string under_message(const panel::PointerInfo& info);

}  // namespace panelhost::serve
