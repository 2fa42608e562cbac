/*
 * Keeps a server-side copy of each watched window's picture and turns its updates into messages
 * for viewers. apply() copies a frame's changed boxes into the copy, numbers the update in seq_,
 * records its boxes in a history of at most kHistory entries and forgets the messages made for the
 * previous update. message_from() gathers the boxes of every update a viewer lacks, trims them
 * with merge_boxes(), encodes each as a PNG image with encode_png() and wraps them with
 * picture_message(), caching the result in made_ until the next apply().
 */
#include "frames.h"

#include <png.h>

#include <algorithm>
#include <ctime>
#include <stdexcept>

#include "protocol.h"

namespace panelhost::serve {
namespace {

// Deflate's fast levels: the boxes are small and change every frame.
constexpr int kCompression = 3;

// libpng's write callback: each chunk of encoded bytes is appended to the string given as the io
// pointer in png_set_write_fn().
void append(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), size);
}

// The bytes go straight into the string, so a flush has nothing to do.
void flush(png_structp) {}

// Processor time of the calling thread only, so encode_ns counts this thread's encoding and not
// time spent waiting.
uint64_t thread_cpu_ns() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
}

}  // namespace

std::string encode_png(const Canvas& picture, const Box& box) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) throw std::runtime_error("PNG encoder: out of memory");
  png_infop info = png_create_info_struct(png);
  std::vector<png_byte> row(static_cast<std::size_t>(box.w) * 3);
  // libpng reports any later error by jumping back here; the structs are then freed and the
  // failure becomes an exception.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    throw std::runtime_error("PNG encoder failed");
  }
  png_set_write_fn(png, &out, append, flush);
  png_set_compression_level(png, kCompression);
  png_set_IHDR(png, info, static_cast<png_uint_32>(box.w), static_cast<png_uint_32>(box.h), 8, PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // The box must lie inside the picture: rows are read at a stride of picture.width from column
  // box.x without checks.
  for (int y = box.y; y < box.y + box.h; ++y) {
    const uint32_t* src = picture.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) + box.x;
    for (int x = 0; x < box.w; ++x) {
      // Opaque pixels: premultiplied and straight colour are the same.
      row[static_cast<std::size_t>(x) * 3] = static_cast<png_byte>(src[x] >> 16);
      row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<png_byte>(src[x] >> 8);
      row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<png_byte>(src[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

std::vector<Box> merge_boxes(std::vector<Box> boxes, std::size_t most) {
  auto inside = [](const Box& a, const Box& b) {
    return a.x >= b.x && a.y >= b.y && a.x + a.w <= b.x + b.w && a.y + a.h <= b.y + b.h;
  };
  std::vector<Box> kept;
  for (std::size_t i = 0; i < boxes.size(); ++i) {
    bool covered = false;
    for (std::size_t j = 0; j < boxes.size() && !covered; ++j)
      if (j != i && inside(boxes[i], boxes[j]) && (!inside(boxes[j], boxes[i]) || j < i)) covered = true;
    if (!covered && boxes[i].w > 0 && boxes[i].h > 0) kept.push_back(boxes[i]);
  }
  // Nothing kept returns here too, so front() below always has a box.
  if (kept.size() <= most) return kept;
  Box all = kept.front();
  for (const Box& b : kept) {
    // The union of all boxes: (0,0,4,4) and (10,2,3,3) give x1 = 13, y1 = 5, so (0,0,13,5).
    int x1 = std::max(all.x + all.w, b.x + b.w), y1 = std::max(all.y + all.h, b.y + b.h);
    all.x = std::min(all.x, b.x);
    all.y = std::min(all.y, b.y);
    all.w = x1 - all.x;
    all.h = y1 - all.y;
  }
  return {all};
}

void WindowFeed::apply(const WindowChange& change, uint32_t frame) {
  // Until a whole picture arrives there is nothing to apply changes to.
  if (!ready_ && !change.whole) return;  // changes to a picture it does not have
  if (change.whole || picture_.width != change.width || picture_.height != change.height) {
    picture_.reset(change.width, change.height);
    // A new size also starts over, and no viewer can then step from an older update by boxes.
    history_.clear();  // a viewer behind this gets the whole picture
  }
  for (std::size_t i = 0; i < change.boxes.size(); ++i) {
    const Box& b = change.boxes[i];
    for (int y = 0; y < b.h; ++y)
      std::copy_n(change.pixels[i].data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(b.w), b.w,
                  picture_.pixels.data() + static_cast<std::size_t>(b.y + y) * static_cast<std::size_t>(picture_.width) + b.x);
  }
  ready_ = true;
  ++seq_;
  frame_ = frame;
  // An empty entry marks a whole picture, which message_from() cannot step across by boxes.
  history_.push_back(change.whole ? std::vector<Box>{} : change.boxes);
  while (history_.size() > kHistory) history_.pop_front();
  // Messages made for the previous update no longer reach the latest one.
  made_.clear();
}

std::shared_ptr<const std::string> WindowFeed::message_from(uint64_t have, int window, uint64_t* encode_ns) {
  const uint64_t start = thread_cpu_ns();
  auto timed = [&](std::shared_ptr<const std::string> m) {
    if (encode_ns != nullptr) *encode_ns += thread_cpu_ns() - start;
    return m;
  };
  // Updates since `have` that the history holds: their boxes; else the whole picture. The
  // history entry of a whole picture is empty, and a step across it takes the whole picture.
  const uint64_t behind = seq_ - have;
  std::vector<Box> boxes;
  // With seq_ 10, have 7 and 16 entries, the last three entries (updates 10, 9 and 8) are joined;
  // have 0, or more updates behind than remembered, takes the whole picture.
  bool whole = have == 0 || behind > history_.size();
  for (uint64_t k = 0; !whole && k < behind; ++k) {
    const auto& step = history_[history_.size() - 1 - k];
    if (step.empty()) whole = true;
    boxes.insert(boxes.end(), step.begin(), step.end());
  }
  // Every viewer needing the whole picture shares key 0, whatever update it had.
  const uint64_t key = whole ? 0 : have;
  // A cached message returns untimed, so encode_ns grows only by real encoding.
  if (auto made = made_.find(key); made != made_.end()) return made->second;
  if (whole) boxes = {Box{0, 0, picture_.width, picture_.height}};
  boxes = merge_boxes(std::move(boxes));
  std::vector<std::string> pngs;
  pngs.reserve(boxes.size());
  for (const Box& b : boxes) pngs.push_back(encode_png(picture_, b));
  auto m = std::make_shared<const std::string>(picture_message(window, frame_, boxes, pngs));
  made_[key] = m;
  return timed(std::move(m));
}

}  // namespace panelhost::serve
