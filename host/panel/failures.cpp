// Simulator failures and the actions that elements take under them.

#include "panelhost/host.h"
#include "zt84/limits.h"

namespace panelhost {
void Host::set_failure(int32_t key, bool active) {
  if (active) failures_.insert(key);
  else failures_.erase(key);
}

// Returns the highest action among rows whose failure is active, ignoring actions above kFailHide,
// or 0 when none applies. Active rows with actions 1 and 2 give 2. The list is read up to its
// zero-key row or kFailureRows rows.
int Host::failure_action(const zt::ElementHeader& element) const {
  if (element.failure_list == nullptr || failures_.empty()) return 0;
  int action = 0;
  for (std::size_t i = 0; i < zt::limit::kFailureRows && element.failure_list[i].failure_key != 0; ++i) {
    const zt::FailureRow& row = element.failure_list[i];
    if (failures_.count(row.failure_key) != 0 && row.failure_action > action && row.failure_action <= zt::kFailHide)
      action = row.failure_action;
  }
  return action;
}

}  // namespace panelhost
