/*
 * Lazily binds the ADF2 functions of a separately loaded library, so callers can use them whether
 * or not that library is present. Each wrapper calls its slot when that slot is resolved.
 * Otherwise it runs load() and returns a fixed default for that call: 0, 0.0, -1.0 for distance,
 * or the binding's own id buffer. Slots resolve one by one, so a library missing some names still
 * serves the ones it has while available_ stays false. Adf2Deactivate releases everything, and the
 * next call after that loads afresh.
 */
#include "zt84/adf2.h"

#include "zt84/platform.h"

namespace zt {
namespace {

// Rebinds a slot to the library's function of that name; false when the library lacks it.
template <typename Fn>
bool resolve(void* module, const char* name, Fn& slot) {
  // A missing symbol leaves the slot untouched, which after release() means null.
  void* function = platform::library_symbol(module, name);
  if (function == nullptr) return false;
  slot = reinterpret_cast<Fn>(function);
  return true;
}

}  // namespace

// Runs at most once until release() clears load_attempted_. A failed load records failure_code_
// and failure_detail_ for Adf2Failure to report. A loaded library that loaded_library cannot find
// leaves every slot null.
void Adf2Binding::load() {
  if (load_attempted_) return;
  const char* name = library_name_();
  library_ = platform::load_library(name);
  if (library_ == nullptr) {
    failure_code_ = kLoadFailed;
    failure_detail_ = kLoadFailedDetail;
    load_attempted_ = true;
    return;
  }
  // Symbols come from this second handle, which release() gives back through forget_loaded_library
  // before freeing library_.
  module_ = platform::loaded_library(name);
  if (module_ == nullptr) {
    available_ = false;
    load_attempted_ = true;
    return;
  }
  // Every name is looked up, in order, even after one is missing.
  const bool found[] = {
      resolve(module_, "Adf2Activate", slots_.activate),
      resolve(module_, "Adf2Deactivate", slots_.deactivate),
      resolve(module_, "Adf2SetFrequency", slots_.set_frequency),
      resolve(module_, "Adf2IsActive", slots_.is_active),
      resolve(module_, "Adf2Failure", slots_.failure),
      resolve(module_, "Adf2Frequency", slots_.frequency),
      resolve(module_, "Adf2Signal", slots_.signal),
      resolve(module_, "Adf2BearingMagRelative", slots_.bearing_mag_relative),
      resolve(module_, "Adf2BearingMag", slots_.bearing_mag),
      resolve(module_, "Adf2BearingTrue", slots_.bearing_true),
      resolve(module_, "Adf2Id", slots_.id),
      resolve(module_, "Adf2Distance", slots_.distance),
  };
  available_ = true;
  // True only when all twelve names resolved; one missing name makes it false.
  for (bool f : found) available_ = available_ && f;
  load_attempted_ = true;
}

int32_t Adf2Binding::release() {
  // Clearing the slots first makes every wrapper fall back to load() on its next call.
  slots_ = Slots{};
  failure_code_ = 0;
  failure_detail_ = 0;
  empty_id_[0] = '\0';
  platform::forget_loaded_library(module_);
  module_ = nullptr;
  platform::free_library(library_);
  library_ = nullptr;
  available_ = false;
  load_attempted_ = false;
  return 0;
}

void Adf2Binding::Adf2Activate() {
  if (slots_.activate != nullptr) return slots_.activate();
  load();
  if (available_) slots_.activate();
}

int32_t Adf2Binding::Adf2Deactivate() {
  if (available_ && slots_.deactivate != nullptr) slots_.deactivate();
  return release();
}

void Adf2Binding::Adf2SetFrequency(uint32_t value) {
  if (slots_.set_frequency != nullptr) return slots_.set_frequency(value);
  load();
}

int32_t Adf2Binding::Adf2IsActive() {
  if (slots_.is_active != nullptr) return slots_.is_active();
  load();
  return 0;
}

int32_t Adf2Binding::Adf2Failure(int32_t* detail) {
  // When the library is available, its failure function fills detail, but the value returned is
  // the binding's own failure_code_.
  if (slots_.failure != nullptr) return slots_.failure(detail);
  load();
  if (available_) {
    slots_.failure(detail);
    return failure_code_;
  }
  if (detail != nullptr) *detail = failure_detail_;
  return failure_code_;
}

int32_t Adf2Binding::Adf2Frequency() {
  if (slots_.frequency != nullptr) return slots_.frequency();
  load();
  return 0;
}

int32_t Adf2Binding::Adf2Signal() {
  if (slots_.signal != nullptr) return slots_.signal();
  load();
  return 0;
}

double Adf2Binding::Adf2BearingMagRelative() {
  if (slots_.bearing_mag_relative != nullptr) return slots_.bearing_mag_relative();
  load();
  return 0.0;
}

double Adf2Binding::Adf2BearingMag() {
  if (slots_.bearing_mag != nullptr) return slots_.bearing_mag();
  load();
  return 0.0;
}

double Adf2Binding::Adf2BearingTrue() {
  if (slots_.bearing_true != nullptr) return slots_.bearing_true();
  load();
  return 0.0;
}

const char* Adf2Binding::Adf2Id() {
  if (slots_.id != nullptr) return slots_.id();
  load();
  return empty_id_;
}

double Adf2Binding::Adf2Distance() {
  if (slots_.distance != nullptr) return slots_.distance();
  load();
  return -1.0;
}

// constinit gives the binding constant initialization with only the name function, so nothing is
// loaded until the first wrapper call.
Adf2Binding& adf2() {
  static constinit Adf2Binding binding(&platform::adf2_library_name);
  return binding;
}

}  // namespace zt
