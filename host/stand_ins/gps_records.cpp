/*
 * Keeps the GPS navigation record and the waypoint table in one anonymous, zero-filled region
 * mapped below 4 GiB, so that their addresses fit the 32-bit fields of the shared state block. The
 * region is mapped lazily: every accessor goes through place(), which maps it once and throws
 * HostError if no low mapping can be had. The destructor unmaps it. Setters write fields through
 * zt::gps::store at offsets within the navigation record, and publish() writes the two truncated
 * addresses into a block.
 */
#include "panelhost/gps_records.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#endif

#include <cstring>

#include "panelhost/host_error.h"
#include "zt84/gps.h"

namespace panelhost {
namespace {

constexpr std::size_t kNavOffset = 1;  // odd, as the packed records may be
// The table begins 131 bytes into the region, which is also an odd address, 130 bytes after the
// navigation record's start.
constexpr std::size_t kTableOffset = 131;
// The region ends just after the last waypoint record: kWaypointCapacity records of kWaypointSize
// bytes each.
constexpr std::size_t kRegionSize =
    kTableOffset + zt::gps::kWaypointSize * static_cast<std::size_t>(zt::gps::kWaypointCapacity);
constexpr uint64_t kAddressLimit = uint64_t{1} << 32;

// Holds when p + size is at most 2^32. For example, 0x1000 bytes at 0xFFFFF000 fit, but the same
// bytes at 0xFFFFF001 do not.
bool fits(const void* p, std::size_t size) {
  return reinterpret_cast<uintptr_t>(p) + size <= kAddressLimit;
}

// Anonymous zero pages wholly below 4 GiB, or null.
#if defined(_WIN32)
uint8_t* map_low(std::size_t size) {
  // VirtualAlloc chooses the address. If the block reaches past 4 GiB it is released and null is
  // returned.
  void* p = VirtualAlloc(nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (p != nullptr && !fits(p, size)) {
    VirtualFree(p, 0, MEM_RELEASE);
    p = nullptr;
  }
  return static_cast<uint8_t*>(p);
}

void unmap_low(uint8_t* region, std::size_t) { VirtualFree(region, 0, MEM_RELEASE); }
#else
uint8_t* map_low(std::size_t size) {
#if UINTPTR_MAX > 0xFFFFFFFFu
#if defined(MAP_32BIT)
  // MAP_32BIT asks the kernel for a low address. The result is still tested with fits() and
  // unmapped if it reaches past 4 GiB.
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
  if (p != MAP_FAILED) {
    if (fits(p, size)) return static_cast<uint8_t*>(p);
    munmap(p, size);
  }
#endif
  // Ask for free places below 4 GiB one after another.
  for (uintptr_t hint = 0x10000000; hint + size <= kAddressLimit; hint += 0x10000000) {
    // MAP_FIXED_NOREPLACE fails instead of replacing an existing mapping, so a taken hint just
    // moves on to the next 0x10000000 step.
    void* q = mmap(reinterpret_cast<void*>(hint), size, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (q == MAP_FAILED) continue;
    // A kernel that does not know the flag may treat the address as a mere hint, so the mapping is
    // used only if it landed exactly there.
    if (q == reinterpret_cast<void*>(hint) && fits(q, size)) return static_cast<uint8_t*>(q);
    munmap(q, size);
  }
  return nullptr;
#else
  // On a 32-bit system every address lies below 4 GiB, so any mapping will do.
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return p != MAP_FAILED ? static_cast<uint8_t*>(p) : nullptr;
#endif
}

void unmap_low(uint8_t* region, std::size_t size) { munmap(region, size); }
#endif

}  // namespace

GpsRecords::~GpsRecords() {
  if (region_ != nullptr) unmap_low(region_, size_);
}

void GpsRecords::place() {
  // Once mapped, the region stays for the object's life, so addresses already handed out stay
  // valid.
  if (region_ != nullptr) return;
  region_ = map_low(kRegionSize);
  if (region_ == nullptr)
    throw HostError("the GPS records cannot be placed below 4 GiB, where the shared state block's 32-bit addresses reach");
  // size_ is set only after success, so the destructor unmaps exactly what was mapped.
  size_ = kRegionSize;
}

uint8_t* GpsRecords::nav_record() {
  place();
  return region_ + kNavOffset;
}

uint8_t* GpsRecords::waypoint_table() {
  place();
  return region_ + kTableOffset;
}

// The cast drops the upper half of the address, which place() has made zero.
uint32_t GpsRecords::nav_record_address() { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(nav_record())); }

uint32_t GpsRecords::waypoint_table_address() {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(waypoint_table()));
}

void GpsRecords::set_waypoint_bearing(int32_t degrees) {
  zt::gps::store(nav_record(), zt::gps::kWaypointBearing, degrees);
}

void GpsRecords::set_ground_speed(int32_t knots) { zt::gps::store(nav_record(), zt::gps::kGroundSpeed, knots); }

void GpsRecords::set_waypoint_distance(double miles) {
  zt::gps::store(nav_record(), zt::gps::kWaypointDistance, miles);
}

void GpsRecords::set_active_waypoint(int32_t index) {
  zt::gps::store(nav_record(), zt::gps::kActiveWaypoint, index);
}

void GpsRecords::set_ident(int32_t index, const std::string& ident) {
  if (index < 0 || index >= zt::gps::kWaypointCapacity)
    throw HostError("waypoint " + std::to_string(index) + " is outside the table (0 to " +
                    std::to_string(zt::gps::kWaypointCapacity - 1) + ")");
  if (ident.size() > kIdentLength)
    throw HostError("a waypoint identifier holds at most " + std::to_string(kIdentLength) + " characters");
  uint8_t* record = waypoint_table() + zt::gps::kWaypointSize * static_cast<std::size_t>(index);
  // Zeroing the whole record first clears any longer identifier left from before. It also leaves a
  // NUL after the new one, since ident is at most kIdentLength bytes.
  std::memset(record, 0, zt::gps::kWaypointSize);
  std::memcpy(record, ident.data(), ident.size());
}

// Reading the addresses places the records if they are not yet placed, so this can throw
// HostError.
void GpsRecords::publish(zt::Block block) {
  block.set(zt::field::gps_nav_record, nav_record_address());
  block.set(zt::field::gps_waypoint_table, waypoint_table_address());
}

}  // namespace panelhost
