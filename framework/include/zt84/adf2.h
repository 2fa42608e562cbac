#pragma once

// The binding to the second ADF receiver, an outside library (adf2mod) that the panel may or may
// not find. Each module that shows the receiver has one binding (zt::adf2()). It loads the library
// on the first call of any operation and resolves the twelve entry points by name; an entry point
// that is missing, or the whole library, is replaced by the binding's own fallback, so the gauges
// work unchanged without it. A failed load is not retried; only Adf2Deactivate forgets the library
// so that the next call loads again.
//
// The call that loads the library is answered by the fallback (only Adf2Activate and Adf2Failure
// pass it on); later calls reach the library.

#include <cstdint>

#include "zt84/adf2mod.h"

namespace zt {

class Adf2Binding {
 public:
  // library_name gives the file to load when loading is first needed.
  constexpr explicit Adf2Binding(const char* (*library_name)()) : library_name_(library_name) {}

  void Adf2Activate();
  int32_t Adf2Deactivate();
  void Adf2SetFrequency(uint32_t value);
  int32_t Adf2IsActive();
  int32_t Adf2Failure(int32_t* detail);
  int32_t Adf2Frequency();
  int32_t Adf2Signal();
  double Adf2BearingMagRelative();
  double Adf2BearingMag();
  double Adf2BearingTrue();
  const char* Adf2Id();
  double Adf2Distance();

  bool load_attempted() const { return load_attempted_; }
  bool available() const { return available_; }

  // Failure code and detail after a failed load.
  static constexpr int32_t kLoadFailed = 1;
  static constexpr int32_t kLoadFailedDetail = 4;

 private:
  // The library's function per entry point, null while the slot holds the fallback.
  struct Slots {
    Adf2ActivateFn activate;
    Adf2DeactivateFn deactivate;
    Adf2SetFrequencyFn set_frequency;
    Adf2IsActiveFn is_active;
    Adf2FailureFn failure;
    Adf2FrequencyFn frequency;
    Adf2SignalFn signal;
    Adf2BearingMagRelativeFn bearing_mag_relative;
    Adf2BearingMagFn bearing_mag;
    Adf2BearingTrueFn bearing_true;
    Adf2IdFn id;
    Adf2DistanceFn distance;
  };

  void load();
  int32_t release();

  const char* (*library_name_)();
  Slots slots_{};
  int32_t failure_code_ = 0;
  int32_t failure_detail_ = 0;
  char empty_id_[6] = {};
  void* library_ = nullptr;
  void* module_ = nullptr;
  bool load_attempted_ = false;
  bool available_ = false;
};

// This module's binding, loading the platform's adf2mod (zt::platform::adf2_library_name).
Adf2Binding& adf2();

}  // namespace zt
