#pragma once

// The shared state block: 1023 bytes of named shared memory that the aircraft subsystems engine
// fills and every panel module maps. Fields are packed with no alignment and little-endian, so
// they are read and written by copying bytes. A null block (it could not be opened) reads as a
// fresh, all-zero block and drops writes.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace zt {

inline constexpr std::size_t kBlockSize = 1023;
inline constexpr const char* kBlockName = "Zt84V600";

enum class FieldType { i32, u8, f64, address, text };

template <typename T, std::size_t Offset, std::size_t Count = 1>
struct BlockField {
  using type = T;
  static constexpr std::size_t offset = Offset;
  static constexpr std::size_t count = Count;
};

namespace field {
inline constexpr BlockField<int32_t, 0> bus_powered{};
inline constexpr BlockField<int32_t, 4> engine_display_blank{};
inline constexpr BlockField<int32_t, 8> lamp_test{};
inline constexpr BlockField<double, 24> left_fuel_quantity{};
inline constexpr BlockField<double, 32> right_fuel_quantity{};
inline constexpr BlockField<uint8_t, 74> battery_on_line{};
inline constexpr BlockField<uint8_t, 87> panel_lights_hold{};
inline constexpr BlockField<int32_t, 88> generators_on_line{};
inline constexpr BlockField<int8_t, 100> gen2_switch{};
inline constexpr BlockField<int32_t, 101> avionic1_on_line{};
inline constexpr BlockField<int8_t, 106, 42> annunciator_lamps{};
inline constexpr BlockField<uint8_t, 150> gps_valid{};
inline constexpr BlockField<uint32_t, 151> gps_nav_record{};
inline constexpr BlockField<uint32_t, 155> gps_waypoint_table{};
inline constexpr BlockField<uint8_t, 159> radio_alt_zero{};
inline constexpr BlockField<uint8_t, 160> altsel_vs_mode{};
inline constexpr BlockField<uint8_t, 161> altsel_blanked{};
inline constexpr BlockField<int32_t, 162> altsel_vs_time{};
inline constexpr BlockField<int32_t, 166> altsel_blink_time{};
inline constexpr BlockField<int32_t, 170> nav_source{};
inline constexpr BlockField<int32_t, 174> decision_height{};
inline constexpr BlockField<char, 178, 5> decision_height_text{};
inline constexpr BlockField<int32_t, 183> bearing1_source{};
inline constexpr BlockField<int32_t, 187> bearing2_source{};
inline constexpr BlockField<int32_t, 195> panel_lights_on{};
inline constexpr BlockField<int32_t, 199> flood_lights_on{};
}  // namespace field

// Every named field, for tools that address fields by name.
struct FieldInfo {
  const char* name;
  std::size_t offset;
  FieldType type;
  std::size_t count;
};

inline constexpr FieldInfo kBlockFields[] = {
    {"bus_powered", 0, FieldType::i32, 1},
    {"engine_display_blank", 4, FieldType::i32, 1},
    {"lamp_test", 8, FieldType::i32, 1},
    {"left_fuel_quantity", 24, FieldType::f64, 1},
    {"right_fuel_quantity", 32, FieldType::f64, 1},
    {"battery_on_line", 74, FieldType::u8, 1},
    {"panel_lights_hold", 87, FieldType::u8, 1},
    {"generators_on_line", 88, FieldType::i32, 1},
    {"gen2_switch", 100, FieldType::u8, 1},
    {"avionic1_on_line", 101, FieldType::i32, 1},
    {"annunciator_lamps", 106, FieldType::u8, 42},
    {"gps_valid", 150, FieldType::u8, 1},
    {"gps_nav_record", 151, FieldType::address, 1},
    {"gps_waypoint_table", 155, FieldType::address, 1},
    {"radio_alt_zero", 159, FieldType::u8, 1},
    {"altsel_vs_mode", 160, FieldType::u8, 1},
    {"altsel_blanked", 161, FieldType::u8, 1},
    {"altsel_vs_time", 162, FieldType::i32, 1},
    {"altsel_blink_time", 166, FieldType::i32, 1},
    {"nav_source", 170, FieldType::i32, 1},
    {"decision_height", 174, FieldType::i32, 1},
    {"decision_height_text", 178, FieldType::text, 5},
    {"bearing1_source", 183, FieldType::i32, 1},
    {"bearing2_source", 187, FieldType::i32, 1},
    {"panel_lights_on", 195, FieldType::i32, 1},
    {"flood_lights_on", 199, FieldType::i32, 1},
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
