// The second-ADF binding on its own: each entry point with the library absent, partial and
// present, loading once on first use, no retry after a failed load, and Adf2Deactivate's release.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "panelhost/adf2_stand_in.h"
#include "zt84/adf2.h"

namespace {

std::string library_file;
const char* library_name() { return library_file.c_str(); }

class Adf2BindingTest : public ::testing::Test {
 protected:
  // The stand-in, as the host controls it: a station with every answer set.
  void SetUp() override {
    setenv("ZT84_ADF2_LIBRARY", ZT84_ADF2_STAND_IN_PATH, 1);
    receiver.set_signal(3);
    receiver.set_relative_bearing(41.5);
    receiver.set_magnetic_bearing(131.5);
    receiver.set_true_bearing(128.25);
    receiver.set_id("LWM");
    receiver.set_distance(17.75);
  }

  panelhost::Adf2StandIn receiver;
  zt::Adf2Binding binding{&library_name};
};

// Every operation that answers a number, with the fallback's answer and the stand-in's.
struct Answer {
  const char* name;
  std::function<double(zt::Adf2Binding&)> call;
  double fallback;
  double station;
};

const Answer kAnswers[] = {
    {"Adf2IsActive", [](zt::Adf2Binding& b) { return b.Adf2IsActive(); }, 0, 0},
    {"Adf2Frequency", [](zt::Adf2Binding& b) { return b.Adf2Frequency(); }, 0, 0},
    {"Adf2Signal", [](zt::Adf2Binding& b) { return b.Adf2Signal(); }, 0, 3},
    {"Adf2BearingMagRelative", [](zt::Adf2Binding& b) { return b.Adf2BearingMagRelative(); }, 0, 41.5},
    {"Adf2BearingMag", [](zt::Adf2Binding& b) { return b.Adf2BearingMag(); }, 0, 131.5},
    {"Adf2BearingTrue", [](zt::Adf2Binding& b) { return b.Adf2BearingTrue(); }, 0, 128.25},
    {"Adf2Distance", [](zt::Adf2Binding& b) { return b.Adf2Distance(); }, -1, 17.75},
};

TEST_F(Adf2BindingTest, AbsentLibraryLeavesEveryFallbackForGood) {
  library_file = "/nonexistent/adf2mod.so";
  for (const Answer& a : kAnswers) EXPECT_EQ(a.call(binding), a.fallback) << a.name;
  EXPECT_TRUE(binding.load_attempted());
  EXPECT_FALSE(binding.available());
  ASSERT_NE(binding.Adf2Id(), nullptr);
  EXPECT_STREQ(binding.Adf2Id(), "");
  binding.Adf2Activate();
  binding.Adf2SetFrequency(350);
  // The failed load's code and detail.
  int32_t detail = 0;
  EXPECT_EQ(binding.Adf2Failure(&detail), 1);
  EXPECT_EQ(detail, 4);
  EXPECT_EQ(binding.Adf2Failure(nullptr), 1);

  // A library that turns up later is not looked for again.
  library_file = ZT84_ADF2_STAND_IN_PATH;
  for (const Answer& a : kAnswers) EXPECT_EQ(a.call(binding), a.fallback) << a.name << " after the library appeared";
  EXPECT_STREQ(binding.Adf2Id(), "");
}

TEST_F(Adf2BindingTest, PresentLibraryAnswersFromTheCallAfterTheLoadingOne) {
  library_file = ZT84_ADF2_STAND_IN_PATH;
  for (const Answer& a : kAnswers) {
    zt::Adf2Binding fresh{&library_name};
    EXPECT_EQ(a.call(fresh), a.fallback) << a.name << ": the loading call gets the fallback";
    EXPECT_TRUE(fresh.available());
    EXPECT_EQ(a.call(fresh), a.station) << a.name;
    EXPECT_EQ(a.call(fresh), a.station) << a.name;
  }
  zt::Adf2Binding fresh{&library_name};
  EXPECT_STREQ(fresh.Adf2Id(), "");
  EXPECT_STREQ(fresh.Adf2Id(), "LWM");
}

TEST_F(Adf2BindingTest, ActivateAndFailurePassTheLoadingCallOn) {
  library_file = ZT84_ADF2_STAND_IN_PATH;
  binding.Adf2Activate();  // loads and activates the receiver at once
  EXPECT_EQ(binding.Adf2IsActive(), 1);
  binding.Adf2SetFrequency(415);
  EXPECT_EQ(binding.Adf2Frequency(), 415);

  zt::Adf2Binding other{&library_name};
  int32_t detail = 99;
  EXPECT_EQ(other.Adf2Failure(&detail), 0);  // the binding's own code: the load went well
  EXPECT_EQ(detail, 0);                      // written by the library on the loading call
  detail = 99;
  EXPECT_EQ(other.Adf2Failure(&detail), 0);
  EXPECT_EQ(detail, 0);
}

TEST_F(Adf2BindingTest, PartialLibraryKeepsTheFallbacksOfTheMissingNames) {
  library_file = ZT84_ADF2_PARTIAL_PATH;
  EXPECT_EQ(binding.Adf2Signal(), 0);  // the loading call
  EXPECT_TRUE(binding.load_attempted());
  EXPECT_FALSE(binding.available());
  // The partial library's receiver has its own state: a station set through its controls.
  setenv("ZT84_ADF2_LIBRARY", ZT84_ADF2_PARTIAL_PATH, 1);
  panelhost::Adf2StandIn partial;
  partial.set_signal(1);
  partial.set_relative_bearing(-12);
  EXPECT_EQ(binding.Adf2Signal(), 1);
  EXPECT_EQ(binding.Adf2BearingMagRelative(), -12);
  // Adf2Id and Adf2Distance are missing: their fallbacks answer.
  EXPECT_STREQ(binding.Adf2Id(), "");
  EXPECT_EQ(binding.Adf2Distance(), -1);
  // Names that resolved are used although the library is not available as a whole.
  binding.Adf2Activate();
  EXPECT_EQ(binding.Adf2IsActive(), 1);
  // Not available: Adf2Deactivate only releases, without telling the library.
  EXPECT_EQ(binding.Adf2Deactivate(), 0);
  EXPECT_FALSE(binding.load_attempted());
  EXPECT_EQ(binding.Adf2IsActive(), 0);  // loads again: the fallback answers this call
  EXPECT_EQ(binding.Adf2IsActive(), 1);  // the receiver is still on
}

TEST_F(Adf2BindingTest, DeactivateReleasesAndTheNextCallLoadsAgain) {
  library_file = ZT84_ADF2_STAND_IN_PATH;
  binding.Adf2Activate();
  EXPECT_EQ(binding.Adf2IsActive(), 1);
  EXPECT_EQ(binding.Adf2Deactivate(), 0);  // the library's deactivate, then release
  EXPECT_FALSE(binding.load_attempted());
  EXPECT_FALSE(binding.available());
  EXPECT_EQ(binding.Adf2Signal(), 0);  // loads again: the fallback answers this call
  EXPECT_TRUE(binding.available());
  EXPECT_EQ(binding.Adf2Signal(), 3);
  EXPECT_EQ(binding.Adf2IsActive(), 0);  // the library was told

  // A release after a failed load clears the failure and allows a new attempt.
  zt::Adf2Binding failed{&library_name};
  library_file = "/nonexistent/adf2mod.so";
  int32_t detail = 0;
  EXPECT_EQ(failed.Adf2Failure(&detail), 1);
  EXPECT_EQ(failed.Adf2Deactivate(), 0);
  detail = 7;
  library_file = ZT84_ADF2_STAND_IN_PATH;
  EXPECT_EQ(failed.Adf2Failure(&detail), 0);
  EXPECT_TRUE(failed.available());
}

}  // namespace
