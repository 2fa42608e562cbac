#pragma once

// The shared state block: 1023 bytes of named shared memory that the aircraft subsystems engine
// fills and every panel module maps. Fields are packed with no alignment and little-endian, so
// they are read and written by copying bytes. A null block (it could not be opened) reads as a
// fresh, all-zero block and drops writes.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

namespace zt {

inline constexpr std::size_t kBlockSize = 1023;
inline constexpr const char* kBlockName = "Zt84V600";

// Every named field, once: name, element type, byte offset, entries. The typed accessors
// (zt::field::name) and the by-name table (kBlockFields) are both made from this list. Bytes read
// as signed (annunciator_lamps, gen2_switch) are int8_t; char fields are text.
#define ZT84_BLOCK_FIELDS(X)                      \
  X(bus_powered, int32_t, 0, 1)                   \
  X(engine_display_blank, int32_t, 4, 1)          \
  X(lamp_test, int32_t, 8, 1)                     \
  X(left_fuel_quantity, double, 24, 1)            \
  X(right_fuel_quantity, double, 32, 1)           \
  X(battery_on_line, uint8_t, 74, 1)              \
  X(panel_lights_hold, uint8_t, 87, 1)            \
  X(generators_on_line, int32_t, 88, 1)           \
  X(gen2_switch, int8_t, 100, 1)                  \
  X(avionic1_on_line, int32_t, 101, 1)            \
  X(annunciator_lamps, int8_t, 106, 42)           \
  X(gps_valid, uint8_t, 150, 1)                   \
  X(gps_nav_record, uint32_t, 151, 1)             \
  X(gps_waypoint_table, uint32_t, 155, 1)         \
  X(radio_alt_zero, uint8_t, 159, 1)              \
  X(altsel_vs_mode, uint8_t, 160, 1)              \
  X(altsel_blanked, uint8_t, 161, 1)              \
  X(altsel_vs_time, int32_t, 162, 1)              \
  X(altsel_blink_time, int32_t, 166, 1)           \
  X(nav_source, int32_t, 170, 1)                  \
  X(decision_height, int32_t, 174, 1)             \
  X(decision_height_text, char, 178, 5)           \
  X(bearing1_source, int32_t, 183, 1)             \
  X(bearing2_source, int32_t, 187, 1)             \
  X(panel_lights_on, int32_t, 195, 1)             \
  X(flood_lights_on, int32_t, 199, 1)

// How a field's bytes are read: i32, u8 and i8 numbers, f64, a u32 address, or char text.
enum class FieldType { i32, u8, i8, f64, address, text };

template <typename T>
constexpr FieldType field_type_of() {
  if constexpr (std::is_same_v<T, int32_t>) return FieldType::i32;
  else if constexpr (std::is_same_v<T, uint8_t>) return FieldType::u8;
  else if constexpr (std::is_same_v<T, int8_t>) return FieldType::i8;
  else if constexpr (std::is_same_v<T, double>) return FieldType::f64;
  else if constexpr (std::is_same_v<T, uint32_t>) return FieldType::address;
  else {
    static_assert(std::is_same_v<T, char>, "a block field is i32, u8, i8, f64, a u32 address or char text");
    return FieldType::text;
  }
}

template <typename T, std::size_t Offset, std::size_t Count = 1>
struct BlockField {
  using type = T;
  static constexpr std::size_t offset = Offset;
  static constexpr std::size_t count = Count;
};

namespace field {
#define ZT84_TYPED_FIELD(name, type, offset, count) inline constexpr BlockField<type, offset, count> name{};
ZT84_BLOCK_FIELDS(ZT84_TYPED_FIELD)
#undef ZT84_TYPED_FIELD
}  // namespace field

// Every named field, for tools that address fields by name.
struct FieldInfo {
  const char* name;
  std::size_t offset;
  FieldType type;
  std::size_t count;  // entries
  std::size_t size;   // bytes per entry
};

inline constexpr FieldInfo kBlockFields[] = {
#define ZT84_FIELD_INFO(name, type, offset, count) {#name, offset, field_type_of<type>(), count, sizeof(type)},
    ZT84_BLOCK_FIELDS(ZT84_FIELD_INFO)
#undef ZT84_FIELD_INFO
};

// A view of one mapping of the block (or of none).
class Block {
 public:
  constexpr explicit Block(uint8_t* base = nullptr) : base_(base) {}

  uint8_t* base() const { return base_; }

  template <typename T, std::size_t O, std::size_t N>
  T get(BlockField<T, O, N>, std::size_t index = 0) const {
    T value{};
    if (base_ != nullptr && index < N) std::memcpy(&value, base_ + O + index * sizeof(T), sizeof(T));
    return value;
  }

  template <typename T, std::size_t O, std::size_t N>
  void set(BlockField<T, O, N>, T value, std::size_t index = 0) const {
    if (base_ != nullptr && index < N) std::memcpy(base_ + O + index * sizeof(T), &value, sizeof(T));
  }

  // A text field up to its first NUL or its full width, whichever comes first.
  template <std::size_t O, std::size_t N>
  std::string text(BlockField<char, O, N>) const {
    if (base_ == nullptr) return {};
    const char* p = reinterpret_cast<const char*>(base_ + O);
    std::size_t n = 0;
    while (n < N && p[n] != '\0') ++n;
    return std::string(p, n);
  }

  // Raw access by offset; out-of-range offsets read 0 and drop writes.
  template <typename T>
  T at(std::size_t offset) const {
    T value{};
    if (base_ != nullptr && offset + sizeof(T) <= kBlockSize) std::memcpy(&value, base_ + offset, sizeof(T));
    return value;
  }
  template <typename T>
  void put(std::size_t offset, T value) const {
    if (base_ != nullptr && offset + sizeof(T) <= kBlockSize) std::memcpy(base_ + offset, &value, sizeof(T));
  }

 private:
  uint8_t* base_;
};

}  // namespace zt
