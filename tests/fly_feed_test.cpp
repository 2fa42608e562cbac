// `panelhost fly --feed`: a test sender replays datagrams in FlightGear's output protocol over
// loopback to headless panelhost processes, and reads what they did from their stderr status
// lines and their dumps. Every wait is for an event (a status line, a datagram, an exit) with a
// generous deadline, so a loaded machine makes the tests slower, not wrong.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <numbers>
#include <regex>
#include <thread>

#include "feed/feed_cases.h"
#include "gauge_test.h"
#include "panelhost/feed_link.h"
#include "panelhost/fly.h"
#include "zt84/tokens.h"
#include "zt84feed/feed.h"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
namespace fs = std::filesystem;

constexpr auto kStartDeadline = 180s;  // loading every gauge on a machine shared with other builds
constexpr auto kEventDeadline = 60s;

// ---- the sender's datagrams ----------------------------------------------------------------------

using Values = std::map<std::string, std::string>;

// A full line: every property, in the protocol's order and formats (%f, %d), the given ones set.
std::string datagram(const Values& given) {
  std::string out;
  for (const auto& p : zt84feed::properties()) {
    if (!out.empty()) out += zt84feed::kSeparator;
    auto it = given.find(p.path);
    if (it != given.end()) out += it->second;
    else if (std::string(p.path) == "/instrumentation/altimeter/setting-inhg") out += "29.920000";
    else out += std::string(p.type) == "bool" ? "0" : "0.000000";
  }
  return out + "\n";
}

void send_to(uint16_t port, const std::string& d) { zt84feed::send_datagram("127.0.0.1", port, d); }

// A flying aircraft: battery on, engine running.
Values flying() {
  return {{"/controls/electric/battery-switch", "1"},
          {"/engines/engine[0]/n1", "96.000000"},
          {"/engines/engine[0]/itt-degf", "1200.000000"},
          {"/instrumentation/airspeed-indicator/indicated-speed-kt", "120.000000"},
          {"/controls/engines/engine[0]/throttle", "0.600000"},
          {"/controls/engines/engine[0]/condition", "1.000000"}};
}

// ---- a panelhost child process -------------------------------------------------------------------

class Child {
 public:
  explicit Child(const std::vector<std::string>& args, const std::string& block) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      setpgid(0, 0);  // a group of its own: panelhost runs its command in a child of its own
      dup2(fds[1], 2);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 1);
      setenv("ZT84_BLOCK_NAME", block.c_str(), 1);
      unsetenv("DISPLAY");
      unsetenv("WAYLAND_DISPLAY");
      std::vector<char*> argv;
      std::string program = ZT84_PANELHOST;
      argv.push_back(program.data());
      std::vector<std::string> copy = args;
      for (auto& a : copy) argv.push_back(a.data());
      argv.push_back(nullptr);
      execv(program.c_str(), argv.data());
      _exit(127);
    }
    close(fds[1]);
    fd_ = fds[0];
  }
  ~Child() {
    if (pid_ > 0 && !exited_) {
      kill(-pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
  }

  // The next stderr line that matches, or nothing at the deadline or the end of the output.
  std::optional<std::smatch> line(const std::regex& pattern, std::chrono::seconds deadline = kEventDeadline) {
    auto until = std::chrono::steady_clock::now() + deadline;
    for (;;) {
      auto nl = buffer_.find('\n');
      while (nl != std::string::npos) {
        lines_.push_back(buffer_.substr(0, nl));
        buffer_.erase(0, nl + 1);
        std::smatch m;
        const std::string& l = lines_.back();
        if (std::regex_search(l, m, pattern)) return m;
        nl = buffer_.find('\n');
      }
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
      if (left <= 0ms || fd_ < 0) return std::nullopt;
      pollfd p{fd_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buf[4096];
      ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) {
        close(fd_);
        fd_ = -1;
        continue;
      }
      buffer_.append(buf, static_cast<std::size_t>(n));
    }
  }
  bool saw(const std::string& pattern, std::chrono::seconds deadline = kEventDeadline) {
    return line(std::regex(pattern), deadline).has_value();
  }
  void signal(int sig) {
    if (pid_ > 0) kill(pid_, sig);
  }
  // The exit status, after reading the rest of the output (the pipe closes at the exit).
  int wait() {
    line(std::regex("(?!x)x"), kStartDeadline);  // matches nothing: reads to the end
    int status = 0;
    waitpid(pid_, &status, 0);
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  std::string output() const {
    std::string all;
    for (const auto& l : lines_) all += l + "\n";
    return all + buffer_;
  }

 private:
  pid_t pid_ = -1;
  int fd_ = -1;
  bool exited_ = false;
  std::string buffer_;
  std::vector<std::string> lines_;
};

// A headless `panelhost fly --feed` on a free port; says the port it listens on.
struct FedPanel {
  fs::path dir;
  std::unique_ptr<Child> child;
  uint16_t port = 0;

  FedPanel(const std::string& name, std::vector<std::string> extra = {}) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir = fs::temp_directory_path() / ("zt84-fly-feed-" + std::to_string(getpid()) + "-" + info->name() + "-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    // --seconds: a run that a failed test leaves behind ends by itself.
    std::vector<std::string> args = {"fly", "--headless", "--seconds", "900", "--feed", "flightgear:0", "--gauges", ZT84_MODULE_DIR,
                                     "--out", dir.string(), "--dump", (dir / "dump.json").string()};
    args.insert(args.end(), extra.begin(), extra.end());
    child = std::make_unique<Child>(args, "zt84-fly-feed-" + std::to_string(getpid()) + "-" + info->name() + name);
    auto m = child->line(std::regex("listening on 127\\.0\\.0\\.1:([0-9]+)"), kStartDeadline);
    if (m) port = static_cast<uint16_t>(std::stoi((*m)[1]));
  }
  ~FedPanel() { fs::remove_all(dir); }
  json dump() const {
    std::ifstream in(dir / "dump.json");
    return json::parse(in, nullptr, false);
  }
  // Asks for the dump now and reads it.
  json dump_now() {
    child->signal(SIGUSR1);
    if (!child->saw("dump written")) return json();
    return dump();
  }
  // Ends the run (as Ctrl+C would) and reads the final dump.
  json finish() {
    child->signal(SIGTERM);
    EXPECT_EQ(child->wait(), 0) << child->output();
    return dump();
  }
};

const json* gauge(const json& dump, const std::string& module) {
  for (const auto& g : dump["gauges"])
    if (g["module"] == module) return &g;
  return nullptr;
}

double token(const json& dump, int t) { return dump["fly"]["tokens"][std::to_string(t)].get<double>(); }

// The three digits of an engine readout (hundreds, tens, ones: icon images, 0 blank, d + 1 digit d).
std::vector<int> digits(const json& dump, const std::string& module) {
  const json* g = gauge(dump, module);
  if (g == nullptr) return {};
  const json& e = (*g)["elements"];
  return {e[5]["image"].get<int>(), e[4]["image"].get<int>(), e[3]["image"].get<int>()};
}

// Each property on its token, in the panel's unit and sign; the stand-in's tokens that derive from
// it follow (the roll scale from the bank).
TEST(FlyFeed, PropertiesArriveOnTheirTokensAndThePanelShowsThem) {
  // Values of this test's own beside the shared table: all of them go in one datagram.
  const feedcases::PropertyCase own[] = {
      {"/orientation/roll-deg", "-20.000000", 79, 20.0},
      {"/velocities/vertical-speed-fps", "-10.000000", 65, -10 * 0.3048 * 256},
      {"/controls/engines/engine[0]/throttle", "-1.000000", 128, -2529.0},  // full reverse: the lever's limit
      {"/controls/flight/flaps", "0.500000", 328, 8191.5},
  };
  const auto cases = feedcases::with(own);
  Values v;
  for (const auto& c : cases) v[c.path] = c.text;
  v["/consumables/fuel/tank[0]/level-norm"] = "0.500000";
  v["/consumables/fuel/tank[1]/level-norm"] = "0.125000";
  v["/gear/gear[0]/wow"] = "0";

  FedPanel panel("values", {"--feed-stale", "600"});
  ASSERT_NE(panel.port, 0) << panel.child->output();
  send_to(panel.port, datagram(v));
  ASSERT_TRUE(panel.child->saw(": live, 1 datagrams, 0 dropped lines")) << panel.child->output();
  json d = panel.finish();
  ASSERT_TRUE(d.contains("fly")) << panel.child->output();

  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.path) + " -> token " + std::to_string(c.token));
    EXPECT_NEAR(token(d, c.token), c.expected, 1e-6);
  }
  // Fields of the shared block: the fuel tanks, and what the engine stand-in fills from the feed.
  EXPECT_DOUBLE_EQ(d["block"]["left_fuel_quantity"].get<double>(), 50.0);
  EXPECT_DOUBLE_EQ(d["block"]["right_fuel_quantity"].get<double>(), 12.5);
  EXPECT_EQ(d["block"]["radio_alt_zero"], 0);
  EXPECT_EQ(d["block"]["bus_powered"], 1);
  EXPECT_EQ(d["block"]["engine_display_blank"], 0);
  EXPECT_GT(token(d, 629), 0.0) << "torque, which the feed does not publish, follows the running engine";
  EXPECT_EQ(d["fly"]["failures"], json::array()) << "a live feed raises no failure";
  EXPECT_EQ(d["fly"]["feed"]["accepted"], 1);

  // The readouts show the values: NG 96 %; ITT 1200 F = (1659.67 R - 491.67) x 0.555556 = 648 C.
  EXPECT_EQ(digits(d, "gasgenerator"), (std::vector<int>{0, 10, 7}));
  EXPECT_EQ(digits(d, "turbinetemp"), (std::vector<int>{7, 5, 9}));
  // The pedestal's power handle sits at the reverse limit: 2529 x 75/16383 pixels down.
  const json* pedestal = gauge(d, "pedestal");
  ASSERT_NE(pedestal, nullptr);
  EXPECT_NEAR((*pedestal)["elements"][3]["y"].get<double>(), 2529 * 0.004577916132576451, 1e-3);
}

// Short, long, garbled and out-of-range lines are dropped whole and counted; the last good values
// stay; nothing in them reaches a file or a command.
TEST(FlyFeed, GarbageIsDroppedCountedAndKeepsTheLastValues) {
  FedPanel panel("garbage", {"--feed-stale", "600"});
  ASSERT_NE(panel.port, 0) << panel.child->output();
  Values good = flying();
  std::string full = datagram(good);
  send_to(panel.port, full);
  ASSERT_TRUE(panel.child->saw(": live, 1 datagrams")) << panel.child->output();

  auto with_speed = [&](const char* text) {
    Values v = good;
    v["/instrumentation/airspeed-indicator/indicated-speed-kt"] = text;
    return datagram(v);
  };
  const std::string garbage[] = {
      full.substr(0, full.size() / 2) + "\n",    // short
      full.substr(0, full.size() - 1) + "|1\n",  // a field too many
      std::string(5000, '9') + "\n",            // longer than any line
      full.substr(0, full.size() - 1),          // no line end
      with_speed("12x"),
      with_speed("$(touch /tmp/zt84-feed-pwned)"),
      with_speed("/etc/passwd"),
      std::string("\0\xff\x01|\n", 5),
  };
  // A field that is not finite is that field's fault: the line is taken without it.
  const std::string not_finite[] = {with_speed("nan"), with_speed("1e999")};
  for (const auto& g : garbage) send_to(panel.port, g);
  for (const auto& g : not_finite) send_to(panel.port, g);
  const std::string count = std::to_string(std::size(garbage));
  ASSERT_TRUE(panel.child->saw(std::to_string(std::size(garbage) + std::size(not_finite) + 1) + " datagrams, " + count +
                               " dropped lines, 2 values out of range"))
      << panel.child->output();
  json d = panel.finish();
  EXPECT_EQ(d["fly"]["feed"]["dropped"], std::size(garbage));
  EXPECT_EQ(d["fly"]["feed"]["accepted"], 1 + std::size(not_finite));
  EXPECT_DOUBLE_EQ(token(d, 61), 120.0);
  EXPECT_FALSE(fs::exists("/tmp/zt84-feed-pwned"));
  EXPECT_NE(panel.child->output().find("dropped lines"), std::string::npos);
}

// Only lines taken keep the panel live: garbage alone leaves it stale, and garbage after a gap does
// not revive the old values. A field out of its range (an aircraft without an altimeter publishes
// a setting of 0) keeps its value and is counted per property; the rest of its line applies.
TEST(FlyFeed, GarbageKeepsThePanelStaleAndAFieldOutOfRangeOnlyItself) {
  FedPanel panel("taken", {"--feed-stale", "1"});
  ASSERT_NE(panel.port, 0) << panel.child->output();
  for (int i = 0; i < 3; ++i) send_to(panel.port, "garbage\n");
  ASSERT_TRUE(panel.child->saw(": STALE, no datagram taken yet, 3 datagrams, 3 dropped lines")) << panel.child->output();
  EXPECT_FALSE(panel.child->saw(": live, ", 2s));

  Values v = flying();
  v["/instrumentation/altimeter/setting-inhg"] = "0.000000";
  v["/instrumentation/airspeed-indicator/indicated-speed-kt"] = "140.000000";
  send_to(panel.port, datagram(v));
  ASSERT_TRUE(panel.child->saw(R"(: live, 4 datagrams, 3 dropped lines, 1 values out of range )"
                               R"(\(/instrumentation/altimeter/setting-inhg 1\))"))
      << panel.child->output();
  ASSERT_TRUE(panel.child->saw(": STALE, no datagram taken for")) << panel.child->output();
  std::string full = datagram(flying());
  send_to(panel.port, full.substr(0, full.size() / 2) + "\n");
  EXPECT_FALSE(panel.child->saw(": live, ", 2s)) << panel.child->output();
  json d = panel.finish();
  EXPECT_DOUBLE_EQ(token(d, 61), 140.0);
  EXPECT_TRUE(d["fly"]["feed"]["stale"].get<bool>());
  EXPECT_EQ(d["fly"]["feed"]["out_of_range"], (json{{"/instrumentation/altimeter/setting-inhg", 1}}));
  EXPECT_EQ(d["fly"]["feed"]["dropped"], 4);
}

// A gap in the datagrams raises the failure flags of every gauge and says so; datagrams coming
// back clear them.
TEST(FlyFeed, AGapRaisesTheFailureFlagsAndTheReturnClearsThem) {
  FedPanel panel("gap", {"--feed-stale", "1"});
  ASSERT_NE(panel.port, 0) << panel.child->output();
  send_to(panel.port, datagram(flying()));
  ASSERT_TRUE(panel.child->saw(": live, 1 datagrams")) << panel.child->output();
  ASSERT_TRUE(panel.child->saw(": STALE, no datagram taken for")) << panel.child->output();

  json stale = panel.dump_now();
  ASSERT_TRUE(stale.contains("fly")) << panel.child->output();
  EXPECT_EQ(stale["fly"]["failures"], json(zt::kFailureKeys));
  EXPECT_TRUE(stale["fly"]["feed"]["stale"].get<bool>());
  // Every element of the engine readouts and every legend of the caution panel go out (key 20).
  for (const char* module : {"turbinetemp", "gasgenerator", "annunciator"}) {
    const json* g = gauge(stale, module);
    ASSERT_NE(g, nullptr) << module;
    for (const json& e : (*g)["elements"]) {
      if (e["index"] != 0 || std::string(module) != "annunciator") {
        EXPECT_FALSE(e["drawn"].get<bool>()) << module << " element " << e["index"];
      }
    }
  }

  // The simulator comes back: a steady stream until the panel says so and the dump is taken.
  std::atomic<bool> sending{true};
  std::thread sender([&] {
    while (sending) {
      send_to(panel.port, datagram(flying()));
      std::this_thread::sleep_for(50ms);
    }
  });
  bool back = panel.child->saw(": live, ");
  json live = back ? panel.dump_now() : json();
  sending = false;
  sender.join();
  ASSERT_TRUE(back) << panel.child->output();
  ASSERT_TRUE(live.contains("fly")) << panel.child->output();
  EXPECT_EQ(live["fly"]["failures"], json::array());
  EXPECT_TRUE((*gauge(live, "turbinetemp"))["elements"][3]["drawn"].get<bool>());
  EXPECT_EQ(digits(live, "turbinetemp"), (std::vector<int>{7, 5, 9}));
  panel.finish();
}

// One simulator, two panel processes: the main panel and the overhead, each drawing its own
// window from the same datagrams sent to two ports.
TEST(FlyFeed, MainPanelAndOverheadRunAsTwoProcessesFromOneSender) {
  FedPanel main_panel("main", {"--window", "MAIN_PANEL", "--feed-stale", "600"});
  FedPanel overhead("overhead", {"--window", "OVERHEAD_PANEL", "--feed-stale", "600"});
  ASSERT_NE(main_panel.port, 0) << main_panel.child->output();
  ASSERT_NE(overhead.port, 0) << overhead.child->output();
  Values v = flying();
  v["/orientation/roll-deg"] = "15.000000";
  std::string d = datagram(v);
  for (uint16_t port : {main_panel.port, overhead.port}) send_to(port, d);
  ASSERT_TRUE(main_panel.child->saw(": live, 1 datagrams")) << main_panel.child->output();
  ASSERT_TRUE(overhead.child->saw(": live, 1 datagrams")) << overhead.child->output();
  json a = main_panel.finish(), b = overhead.finish();

  auto modules = [](const json& dump) {
    std::set<std::string> m;
    for (const auto& g : dump["gauges"]) m.insert(g["module"]);
    return m;
  };
  EXPECT_TRUE(modules(a).contains("attitudedisplay"));
  EXPECT_FALSE(modules(a).contains("overhead"));
  EXPECT_EQ(modules(b), (std::set<std::string>{"overhead", "overheadlight"}));
  for (const json* dump : {&a, &b}) {
    EXPECT_DOUBLE_EQ(token(*dump, 80), -15.0);
    EXPECT_EQ((*dump)["block"]["bus_powered"], 1);
  }
  EXPECT_TRUE(fs::exists(main_panel.dir / "panel.png"));
  EXPECT_TRUE(fs::exists(overhead.dir / "panel.png"));
}

TEST(FlyFeed, BadOptionsAreClearErrors) {
  struct Bad {
    std::vector<std::string> args;
    const char* says;
  };
  // A port that is taken.
  zt84feed::Receiver taken(0);
  const Bad bad[] = {
      {{"--feed", "xplane:5500"}, "is not flightgear:PORT"},
      {{"--feed", "flightgear:70000"}, "the port is not a number"},
      {{"--feed", "flightgear:0", "--feed-bind", "localhost"}, "is not an IPv4 address"},
      {{"--feed", "flightgear:0", "--feed-reply", "localhost:5501"}, "is not an IPv4 address"},
      {{"--feed", "flightgear:0", "--feed-reply", "127.0.0.1"}, "is not HOST:PORT"},
      {{"--feed", "flightgear:" + std::to_string(taken.port())}, "cannot listen on 127.0.0.1:"},
  };
  for (const auto& b : bad) {
    std::vector<std::string> args = {"fly", "--headless", "--gauges", ZT84_MODULE_DIR};
    args.insert(args.end(), b.args.begin(), b.args.end());
    Child c(args, "zt84-fly-feed-bad-" + std::to_string(getpid()));
    EXPECT_EQ(c.wait(), 2) << c.output();
    EXPECT_NE(c.output().find(b.says), std::string::npos) << c.output();
  }
}

// ---- the answers, in this process: a click on a knob sends the input protocol's line ----------------

class ReplyListener {
 public:
  ReplyListener() {
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~ReplyListener() { close(fd_); }
  uint16_t port() const { return port_; }
  std::optional<std::string> next() {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(std::chrono::milliseconds(kEventDeadline).count())) <= 0) return std::nullopt;
    char buf[2048];
    ssize_t n = recv(fd_, buf, sizeof buf, 0);
    return n < 0 ? std::nullopt : std::optional<std::string>(std::string(buf, static_cast<std::size_t>(n)));
  }

 private:
  int fd_ = -1;
  uint16_t port_ = 0;
};

// The main panel flown from a feed on any free port, answering to `simulator`.
panelhost::fly::FlyOptions answered_feed(const ReplyListener& simulator) {
  panelhost::fly::FlyOptions o;
  o.gauge_dir = ZT84_MODULE_DIR;
  o.windows = {"MAIN_PANEL"};
  o.feed.feed = "flightgear:0";
  o.feed.reply = "127.0.0.1:" + std::to_string(simulator.port());
  o.feed.answer_hold = 600;  // until the simulator carries the answer back, however slow this machine
  return o;
}

TEST(FlyFeed, AClickSendsTheInputProtocolsLine) {
  zt84test::use_private_block();
  ReplyListener simulator;
  panelhost::fly::Session s(answered_feed(simulator), nullptr);
  ASSERT_TRUE(s.feed);

  Values v = flying();
  v["/autopilot/settings/heading-bug-deg"] = "359.000000";
  v["/autopilot/settings/target-altitude-ft"] = "5000.000000";
  v["/instrumentation/altimeter/setting-inhg"] = "29.920000";
  v["/instrumentation/nav[0]/radials/selected-deg"] = "90.000000";
  v["/controls/flight/flaps"] = "0.000000";
  // Sends a datagram and runs frames until the panel has it.
  auto feed = [&](const Values& values) {
    std::size_t had = s.feed->datagrams();
    send_to(s.feed->port(), datagram(values));
    auto until = std::chrono::steady_clock::now() + kEventDeadline;
    while (s.feed->datagrams() == had && std::chrono::steady_clock::now() < until) {
      s.tick();
      std::this_thread::sleep_for(5ms);
    }
    return s.feed->datagrams() == had + 1;
  };
  ASSERT_TRUE(feed(v));
  s.tick();

  // The altitude selector's knob (its lower area raises the selected altitude by 100 ft).
  panelhost::Gauge* altselector = s.host.find("altselector");
  ASSERT_NE(altselector, nullptr);
  s.host.mouse(*altselector, 220, 100, zt::kMousePress);
  s.host.mouse(*altselector, 220, 100, zt::kMouseRelease);
  auto reply = simulator.next();
  ASSERT_TRUE(reply);
  EXPECT_EQ(*reply, "359.000|5100.000|0.000|29.920|90.000|0.000|0.600|1.000|1\n");
  EXPECT_DOUBLE_EQ(s.host.variable(109), 5100.0) << "the panel shows the answer at once";

  // The heading bug, as the live panel's keys turn it: one degree, wrapping, and set.
  struct Turn {
    uint32_t event;
    int32_t value;
    const char* line;
    double bug;
  };
  const Turn turns[] = {
      {65879, 1, "0.000|5100.000|0.000|29.920|90.000|0.000|0.600|1.000|1\n", 0.0},
      {65880, 1, "359.000|5100.000|0.000|29.920|90.000|0.000|0.600|1.000|1\n", 359.0},
      {65853, -7, "353.000|5100.000|0.000|29.920|90.000|0.000|0.600|1.000|1\n", 353.0},
  };
  for (const auto& t : turns) {
    SCOPED_TRACE(t.event);
    s.sim->answer(t.event, t.value);
    auto r = simulator.next();
    ASSERT_TRUE(r);
    EXPECT_EQ(*r, t.line);
    EXPECT_DOUBLE_EQ(s.host.variable(855), t.bug);
  }
  EXPECT_EQ(s.feed->replies_sent(), 4u);

  // The simulator's datagrams from before it took the answers do not turn the knobs back; its
  // other values come through meanwhile; once a datagram carries an answer, the simulator's
  // values lead again.
  Values before = v;
  before["/controls/engines/engine[0]/throttle"] = "0.700000";
  ASSERT_TRUE(feed(before));
  EXPECT_DOUBLE_EQ(s.host.variable(109), 5100.0);
  EXPECT_DOUBLE_EQ(s.host.variable(855), 353.0);
  EXPECT_DOUBLE_EQ(s.host.variable(128), 0.7 * 16383);
  Values echo = before;
  echo["/autopilot/settings/target-altitude-ft"] = "5100.000000";
  echo["/autopilot/settings/heading-bug-deg"] = "353.000000";
  ASSERT_TRUE(feed(echo));
  Values moved = echo;
  moved["/autopilot/settings/target-altitude-ft"] = "7000.000000";
  moved["/autopilot/settings/heading-bug-deg"] = "10.000000";
  ASSERT_TRUE(feed(moved));
  EXPECT_DOUBLE_EQ(s.host.variable(109), 7000.0);
  EXPECT_DOUBLE_EQ(s.host.variable(855), 10.0);
}

// The altimeter's two readouts of FlightGear's setting: the hundredth of an inch it holds, and its
// millibars; a step of the setting knob goes back as a setting that the readouts show as the
// stand-in's answer, and they show it from the click on, before FlightGear and after.
TEST(FlyFeed, TheAltimeterShowsTheSettingFlightGearHolds) {
  zt84test::use_private_block();
  ReplyListener simulator;
  panelhost::fly::Session s(answered_feed(simulator), nullptr);
  ASSERT_TRUE(s.feed);
  auto feed = [&](const Values& values) {
    std::size_t had = s.feed->datagrams();
    send_to(s.feed->port(), datagram(values));
    auto until = std::chrono::steady_clock::now() + kEventDeadline;
    while (s.feed->datagrams() == had && std::chrono::steady_clock::now() < until) {
      s.tick();
      std::this_thread::sleep_for(5ms);
    }
    s.tick();
    return s.feed->datagrams() == had + 1;
  };
  // The readouts that show text: millibars, then inches.
  auto readouts = [&] {
    std::vector<std::string> shown;
    json d = s.host.dump();
    const json* g = gauge(d, "encaltimeter");
    if (g == nullptr) return shown;
    for (const json& e : (*g)["elements"])
      if (e["kind"] == "string" && !e["text"].get<std::string>().empty()) shown.push_back(e["text"]);
    return shown;
  };
  using Shown = std::vector<std::string>;
  Values v = flying();
  const struct {
    const char* inhg;
    Shown shown;
  } settings[] = {
      {"29.920000", {"1013", "29.92"}}, {"30.120000", {"1020", "30.12"}}, {"30.150000", {"1021", "30.15"}},
      {"29.921260", {"1013", "29.92"}}, {"30.061900", {"1018", "30.06"}}, {"28.050000", {" 949", "28.05"}},
  };
  for (const auto& c : settings) {
    SCOPED_TRACE(c.inhg);
    v["/instrumentation/altimeter/setting-inhg"] = c.inhg;
    ASSERT_TRUE(feed(v));
    EXPECT_EQ(readouts(), c.shown);
  }

  // From 30.12, the knob's right half: 1021 mb, which goes as 30.15; then its left half twice.
  v["/instrumentation/altimeter/setting-inhg"] = "30.120000";
  ASSERT_TRUE(feed(v));
  panelhost::Gauge* altimeter = s.host.find("encaltimeter");
  ASSERT_NE(altimeter, nullptr);
  const struct {
    int x;
    const char* sent;
    Shown shown;
  } steps[] = {{285, "30.150", {"1021", "30.15"}}, {255, "30.120", {"1020", "30.12"}}, {255, "30.090", {"1019", "30.09"}}};
  for (const auto& step : steps) {
    SCOPED_TRACE(step.sent);
    s.host.mouse(*altimeter, step.x, 270, zt::kMousePress);
    s.host.mouse(*altimeter, step.x, 270, zt::kMouseRelease);
    auto reply = simulator.next();
    ASSERT_TRUE(reply);
    EXPECT_NE(reply->find(std::string("|") + step.sent + "|"), std::string::npos) << *reply;
    s.tick();
    EXPECT_EQ(readouts(), step.shown) << "at the click";
    v["/instrumentation/altimeter/setting-inhg"] = std::string(step.sent) + "000";
    ASSERT_TRUE(feed(v));
    EXPECT_EQ(readouts(), step.shown) << "FlightGear holding it";
  }
}

// The answers sent to the simulator are the stand-in's: for every key event of its table, from
// settings on and between its steps, what goes back (read by the feed as FlightGear carries it
// back) is what the stand-in answered; events of no simulator setting send nothing.
TEST(FeedAnswers, AgreeWithTheStandInOnEveryEvent) {
  namespace T = zt::token;
  using panelhost::sim::SimState;
  // Settings to start from, in the panel's units: on a step, between steps, at the limits.
  const std::map<int32_t, std::vector<double>> starts = {
      {T::selected_altitude, {0, 4950, 50000}},    {T::selected_vertical_speed, {-9900, -650, 9900}},
      {T::baro_setting, {940, 1013.25, 1049.6}},   {T::nav1_course, {0, 89.6, 359.5}},
      {T::heading_bug, {0, 359.5, 180.25}},        {T::flap_lever, {0, 6000, 16383}},
      {T::power_lever, {-2529, 0, 16383}},         {T::condition_lever, {0, 8200, 16383}},
      {T::battery_switch, {0, 1}},
  };
  const int32_t values[] = {-90, 0, 1, 8192, 20000};
  auto paths = zt84feed::ReplyEncoder::paths();
  std::size_t replies = 0;
  for (const panelhost::sim::KeyEventInfo& k : panelhost::sim::key_event_table()) {
    auto start = starts.find(k.token);
    const bool setting = start != starts.end();
    for (double from : setting ? start->second : std::vector<double>{0}) {
      for (int32_t value : values) {
        SCOPED_TRACE(testing::Message() << zt::find_key_event(k.event)->name << " value " << value << " from " << from);
        SimState s;
        const panelhost::sim::TokenInfo* token = k.token != 0 ? panelhost::sim::token_info(k.token) : nullptr;
        if (token != nullptr && token->assign != nullptr) token->assign(s, from);
        k.apply(s, value);
        std::optional<panelhost::fly::Reply> reply = panelhost::fly::reply_of(k.event, s);
        ASSERT_EQ(reply.has_value(), setting);
        if (!reply) continue;
        ++replies;
        // What FlightGear would carry back, read through the feed's own property table.
        zt84feed::ReplyEncoder encoder;
        encoder.take(reply->slot, reply->panel_value);
        const zt84feed::Property* property = nullptr;
        for (const zt84feed::Property& p : zt84feed::properties())
          if (std::string_view(p.path) == paths[reply->slot]) property = &p;
        ASSERT_NE(property, nullptr) << paths[reply->slot];
        EXPECT_EQ(property->target.token, k.token);
        // The altimeter's setting goes as the next hundredth of an inch at or above the answer,
        // which the altimeter reads as the answer's millibars.
        const double back = property->convert(encoder.value(reply->slot));
        if (k.token == T::baro_setting) EXPECT_EQ(std::trunc(back), token->value(s));
        else EXPECT_NEAR(back, token->value(s), 1e-9);
      }
    }
  }
  EXPECT_GT(replies, 0u);
}

}  // namespace
