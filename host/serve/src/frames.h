#pragma once

// The windows' pictures on the server's side: a copy of each watched window kept up to date by
// the changed boxes that the flight loop hands over, numbered updates, and what a viewer that
// has update k needs to reach the latest one.

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "panelhost/mouse_areas.h"
#include "panelhost/render.h"

namespace panelhost::serve {

// A lossless PNG image (8-bit RGB: window pictures are opaque) of a box of a picture.
std::string encode_png(const Canvas& picture, const Box& box);

// Boxes to send for a set of changed boxes: those inside another dropped; more than `most` of
// them become the one box that holds them all.
std::vector<Box> merge_boxes(std::vector<Box> boxes, std::size_t most = 24);

// One window's changes of one frame, from the flight loop: the boxes and their pixels.
struct WindowChange {
  int window = 0;
  int width = 0, height = 0;  // the window's picture
  bool whole = false;         // the first picture: every pixel
  std::vector<Box> boxes;
  std::vector<std::vector<uint32_t>> pixels;  // per box, its rows
};

class WindowFeed {
 public:
  static constexpr std::size_t kHistory = 16;  // updates remembered; a viewer further behind gets the whole picture

  void apply(const WindowChange& change, uint32_t frame);
  bool ready() const { return ready_; }
  uint64_t seq() const { return seq_; }
  uint32_t frame() const { return frame_; }
  const Canvas& picture() const { return picture_; }

  // The message that brings a viewer from update `have` (0: nothing) to the latest, and the
  // processor time spent encoding. Each message is made once for the latest update and shared by
  // every viewer that needs it: viewers at the same update get the same bytes, however many.
  std::shared_ptr<const std::string> message_from(uint64_t have, int window, uint64_t* encode_ns);

 private:
  Canvas picture_;
  bool ready_ = false;
  uint64_t seq_ = 0;
  uint32_t frame_ = 0;
  std::deque<std::vector<Box>> history_;  // history_.back() is update seq_
  // The messages made for update seq_, by the update the viewer had (0: the whole picture).
  std::map<uint64_t, std::shared_ptr<const std::string>> made_;
};

}  // namespace panelhost::serve
