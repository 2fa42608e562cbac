// The simulator variables that modules look up, each kept in its kind (a number, a whole number or
// a text, as the vocabulary says: zt84/tokens.h).

#include "panelhost/host.h"
#include "zt84/convert.h"
#include "zt84/tokens.h"

namespace panelhost {

double Host::variable(int32_t token) const {
  auto k = kinds_.find(token);
  // A kind stored by a setter wins over the vocabulary's kind for the token.
  VariableKind kind = k != kinds_.end() ? k->second : zt::token_kind(token);
  if (kind == VariableKind::number) {
    auto it = f64_.find(token);
    return it != f64_.end() ? it->second : 0.0;
  }
  if (kind == VariableKind::whole) {
    auto it = i32_.find(token);
    return it != i32_.end() ? it->second : 0.0;
  }
  // Text, and any kind with no stored value, reads as 0.
  return 0.0;
}

void Host::write_variable(zt::ModuleVariable& variable) const {
  int32_t token = variable.token;
  // Token 0 leaves the variable untouched.
  if (token == 0) return;
  auto k = kinds_.find(token);
  VariableKind kind = k != kinds_.end() ? k->second : zt::token_kind(token);
  switch (kind) {
    case VariableKind::number: {
      auto it = f64_.find(token);
      variable.value = it != f64_.end() ? it->second : 0.0;
      break;
    }
    case VariableKind::whole: {
      auto it = i32_.find(token);
      zt::write_whole(variable, it != i32_.end() ? it->second : 0);
      break;
    }
    case VariableKind::text: {
      // An unset text is written as an empty string; because it is static, its pointer outlives
      // the call.
      static const char empty[] = "";
      auto it = text_.find(token);
      zt::write_text(variable, it != text_.end() ? it->second.c_str() : empty);
      break;
    }
  }
}

void Host::set_variable(int32_t token, double value) {
  auto k = kinds_.find(token);
  VariableKind kind = k != kinds_.end() ? k->second : zt::token_kind(token);
  if (kind == VariableKind::whole) {
    // A token of whole kind stays whole and takes the value through trunc_i32.
    set_variable_i32(token, zt::trunc_i32(value));
  } else {
    // Any other kind, text included, becomes a number from here on.
    kinds_[token] = VariableKind::number;
    f64_[token] = value;
  }
}

void Host::set_variable_i32(int32_t token, int32_t value) {
  kinds_[token] = VariableKind::whole;
  i32_[token] = value;
}

void Host::set_variable_text(int32_t token, const std::string& text) {
  kinds_[token] = VariableKind::text;
  text_[token] = text;
}

}  // namespace panelhost
