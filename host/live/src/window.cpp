#include "panelhost/live.h"

namespace panelhost::live {

bool display_available() { return false; }

int fly_live(fly::Session&, const fly::FlyOptions&) { return -1; }

const std::vector<KeyHelp>& key_help() {
  static const std::vector<KeyHelp> keys;
  return keys;
}

}  // namespace panelhost::live
