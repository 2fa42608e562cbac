#include "panelhost/adf2_stand_in.h"

#include <cstdlib>

#include "adf2mod_controls.h"
#include "panelhost/host_error.h"
#include "panelhost/paths.h"
#include "zt84/platform.h"

namespace panelhost {

#if defined(_WIN32)

// Windows modules load adf2mod.dll by name, which finds the one beside the program first: the
// stand-in is offered by being there.
void Adf2StandIn::offer_to_modules() {}

std::string Adf2StandIn::library_path() { return zt::platform::adf2_library_name(); }

#else

// The final 0 tells setenv not to overwrite a value already set, so a library the user has named
// stays in place.
void Adf2StandIn::offer_to_modules() { setenv("ZT84_ADF2_LIBRARY", paths::where(paths::File::adf2).c_str(), 0); }

std::string Adf2StandIn::library_path() {
  const char* named = std::getenv("ZT84_ADF2_LIBRARY");
  return named != nullptr && named[0] != '\0' ? named : paths::where(paths::File::adf2);
}

#endif

Adf2StandIn::Adf2StandIn() {
  offer_to_modules();
  path_ = library_path();
  // A failed load leaves library_ null. Construction still succeeds, and only later control calls
  // throw.
  library_ = zt::platform::load_library(path_.c_str());
  // A library without the controls is some other receiver: the host leaves it alone.
  if (library_ != nullptr && zt::platform::library_symbol(library_, ADF2_STAND_IN_RESET) != nullptr) reset();
}

Adf2StandIn::~Adf2StandIn() { zt::platform::free_library(library_); }

// Symbols are looked up on every call, not cached, so each setter costs one lookup.
void* Adf2StandIn::control(const char* name) const {
  if (library_ == nullptr) throw HostError("the second-ADF library '" + path_ + "' could not be loaded");
  void* function = zt::platform::library_symbol(library_, name);
  if (function == nullptr) throw HostError("the second-ADF library '" + path_ + "' has no control " + name);
  return function;
}

void Adf2StandIn::reset() { reinterpret_cast<Adf2StandInResetFn>(control(ADF2_STAND_IN_RESET))(); }

void Adf2StandIn::set_signal(int32_t signal) {
  reinterpret_cast<Adf2StandInSetSignalFn>(control(ADF2_STAND_IN_SET_SIGNAL))(signal);
}

void Adf2StandIn::set_relative_bearing(double degrees) {
  reinterpret_cast<Adf2StandInSetBearingFn>(control(ADF2_STAND_IN_SET_RELATIVE_BEARING))(degrees);
}

void Adf2StandIn::set_magnetic_bearing(double degrees) {
  reinterpret_cast<Adf2StandInSetBearingFn>(control(ADF2_STAND_IN_SET_MAGNETIC_BEARING))(degrees);
}

void Adf2StandIn::set_true_bearing(double degrees) {
  reinterpret_cast<Adf2StandInSetBearingFn>(control(ADF2_STAND_IN_SET_TRUE_BEARING))(degrees);
}

void Adf2StandIn::set_id(const std::string& ident) {
  reinterpret_cast<Adf2StandInSetIdFn>(control(ADF2_STAND_IN_SET_ID))(ident.c_str());
}

void Adf2StandIn::set_distance(double miles) {
  reinterpret_cast<Adf2StandInSetDistanceFn>(control(ADF2_STAND_IN_SET_DISTANCE))(miles);
}

}  // namespace panelhost
