// The vocabulary of tokens and key events (zt84/tokens.h) against what the gauges do: what each
// gauge reads and sends is found by watching it run (the validator's watch of its service table,
// beside the tokens its records name), and must be what the simulator stand-in publishes and
// answers. A gauge that starts reading a token the stand-in does not publish, or sending an event
// it does not answer, fails here; so does a token or event that nothing uses any more.

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "gauge_test.h"
#include "panelhost/mouse_areas.h"
#include "panelhost/sim.h"
#include "validate/watch.h"
#include "zt84/tokens.h"

namespace {

using panelhost::Gauge;

// The vocabulary's tables: each token and event once, with a name of its own.
TEST(Vocabulary, EachNameAndNumberOnce) {
  std::set<int32_t> tokens;
  std::set<std::string> names;
  for (const zt::TokenName& t : zt::kTokens) {
    EXPECT_TRUE(tokens.insert(t.id).second) << t.id;
    EXPECT_TRUE(names.insert(t.name).second) << t.name;
    EXPECT_EQ(zt::find_token(t.id), &t);
    EXPECT_EQ(zt::token_kind(t.id), t.kind);
  }
  std::set<uint32_t> events;
  for (const zt::KeyEventName& e : zt::kKeyEvents) {
    EXPECT_TRUE(events.insert(e.id).second) << e.id;
    EXPECT_TRUE(names.insert(e.name).second) << e.name;
    EXPECT_EQ(zt::find_key_event(e.id), &e);
  }
  EXPECT_EQ(zt::token_kind(0), zt::VariableKind::number) << "a token outside the vocabulary";
  EXPECT_EQ(zt::find_token(12345), nullptr);
}

// A value written in each kind reads back the same, and fills the rest of the eight bytes with
// zeros.
TEST(Vocabulary, ValuesInEachKind) {
  for (int32_t n : {0, 1, -1, INT32_MIN, INT32_MAX}) {
    zt::ModuleVariable v{};
    v.value = 123.456;
    zt::write_whole(v, n);
    EXPECT_EQ(zt::read_whole(v), n);
    unsigned char bytes[8];
    std::memcpy(bytes, &v.value, 8);
    for (int i = 4; i < 8; ++i) EXPECT_EQ(bytes[i], 0) << n;
  }
  static const char text[] = "IZT";
  zt::ModuleVariable v{};
  zt::write_text(v, text);
  EXPECT_EQ(zt::read_text(v), text);
  zt::write_text(v, nullptr);
  EXPECT_STREQ(zt::read_text(v), "") << "a null address reads as the empty text";
}

class WatchedGauges : public zt84test::GaugeTest {
 protected:
  // Runs the gauge through its inputs: every token of the vocabulary off and on, the bus, the
  // lights, each navigation source and bearing pointer source, the GPS records; every mouse
  // area pressed, held, dragged both ways and let go.
  void exercise(Gauge& g) {
    zt::Block b = block();
    auto set_all = [&](double v) {
      for (const zt::TokenName& t : zt::kTokens) {
        if (t.kind == zt::VariableKind::text) host->set_variable_text(t.id, v != 0 ? "IZT" : "");
        else if (t.kind == zt::VariableKind::whole) host->set_variable_i32(t.id, static_cast<int32_t>(v));
        else host->set_variable(t.id, v);
      }
    };
    for (double v : {0.0, 1.0, 2.0}) {
      set_all(v);
      for (int32_t powered : {0, 1})
        for (int32_t source = 0; source <= 4; ++source) {
          b.set(zt::field::bus_powered, powered);
          b.set(zt::field::nav_source, source);
          b.set(zt::field::bearing1_source, source % 3);
          b.set(zt::field::bearing2_source, source % 3);
          b.set(zt::field::panel_lights_on, source & 1);
          b.set(zt::field::flood_lights_on, (source >> 1) & 1);
          b.set(zt::field::lamp_test, powered);
          host->frame(2);
        }
      host->gps().publish(b);
    }
    // Settings between their limits, so that a knob steps either way.
    set_all(1000);
    host->frame(1);
    // Each area at nine points (a knob's halves and rings send different events), in both
    // modes of a gauge that has them (the altitude selector's vertical-speed mode).
    for (uint8_t mode : {0, 1}) {
      b.set(zt::field::altsel_vs_mode, mode);
      for (const panelhost::AreaLayout& a : std::vector<panelhost::AreaLayout>(g.regions)) {
        if (a.row->area_type != zt::kAreaChild) continue;
        for (int i = 1; i <= 3; ++i)
          for (int j = 1; j <= 3; ++j) {
            const int x = a.box.x + a.box.w * i / 4, y = a.box.y + a.box.h * j / 4;
            host->mouse(g, x, y, zt::kMousePress);
            host->mouse(g, x, y, zt::kMouseRepeat);
            for (int dy : {-a.box.h, a.box.h, 0}) host->mouse(g, x, y + dy, zt::kMouseMove);
            host->mouse(g, x, y, zt::kMouseRelease);
            host->frame(1);
          }
      }
    }
  }
};

TEST_F(WatchedGauges, ReadWhatTheStandInPublishesAndSendWhatItAnswers) {
  std::map<int32_t, std::set<std::string>> read;  // token -> the gauges that read it
  std::map<uint32_t, std::set<std::string>> sent;
  std::string current;
  host->set_key_event_listener([&](uint32_t event, uint32_t) { sent[event].insert(current); });
  std::size_t gauges = 0;
  for (const auto& entry : std::filesystem::directory_iterator(ZT84_MODULE_DIR)) {
    if (entry.path().extension() != ".gau") continue;
    current = entry.path().stem().string();
    SCOPED_TRACE(current);
    Gauge& g = host->load(entry.path().string());
    panelhost::validate::Watch watch;
    watch.attach(g);
    exercise(g);
    for (int32_t t : panelhost::validate::tokens_read(g, watch)) read[t].insert(current);
    host->unload(g);
    ++gauges;
  }
  ASSERT_GE(gauges, 21u);

  std::set<int32_t> published;
  for (const panelhost::sim::TokenInfo& t : panelhost::sim::token_table()) published.insert(t.token);
  for (const auto& [token, readers] : read)
    EXPECT_TRUE(published.contains(token)) << "token " << token << ", read by " << *readers.begin()
                                           << ", is not published by the simulator stand-in";
  for (int32_t token : published) EXPECT_TRUE(read.contains(token)) << "no gauge reads token " << token;

  std::set<uint32_t> answered;
  for (const panelhost::sim::KeyEventInfo& k : panelhost::sim::key_event_table()) answered.insert(k.event);
  for (const auto& [event, senders] : sent)
    EXPECT_TRUE(answered.contains(event)) << "key event " << event << ", sent by " << *senders.begin()
                                          << ", is not answered by the simulator stand-in";
  // The live window's keys send the heading bug's events: no gauge turns the bug.
  for (uint32_t event : answered) {
    const bool by_the_host = event == zt::event::heading_bug_inc || event == zt::event::heading_bug_dec ||
                             event == zt::event::heading_bug_set;
    EXPECT_EQ(sent.contains(event), !by_the_host) << "key event " << event;
  }
}

}  // namespace
