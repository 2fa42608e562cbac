// A stand-in for adf2mod, the second ADF receiver's library: the twelve entry points that the
// panel's binding resolves by name, answering from a receiver whose state the host sets through
// the controls of adf2mod_controls.h. Built as adf2mod.so with the panel host; built with
// ADF2MOD_PARTIAL it lacks Adf2Deactivate, Adf2Id and Adf2Distance, for the binding's tests.
// Plain C exports, so that it builds as adf2mod.dll as well.

#include <cstring>

#include "adf2mod_controls.h"

#if defined(_WIN32)
#define ADF2MOD_EXPORT extern "C" __declspec(dllexport)
#else
#define ADF2MOD_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace {

struct Receiver {
  int32_t active = 0;
  uint32_t frequency = 0;
  int32_t signal = 0;
  double relative_bearing = 0.0;
  double magnetic_bearing = 0.0;
  double true_bearing = 0.0;
  double distance = -1.0;
  char id[16] = {};
};

Receiver receiver;

}  // namespace

// ---- the receiver's entry points -----------------------------------------------------------------

ADF2MOD_EXPORT void ADF2MOD_CALL Adf2Activate(void) { receiver.active = 1; }

#if !defined(ADF2MOD_PARTIAL)
ADF2MOD_EXPORT int32_t ADF2MOD_CALL Adf2Deactivate(void) {
  receiver.active = 0;
  return 0;
}
#endif

ADF2MOD_EXPORT void ADF2MOD_CALL Adf2SetFrequency(uint32_t value) { receiver.frequency = value; }

ADF2MOD_EXPORT int32_t ADF2MOD_CALL Adf2IsActive(void) { return receiver.active; }

// The receiver has no failure of its own: code 0, detail 0.
ADF2MOD_EXPORT int32_t ADF2MOD_CALL Adf2Failure(int32_t* detail) {
  if (detail != nullptr) *detail = 0;
  return 0;
}

ADF2MOD_EXPORT int32_t ADF2MOD_CALL Adf2Frequency(void) { return static_cast<int32_t>(receiver.frequency); }

ADF2MOD_EXPORT int32_t ADF2MOD_CALL Adf2Signal(void) { return receiver.signal; }

ADF2MOD_EXPORT double ADF2MOD_CALL Adf2BearingMagRelative(void) { return receiver.relative_bearing; }

ADF2MOD_EXPORT double ADF2MOD_CALL Adf2BearingMag(void) { return receiver.magnetic_bearing; }

ADF2MOD_EXPORT double ADF2MOD_CALL Adf2BearingTrue(void) { return receiver.true_bearing; }

#if !defined(ADF2MOD_PARTIAL)
ADF2MOD_EXPORT const char* ADF2MOD_CALL Adf2Id(void) { return receiver.id; }

ADF2MOD_EXPORT double ADF2MOD_CALL Adf2Distance(void) { return receiver.distance; }
#endif

// ---- the host's controls -------------------------------------------------------------------------

ADF2MOD_EXPORT void ADF2MOD_CALL Adf2StandInReset(void) { receiver = Receiver{}; }

ADF2MOD_EXPORT void ADF2MOD_CALL Adf2StandInSetSignal(int32_t signal) { receiver.signal = signal; }

ADF2MOD_EXPORT void ADF2MOD_CALL Adf2StandInSetRelativeBearing(double degrees) { receiver.relative_bearing = degrees; }

ADF2MOD_EXPORT void ADF2MOD_CALL Adf2StandInSetMagneticBearing(double degrees) { receiver.magnetic_bearing = degrees; }

ADF2MOD_EXPORT void ADF2MOD_CALL Adf2StandInSetTrueBearing(double degrees) { receiver.true_bearing = degrees; }

ADF2MOD_EXPORT void ADF2MOD_CALL Adf2StandInSetId(const char* ident) {
  std::memset(receiver.id, 0, sizeof receiver.id);
  if (ident != nullptr) std::strncpy(receiver.id, ident, sizeof receiver.id - 1);
}

ADF2MOD_EXPORT void ADF2MOD_CALL Adf2StandInSetDistance(double miles) { receiver.distance = miles; }
