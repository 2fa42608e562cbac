// The framework's own logic: the whole-number conversion, block field access, the shared block's
// life as a named mapping and the guarded copy from memory named by address.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "gauge_test.h"
#include "zt84/block.h"
#include "zt84/convert.h"
#include "zt84/platform.h"

namespace {

// trunc_i32 drops the fraction toward zero, turns NaN into 0 and pins anything outside int32 to
// the nearest limit. For example, 2147483648.5 lies above INT32_MAX and gives INT32_MAX, while
// -2147483647.9 is still in range and truncates to -2147483647.
TEST(Conversion, TruncatesTowardZeroAndSaturates) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double in;
    int32_t out;
  } cases[] = {
      {0.0, 0},          {2.9, 2},           {-2.9, -2},          {-0.5, 0},
      {std::nan(""), 0}, {inf, INT32_MAX},   {-inf, INT32_MIN},   {1e300, INT32_MAX},
      {-1e300, INT32_MIN}, {2147483647.0, INT32_MAX}, {2147483646.7, 2147483646}, {-2147483648.0, INT32_MIN},
      {2147483648.5, INT32_MAX}, {-2147483647.9, -2147483647},
  };
  // Streaming c.in names the input of any failing case.
  for (const auto& c : cases) EXPECT_EQ(zt::trunc_i32(c.in), c.out) << c.in;
}

// NaN counts as 0 and is then clamped. In [-4000, 4000] it stays 0; in [10, 20] it is raised to
// the low bound 10.
TEST(Conversion, ClampTakesNanAsZero) {
  EXPECT_EQ(zt::clamp_value(std::nan(""), -4000, 4000), 0.0);
  EXPECT_EQ(zt::clamp_value(std::nan(""), 10, 20), 10.0);
  EXPECT_EQ(zt::clamp_value(5000, -4000, 4000), 4000.0);
  EXPECT_EQ(zt::clamp_value(-std::numeric_limits<double>::infinity(), -4000, 4000), -4000.0);
}

// A default-constructed Block has no bytes behind it, so every read yields zero or an empty string
// and every write is ignored.
TEST(Block, NullBlockReadsZeroAndDropsWrites) {
  zt::Block none;
  none.set(zt::field::bus_powered, 7);
  none.set(zt::field::annunciator_lamps, int8_t{1}, 3);
  EXPECT_EQ(none.get(zt::field::bus_powered), 0);
  EXPECT_EQ(none.get(zt::field::left_fuel_quantity), 0.0);
  EXPECT_EQ(none.get(zt::field::annunciator_lamps, 3), 0);
  EXPECT_EQ(none.text(zt::field::decision_height_text), "");
}

TEST(Block, FieldsSitAtTheirOffsetsUnaligned) {
  uint8_t bytes[zt::kBlockSize] = {};
  zt::Block b(bytes);
  // The expected bytes require little-endian storage with no alignment: the low byte 0x04 lands at
  // 101 and the high byte 0x01 at 104.
  b.set(zt::field::avionic1_on_line, 0x01020304);  // offset 101: odd
  EXPECT_EQ(bytes[101], 0x04);
  EXPECT_EQ(bytes[104], 0x01);
  b.set(zt::field::right_fuel_quantity, 62.5);
  EXPECT_EQ(b.at<double>(32), 62.5);
  // Lamp index 41 lands at byte 147, one byte per lamp, so an index of 42 would reach byte 148,
  // which must stay zero.
  b.set(zt::field::annunciator_lamps, int8_t{1}, 41);
  EXPECT_EQ(bytes[147], 1);
  b.set(zt::field::annunciator_lamps, int8_t{1}, 42);  // beyond the 42 lamps: dropped
  EXPECT_EQ(bytes[148], 0);
  // The typed fields and the by-name table agree.
  for (const zt::FieldInfo& f : zt::kBlockFields) EXPECT_LT(f.offset + f.count, 204u) << f.name;
  // The loop above requires each table entry's offset plus count to stay below 204; these two
  // offsets pin specific fields.
  EXPECT_EQ(zt::field::flood_lights_on.offset, 199u);
  EXPECT_EQ(zt::field::decision_height_text.offset, 178u);
}

TEST(Block, DecisionHeightTextStopsAtItsWidth) {
  uint8_t bytes[zt::kBlockSize] = {};
  zt::Block b(bytes);
  // With 0x41414141, every byte of bearing1_source is nonzero, so a read that ran past the
  // five-byte width would pick up extra characters.
  for (int i = 0; i < 5; ++i) bytes[178 + i] = 'A' + i;  // no terminator within the field
  b.set(zt::field::bearing1_source, 0x41414141);
  EXPECT_EQ(b.text(zt::field::decision_height_text), "ABCDE");
  // Five bytes are copied, including the terminator, so the text ends at the NUL; the check after
  // it confirms the neighbouring field was left alone.
  std::memcpy(bytes + 178, "1234", 5);
  EXPECT_EQ(b.text(zt::field::decision_height_text), "1234");
  EXPECT_EQ(b.get(zt::field::bearing1_source), 0x41414141);
}

class SharedBlock : public ::testing::Test {
 protected:
  void SetUp() override { zt84test::use_private_block(); }
  // shm_open expects the name with a leading slash, so one is prefixed to block_name().
  static std::string object() { return std::string("/") + zt::platform::block_name(); }
};

TEST_F(SharedBlock, TwoOpenersShareBytesAndTheLastCloseRemovesIt) {
  zt::platform::SharedMapping a, b;
  auto* pa = static_cast<uint8_t*>(zt::platform::open_block(a));
  auto* pb = static_cast<uint8_t*>(zt::platform::open_block(b));
  ASSERT_NE(pa, nullptr);
  ASSERT_NE(pb, nullptr);
  // A new block reads as zero at its start and at index 1022.
  EXPECT_EQ(pa[0], 0);
  EXPECT_EQ(pa[1022], 0);
  pa[170] = 3;
  EXPECT_EQ(pb[170], 3);
  // Closing resets both the view and the handle to null, while b keeps its mapping.
  zt::platform::close_block(a);
  EXPECT_EQ(a.view, nullptr);
  EXPECT_EQ(a.handle, nullptr);
  EXPECT_EQ(pb[170], 3);  // still alive for the other user
  zt::platform::SharedMapping c;
  auto* pc = static_cast<uint8_t*>(zt::platform::open_block(c));
  EXPECT_EQ(pc[170], 3);
  zt::platform::close_block(c);
  zt::platform::close_block(b);
  // Gone with its last user: the next opener starts afresh.
  int fd = shm_open(object().c_str(), O_RDONLY, 0);
  // A failed open shows the name was removed when the last user closed.
  EXPECT_LT(fd, 0);
  // Closing the descriptor if the open did succeed keeps a failing run from leaking it.
  if (fd >= 0) close(fd);
  zt::platform::SharedMapping d;
  auto* pd = static_cast<uint8_t*>(zt::platform::open_block(d));
  ASSERT_NE(pd, nullptr);
  EXPECT_EQ(pd[170], 0);
  zt::platform::close_block(d);
}

TEST_F(SharedBlock, ALeftoverBlockIsStartedAfresh) {
  // A block left by a run that died: the name exists with state, and nobody holds it.
  int fd = shm_open(object().c_str(), O_RDWR | O_CREAT, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, zt::kBlockSize), 0);
  uint8_t stale = 9;
  ASSERT_EQ(pwrite(fd, &stale, 1, 0), 1);
  close(fd);
  zt::platform::SharedMapping m;
  auto* p = static_cast<uint8_t*>(zt::platform::open_block(m));
  ASSERT_NE(p, nullptr);
  // open_block must reset the leftover contents to zero rather than reuse them.
  EXPECT_EQ(p[0], 0);
  zt::platform::close_block(m);
}

TEST_F(SharedBlock, AnUnusableNameGivesANullBlock) {
  for (const char* name : {"", "a/b", "../x"}) {
    // Each name overwrites ZT84_BLOCK_NAME. close_block must also accept a mapping whose open
    // failed.
    setenv("ZT84_BLOCK_NAME", name, 1);
    zt::platform::SharedMapping m;
    EXPECT_EQ(zt::platform::open_block(m), nullptr) << name;
    zt::platform::close_block(m);
  }
}

TEST(GuardedCopy, CopiesReadableBytesAndRefusesTheRest) {
  // A readable page with known bytes, then a page that faults when read.
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  // Two anonymous pages are mapped: the first will hold data and the second will be made
  // unreadable.
  auto* p = static_cast<uint8_t*>(mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(p, MAP_FAILED);
  // The pattern i * 7 + 1 differs from the zeroed copy buffer, so the memcmp below would notice a
  // copy that did nothing.
  for (std::size_t i = 0; i < page; ++i) p[i] = static_cast<uint8_t>(i * 7 + 1);
  ASSERT_EQ(mprotect(p + page, page, PROT_NONE), 0);
  // end is the first byte of the unreadable page. A copy of 69 bytes from end - 69 stops just
  // short of it, while the same size from end - 68 touches one protected byte and must be refused
  // whole.
  const uintptr_t end = reinterpret_cast<uintptr_t>(p + page);
  const struct {
    const char* what;
    uintptr_t address;
    std::size_t size;
    bool copied;
  } cases[] = {
      {"within the readable page", reinterpret_cast<uintptr_t>(p) + 3, 102, true},
      {"up to the readable page's last byte", end - 69, 69, true},
      {"one byte into the unreadable page", end - 68, 69, false},
      {"wholly in the unreadable page", end + 8, 16, false},
      {"null", 0, 4, false},
      {"a low address nothing maps", 4096, 4, false},
      {"wrapping past the end of the address space", UINTPTR_MAX - 2, 8, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The buffer holds 128 bytes, which exceeds the largest size a copying case uses (102).
    uint8_t copy[128] = {};
    EXPECT_EQ(zt::platform::copy_memory(copy, c.address, c.size), c.copied);
    if (c.copied) {
      EXPECT_EQ(std::memcmp(copy, reinterpret_cast<const void*>(c.address), c.size), 0);
    }
  }
  // Both pages are unmapped together, the protected one included.
  munmap(p, 2 * page);
}

}  // namespace
