#pragma once

// The GPS records of the aircraft subsystems engine: a navigation record and a table of waypoint
// records, owned by the engine in the panel's own process and reached through the 32-bit
// addresses it stores in the shared state block (gps_nav_record, gps_waypoint_table). Both are
// packed and little-endian, so their fields are read by copying bytes. A null address reads as
// no GPS data.
//
// A gauge never reads through those addresses directly: the block's bytes may hold anything, so it
// copies a record into its own buffer with read_nav_record and read_waypoint_ident, which answer
// "no record" for an address that names no readable memory instead of faulting.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "zt84/platform.h"

namespace zt::gps {

// Navigation record: byte offsets of the fields the panel reads.
inline constexpr std::size_t kWaypointBearing = 46;   // i32, whole degrees
inline constexpr std::size_t kGroundSpeed = 58;       // i32, whole knots
inline constexpr std::size_t kWaypointDistance = 62;  // f64, nautical miles
inline constexpr std::size_t kActiveWaypoint = 98;    // i32, index into the waypoint table
inline constexpr std::size_t kNavRecordSize = 102;

// Waypoint table: records of 69 bytes, the identifier as NUL-terminated text at byte 0.
inline constexpr std::size_t kWaypointSize = 69;
// The records the host's stand-in for the engine places (its `gps ident` commands); the gauges read
// any index whose record lies in the 32-bit address space.
inline constexpr int32_t kWaypointCapacity = 1000;

// The record at a 32-bit address of this process; null for address 0.
inline const uint8_t* record_at(uint32_t address) {
  return reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(address));
}

template <typename T>
T load(const uint8_t* record, std::size_t offset) {
  T value{};
  if (record != nullptr) std::memcpy(&value, record + offset, sizeof value);
  return value;
}

template <typename T>
void store(uint8_t* record, std::size_t offset, T value) {
  std::memcpy(record + offset, &value, sizeof value);
}

// The identifier of waypoint `index` in the table at `table`, or null when there is no table or
// the index names no waypoint. The text ends at its NUL or at the end of the record.
inline const char* waypoint_ident(const uint8_t* table, int32_t index) {
  if (table == nullptr || index < 0 || index >= kWaypointCapacity) return nullptr;
  return reinterpret_cast<const char*>(table + kWaypointSize * static_cast<std::size_t>(index));
}

// A gauge's copy of the navigation record; `present` is false when the address was null or its
// bytes could not be read, and the fields then read as zero.
struct NavRecord {
  bool present = false;
  uint8_t bytes[kNavRecordSize] = {};

  template <typename T>
  T get(std::size_t offset) const {
    return load<T>(bytes, offset);
  }
};

inline NavRecord read_nav_record(uint32_t address) {
  NavRecord record;
  record.present = platform::copy_memory(record.bytes, address, kNavRecordSize);
  if (!record.present) std::memset(record.bytes, 0, sizeof record.bytes);
  return record;
}

// A gauge's copy of a waypoint's identifier: always NUL-terminated; empty when there is no table,
// the index is negative or the record cannot be read.
struct WaypointIdent {
  char text[kWaypointSize + 1] = {};
};

inline WaypointIdent read_waypoint_ident(uint32_t table, int32_t index) {
  WaypointIdent ident;
  // Any record of the table: its size is the engine's; one beyond the address space is not there.
  if (table == 0 || index < 0) return ident;
  // The record lies wholly within the 32-bit address space or is not there.
  const uint64_t address = uint64_t{table} + kWaypointSize * static_cast<uint64_t>(index);
  if (address + kWaypointSize > (uint64_t{1} << 32) ||
      !platform::copy_memory(ident.text, static_cast<uintptr_t>(address), kWaypointSize)) {
    ident.text[0] = '\0';
    return ident;
  }
  ident.text[kWaypointSize] = '\0';
  return ident;
}

}  // namespace zt::gps
