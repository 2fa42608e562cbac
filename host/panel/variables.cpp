// The simulator variables that modules look up, each kept in its kind (f64, i32 or text).

#include <cstring>

#include "panelhost/host.h"
#include "zt84/convert.h"

namespace panelhost {

VariableKind default_kind(int32_t token) {
  switch (token) {
    case 43:
    case 355:
      return VariableKind::i32;
    case 19:
    case 47:
    case 56:
      return VariableKind::text;
    default:
      return VariableKind::f64;
  }
}

double Host::variable(int32_t token) const {
  auto k = kinds_.find(token);
  VariableKind kind = k != kinds_.end() ? k->second : default_kind(token);
  if (kind == VariableKind::f64) {
    auto it = f64_.find(token);
    return it != f64_.end() ? it->second : 0.0;
  }
  if (kind == VariableKind::i32) {
    auto it = i32_.find(token);
    return it != i32_.end() ? it->second : 0.0;
  }
  return 0.0;
}

void Host::write_variable(zt::ModuleVariable& variable) const {
  int32_t token = variable.token;
  if (token == 0) return;
  auto k = kinds_.find(token);
  VariableKind kind = k != kinds_.end() ? k->second : default_kind(token);
  switch (kind) {
    case VariableKind::f64: {
      auto it = f64_.find(token);
      variable.value = it != f64_.end() ? it->second : 0.0;
      break;
    }
    case VariableKind::i32: {
      auto it = i32_.find(token);
      int32_t v = it != i32_.end() ? it->second : 0;
      std::memset(&variable.value, 0, sizeof variable.value);
      std::memcpy(&variable.value, &v, sizeof v);
      break;
    }
    case VariableKind::text: {
      static const char empty[] = "";
      auto it = text_.find(token);
      const char* p = it != text_.end() ? it->second.c_str() : empty;
      std::memset(&variable.value, 0, sizeof variable.value);
      std::memcpy(&variable.value, &p, sizeof p);
      break;
    }
  }
}

void Host::set_variable(int32_t token, double value) {
  auto k = kinds_.find(token);
  VariableKind kind = k != kinds_.end() ? k->second : default_kind(token);
  if (kind == VariableKind::i32) {
    set_variable_i32(token, zt::trunc_i32(value));
  } else {
    kinds_[token] = VariableKind::f64;
    f64_[token] = value;
  }
}

void Host::set_variable_i32(int32_t token, int32_t value) {
  kinds_[token] = VariableKind::i32;
  i32_[token] = value;
}

void Host::set_variable_text(int32_t token, const std::string& text) {
  kinds_[token] = VariableKind::text;
  text_[token] = text;
}

}  // namespace panelhost
