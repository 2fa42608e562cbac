#pragma once

// The second ADF receiver as the host stands in for it: the stand-in library adf2mod.so, built
// with the host, whose answers the host sets. The host offers the stand-in to the modules (it
// names it in ZT84_ADF2_LIBRARY unless that already names a library), loads the same library and
// resets it to a receiver with no station. Probe commands and the simulator stand-in set what it
// answers.

#include <cstdint>
#include <string>

namespace panelhost {

class Adf2StandIn {
 public:
  // Offers the stand-in to the modules and loads the library that they will load; an absent
  // library leaves the controls unavailable (each then throws HostError).
  Adf2StandIn();
  ~Adf2StandIn();
  Adf2StandIn(const Adf2StandIn&) = delete;
  Adf2StandIn& operator=(const Adf2StandIn&) = delete;

  // Names the stand-in beside the host (panelhost/paths.h) in ZT84_ADF2_LIBRARY unless it names a library already.
  static void offer_to_modules();
  // The library the modules load: ZT84_ADF2_LIBRARY, else the stand-in beside the host.
  static std::string library_path();

  bool present() const { return library_ != nullptr; }

  void reset();
  void set_signal(int32_t signal);
  void set_relative_bearing(double degrees);
  void set_magnetic_bearing(double degrees);
  void set_true_bearing(double degrees);
  void set_id(const std::string& ident);  // the receiver keeps up to 15 characters
  void set_distance(double miles);

 private:
  void* control(const char* name) const;

  std::string path_;
  void* library_ = nullptr;
};

}  // namespace panelhost
