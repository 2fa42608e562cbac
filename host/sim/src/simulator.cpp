/*
 * Keeps a SimState and a Host in step in both directions. Construction builds the world and
 * installs a key-event listener. Each answered event first refreshes switch state from the shared
 * block, then seeds the matching setting from the host variable, applies the table's answer,
 * writes the new value back and notifies an optional listener. step() reads the block, advances
 * the state by dt, then publishes tokens, receiver records and block fields, in that order. Events
 * missing from the key-event table are only recorded in unknown_.
 */
#include <algorithm>
#include <map>

#include "panelhost/sim.h"
#include "zt84/convert.h"

namespace panelhost::sim {

Simulator::Simulator(Host& host) : host_(host) {
  set_up_world(state_);
  set_answering(true);
}

Simulator::~Simulator() {
  // The listener captures this, so it is cleared here to keep the host from calling into a
  // destroyed simulator.
  if (answering_) host_.set_key_event_listener({});
}

void Simulator::set_answering(bool on) {
  answering_ = on;
  // The raw value is converted to signed, so a negative setting, such as a reverse power-lever
  // value, arrives as a negative number.
  if (on) host_.set_key_event_listener([this](uint32_t event, uint32_t value) { answer(event, static_cast<int32_t>(value)); });
  else host_.set_key_event_listener({});
}

void Simulator::answer(uint32_t event, int32_t value) {
  const KeyEventInfo* info = key_event_info(event);
  if (info == nullptr) {
    unknown_.push_back(event);
    return;
  }
  // Refreshing first lets answers that read block switches, such as the panel-lighting answer, see
  // their current positions.
  read_block();
  const TokenInfo* token = info->token != 0 ? token_info(info->token) : nullptr;
  // The setting starts from what the simulator shows now (a script may have set it).
  if (token != nullptr && token->assign != nullptr) token->assign(state_, host_.variable(info->token));
  info->apply(state_, value);
  ++answered_;
  // token->token equals info->token, because token_info matched on it.
  if (token != nullptr && token->value != nullptr) host_.set_variable(token->token, token->value(state_));
  if (answer_listener_) answer_listener_(event, value);
}

void Simulator::publish_tokens() {
  for (const TokenInfo& t : token_table()) {
    if (zt::token_kind(t.token) == VariableKind::text) host_.set_variable_text(t.token, t.text(state_));
    else host_.set_variable(t.token, t.value(state_));
  }
}

void Simulator::publish_block() {
  zt::Block block = host_.block();
  for (const BlockRule& r : block_rules())
    if (r.fill != nullptr) r.fill(state_, block);
}

void Simulator::publish_receivers() {
  const SimState::Radio& r = state_.radio;
  try {
    GpsRecords& gps = host_.gps();
    // Identifiers go out once. If the host throws before the flag is set, the next publish sends
    // them again.
    if (!route_named_) {
      for (std::size_t i = 0; i < state_.route.size(); ++i) gps.set_ident(static_cast<int32_t>(i), state_.route[i].ident);
      route_named_ = true;
    }
    gps.set_waypoint_bearing(zt::trunc_i32(r.waypoint_bearing));
    gps.set_ground_speed(zt::trunc_i32(r.ground_speed_kt));
    gps.set_waypoint_distance(r.waypoint_distance_nm);
    // No active waypoint (-1) is sent as 0, and the gps_valid block field reports the absence.
    gps.set_active_waypoint(std::max(state_.active_waypoint, 0));
    gps.publish(host_.block());
    state_.gps_records = true;
  } catch (const HostError&) {
    state_.gps_records = false;  // no room below 4 GiB: the engine offers no GPS source
  }
  Adf2StandIn& adf2 = host_.adf2();
  if (adf2.present()) {
    try {
      adf2.set_signal(r.adf2_signal ? 1 : 0);
      adf2.set_relative_bearing(r.adf2_relative);
      adf2.set_id(r.adf2_signal ? state_.adf2.ident : "");
    } catch (const HostError&) {
      // a receiver library without the stand-in's controls: it answers for itself
    }
  }
}

void Simulator::publish() {
  publish_tokens();
  publish_receivers();
  // Block fields come last so that gps_records, set by publish_receivers, is current for the GPS
  // fallbacks in the block rules.
  publish_block();
}

void Simulator::read_block() {
  zt::Block block = host_.block();
  if (block.base() == nullptr) return;
  state_.gen2_switch = block.get(zt::field::gen2_switch) != 0;
  state_.panel_lights_on = block.get(zt::field::panel_lights_on) != 0;  // the overhead BAT click may clear it
  state_.flood_lights_on = block.get(zt::field::flood_lights_on) != 0;
}

void Simulator::step(double dt) {
  read_block();
  // Switch positions are read before advancing, so the step works from the block's values rather
  // than the last published ones.
  advance(state_, dt);
  publish();
}

}  // namespace panelhost::sim
