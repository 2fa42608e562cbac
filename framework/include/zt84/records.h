#pragma once

// The records through which a module describes its gauge to the panel system. They are a binary
// interface: little-endian, packed on 4-byte boundaries, with 32-bit pointers on the 32-bit
// Windows target (where every offset below is checked). Words marked host-owned are zero in every
// description and belong to the panel system.

#include <cstddef>
#include <cstdint>

#include "zt84/callconv.h"

namespace zt {

struct GaugeHeader;
struct ElementHeader;
struct ModuleVariable;
struct MouseArea;

struct Point {
  int32_t x;
  int32_t y;
};

using Routine = void(ZT84_CALL*)();
using InstallRoutine = void(ZT84_CALL*)(void* resource_handle);
using GenerateRoutine = void(ZT84_CALL*)(uint32_t phase);
using ElementCallback = double(ZT84_CALL*)(ModuleVariable* variable);
using StringCallback = double(ZT84_CALL*)(double value);
using MouseCallback = int32_t(ZT84_CALL*)(Point* point, uint32_t mouse_flags);
// A version-800 gauge's callback: the gauge, the panel system's service number, a word of detail.
using GaugeCallback = void(ZT84_CALL*)(GaugeHeader* gauge, int32_t service_id, uint32_t detail);

enum ElementKind : int32_t {
  kStaticImage = 0,
  kNeedle = 1,
  kString = 2,
  kSlider = 3,
  kIcon = 4,
  kMovingImage = 5,
  kSprite = 6,
};

// image_flags
inline constexpr uint32_t kImageHidden = 0x40000000;
inline constexpr uint32_t kImageSubtreeHidden = 0x02000000;
inline constexpr uint32_t kImageRedraw = 0x80000000;
inline constexpr uint32_t kImageLitTwin = 0x4;
inline constexpr uint32_t kImageColourKey = 0x1;

// Drawing options that a gauge passes on to the panel system with an element; this host draws
// the same with or without them.
inline constexpr uint32_t kImageOption2 = 0x2;
inline constexpr uint32_t kImageOption80 = 0x80;
inline constexpr uint32_t kImageOption4000 = 0x4000;
inline constexpr uint32_t kImageOption8000 = 0x8000;

// mouse_flags and the event bits that the panel system passes to mouse callbacks
inline constexpr uint32_t kMousePress = 0x20000000;
inline constexpr uint32_t kMouseRepeat = 0x00200000;
inline constexpr uint32_t kMouseMove = 0x00800000;
inline constexpr uint32_t kMouseRelease = 0x00080000;  // the button let go, at the end of a drag
// What a child area answers: a knob or step area repeats while held; a lever follows the mouse.
inline constexpr uint32_t kMouseKnob = kMousePress | kMouseRepeat;
inline constexpr uint32_t kMouseLever = kMousePress | kMouseMove;

// cursor of a mouse area row: the panel system's cursor shown over the area
inline constexpr int32_t kCursorNone = -1;     // parents: the cursor of the child under the mouse
inline constexpr int32_t kCursorIncrease = 1;  // the right or lower half of a two-way control
inline constexpr int32_t kCursorDecrease = 2;  // the left or upper half of a two-way control
inline constexpr int32_t kCursorHand = 5;      // switches, push areas and levers

// failure_action: what an element does while a failure that its list names is active (the
// largest action of the active rows applies).
enum FailureAction : int32_t {
  kFailNothing = 0,
  kFailFreeze = 1,  // it keeps what it showed
  kFailZero = 2,    // its values read as 0
  kFailHide = 3,    // it is not drawn
};

// area_type of a mouse area row
inline constexpr int32_t kAreaEndOfList = 0;
inline constexpr int32_t kAreaParent = 1;
inline constexpr int32_t kAreaChild = 2;
inline constexpr int32_t kAreaEndOfParent = 3;

inline constexpr int32_t kGaugeVersion = 610;
// The later generation of gauge header: mouse areas and a gauge callback in the header, and its own
// element record layout (zt84/records800.h).
inline constexpr int32_t kGaugeVersion800 = 800;

#pragma pack(push, 4)

struct ModuleVariable {
  int32_t token;
  uint32_t binding[2];  // host-owned
  double value;
  uint8_t host_data[8];  // host-owned
};

struct FailureRow {
  int32_t failure_key;
  int32_t failure_action;
  int32_t reserved;
};

struct NonlinearityRow {
  Point point;
  double row_value;
  double row_degrees;
};

struct MouseArea {
  int32_t area_type;
  int32_t box[4];  // x, y, width, height
  int32_t cursor;
  uint32_t help_id;
  uint32_t mouse_flags;
  uint32_t event_id;
  MouseCallback mouse_callback;
  uint32_t zero;
};

struct GaugeHeader {
  int32_t version;
  const char* title;
  ElementHeader* const* element_list;  // the root element, then null
  Routine query_routine;
  InstallRoutine install_routine;
  Routine initialize_routine;
  Routine update_routine;
  GenerateRoutine generate_routine;
  Routine draw_routine;
  Routine kill_routine;
  int32_t zero40;
  int32_t nominal_width;
  uint8_t host_owned[32];
  MouseArea* mouse_areas;        // version 800 only; host-owned in version 610
  GaugeCallback gauge_callback;  // version 800 only; host-owned in version 610
};

struct ElementHeader {
  int32_t kind;
  uint32_t resource_id;
  Point position;
  Point previous_position;  // host-owned
  Point offset;
  GaugeHeader* gauge_header;
  ElementHeader* previous_element;  // host-owned
  ElementHeader* const* next_elements;
  const FailureRow* failure_list;
  uint32_t image_flags;
  uint32_t special_flags;
  uint32_t reserved;
};

struct StaticImageElement {
  ElementHeader header;
  void* image;  // host-owned: the loaded bitmap; its 2nd and 3rd words are width and height
  uint8_t host_owned[16];
};

struct NeedleElement {
  ElementHeader header;
  ModuleVariable source;
  ElementCallback callback;
  uint8_t host_owned_92[12];
  Point reference_point;
  const NonlinearityRow* calibration_table;
  uint32_t calibration_rows;
  int32_t rate_limit;
  uint8_t host_owned_124[100];
};

struct StringElement {
  ElementHeader header;
  ModuleVariable sources[3];
  uint8_t host_owned_144[36];
  StringCallback string_callback;
  char* text;  // host-owned: the text buffer, char_count characters and a terminating zero
  uint8_t host_owned_188[4];
  Point box_size;
  uint8_t host_owned_200[8];
  uint32_t text_colour;
  uint8_t host_owned_212[36];
  char font_face[32];
  int32_t font_weight;
  int32_t font_charset;
  uint32_t text_format;
  int32_t char_count;
  uint8_t host_owned_296[16];
};

struct SliderElement {
  ElementHeader header;
  ModuleVariable source_x;
  ElementCallback callback_x;
  double scale_x;
  uint32_t zero100;
  ModuleVariable source_y;
  ElementCallback callback_y;
  double scale_y;
  uint8_t host_owned_144[24];
};

struct IconElement {
  ElementHeader header;
  ModuleVariable source;
  ElementCallback callback;
  uint8_t host_owned_92[20];
  int32_t image_count;
  uint8_t host_owned_116[20];
};

struct MovingImageElement {
  ElementHeader header;
  ModuleVariable source_x;
  ElementCallback callback_x;
  double min_x;
  double max_x;
  uint32_t zero108;
  ModuleVariable source_y;
  ElementCallback callback_y;
  double min_y;
  double max_y;
  uint8_t host_owned_160[88];
};

struct SpriteElement {
  ElementHeader header;
  ModuleVariable source_x;
  ElementCallback callback_x;
  double scale_x;
  ModuleVariable source_y;
  ElementCallback callback_y;
  double scale_y;
  ModuleVariable source_angle;
  ElementCallback callback_angle;
  double scale_angle;
  float texture_scale[2];
  int32_t texture_words[2];
  uint8_t host_owned_196[124];
};

#pragma pack(pop)

// The size of the gauge's background as the install routine hands it to install_mouse_areas:
// the second and third words of the host's image record.
inline Point* image_size(const StaticImageElement& root) {
  return reinterpret_cast<Point*>(static_cast<uint32_t*>(root.image) + 1);
}

#if UINTPTR_MAX == 0xFFFFFFFFu
// The 32-bit layout is the panel system's binary interface.
static_assert(sizeof(ModuleVariable) == 28);
static_assert(offsetof(ModuleVariable, value) == 12 && offsetof(ModuleVariable, host_data) == 20);
static_assert(sizeof(FailureRow) == 12);
static_assert(sizeof(NonlinearityRow) == 24);
static_assert(offsetof(NonlinearityRow, row_value) == 8 && offsetof(NonlinearityRow, row_degrees) == 16);
static_assert(sizeof(MouseArea) == 44);
static_assert(offsetof(MouseArea, box) == 4 && offsetof(MouseArea, cursor) == 20 &&
              offsetof(MouseArea, help_id) == 24 && offsetof(MouseArea, mouse_flags) == 28 &&
              offsetof(MouseArea, event_id) == 32 && offsetof(MouseArea, mouse_callback) == 36);
static_assert(sizeof(GaugeHeader) == 88);
static_assert(offsetof(GaugeHeader, title) == 4 && offsetof(GaugeHeader, element_list) == 8 &&
              offsetof(GaugeHeader, query_routine) == 12 && offsetof(GaugeHeader, kill_routine) == 36 &&
              offsetof(GaugeHeader, zero40) == 40 && offsetof(GaugeHeader, nominal_width) == 44 &&
              offsetof(GaugeHeader, host_owned) == 48 && offsetof(GaugeHeader, mouse_areas) == 80 &&
              offsetof(GaugeHeader, gauge_callback) == 84);
static_assert(sizeof(ElementHeader) == 60);
static_assert(offsetof(ElementHeader, resource_id) == 4 && offsetof(ElementHeader, position) == 8 &&
              offsetof(ElementHeader, previous_position) == 16 && offsetof(ElementHeader, offset) == 24 &&
              offsetof(ElementHeader, gauge_header) == 32 && offsetof(ElementHeader, previous_element) == 36 &&
              offsetof(ElementHeader, next_elements) == 40 && offsetof(ElementHeader, failure_list) == 44 &&
              offsetof(ElementHeader, image_flags) == 48 && offsetof(ElementHeader, special_flags) == 52 &&
              offsetof(ElementHeader, reserved) == 56);
static_assert(sizeof(StaticImageElement) == 80 && offsetof(StaticImageElement, image) == 60);
static_assert(sizeof(NeedleElement) == 224);
static_assert(offsetof(NeedleElement, source) == 60 && offsetof(NeedleElement, callback) == 88 &&
              offsetof(NeedleElement, reference_point) == 104 &&
              offsetof(NeedleElement, calibration_table) == 112 &&
              offsetof(NeedleElement, calibration_rows) == 116 && offsetof(NeedleElement, rate_limit) == 120);
static_assert(sizeof(StringElement) == 312);
static_assert(offsetof(StringElement, sources) == 60 && offsetof(StringElement, string_callback) == 180 &&
              offsetof(StringElement, text) == 184 && offsetof(StringElement, box_size) == 192 &&
              offsetof(StringElement, text_colour) == 208 && offsetof(StringElement, font_face) == 248 &&
              offsetof(StringElement, font_weight) == 280 && offsetof(StringElement, font_charset) == 284 &&
              offsetof(StringElement, text_format) == 288 && offsetof(StringElement, char_count) == 292);
static_assert(sizeof(SliderElement) == 168);
static_assert(offsetof(SliderElement, source_x) == 60 && offsetof(SliderElement, callback_x) == 88 &&
              offsetof(SliderElement, scale_x) == 92 && offsetof(SliderElement, zero100) == 100 &&
              offsetof(SliderElement, source_y) == 104 && offsetof(SliderElement, callback_y) == 132 &&
              offsetof(SliderElement, scale_y) == 136);
static_assert(sizeof(IconElement) == 136);
static_assert(offsetof(IconElement, source) == 60 && offsetof(IconElement, callback) == 88 &&
              offsetof(IconElement, image_count) == 112);
static_assert(sizeof(MovingImageElement) == 248);
static_assert(offsetof(MovingImageElement, source_x) == 60 && offsetof(MovingImageElement, callback_x) == 88 &&
              offsetof(MovingImageElement, min_x) == 92 && offsetof(MovingImageElement, max_x) == 100 &&
              offsetof(MovingImageElement, zero108) == 108 && offsetof(MovingImageElement, source_y) == 112 &&
              offsetof(MovingImageElement, callback_y) == 140 && offsetof(MovingImageElement, min_y) == 144 &&
              offsetof(MovingImageElement, max_y) == 152);
static_assert(sizeof(SpriteElement) == 320);
static_assert(offsetof(SpriteElement, source_x) == 60 && offsetof(SpriteElement, callback_x) == 88 &&
              offsetof(SpriteElement, scale_x) == 92 && offsetof(SpriteElement, source_y) == 100 &&
              offsetof(SpriteElement, callback_y) == 128 && offsetof(SpriteElement, scale_y) == 132 &&
              offsetof(SpriteElement, source_angle) == 140 && offsetof(SpriteElement, callback_angle) == 168 &&
              offsetof(SpriteElement, scale_angle) == 172 && offsetof(SpriteElement, texture_scale) == 180 &&
              offsetof(SpriteElement, texture_words) == 188);
#endif

}  // namespace zt
