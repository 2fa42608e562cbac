#pragma once

// The aircraft subsystems engine's GPS records as the host keeps them in its stead: a navigation
// record and a waypoint table (layout in zt84/gps.h), alive for the host's whole life. The shared
// state block holds their addresses as 32 bits, so on a 64-bit system they are placed below 4 GiB;
// where that cannot be done the records refuse to exist (HostError) rather than hand out an
// address that does not fit. The records start all zero; both start at odd addresses, so their
// fields sit at odd offsets as the packed layout allows.

#include <cstdint>
#include <string>

#include "zt84/block.h"

namespace panelhost {

class GpsRecords {
 public:
  GpsRecords() = default;
  ~GpsRecords();
  GpsRecords(const GpsRecords&) = delete;
  GpsRecords& operator=(const GpsRecords&) = delete;

  // Each setter places the records on first use.
  void set_waypoint_bearing(int32_t degrees);
  void set_ground_speed(int32_t knots);
  void set_waypoint_distance(double miles);
  void set_active_waypoint(int32_t index);
  // Waypoint `index` (0 .. capacity - 1) gets `ident`, at most kIdentLength characters.
  void set_ident(int32_t index, const std::string& ident);

  // Writes both addresses into the block (placing the records first if need be).
  void publish(zt::Block block);

  uint32_t nav_record_address();
  uint32_t waypoint_table_address();

  static constexpr std::size_t kIdentLength = 68;  // and its NUL: the whole 69-byte record

 private:
  uint8_t* nav_record();
  uint8_t* waypoint_table();
  void place();

  uint8_t* region_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace panelhost
