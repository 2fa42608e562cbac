// panelhost serve without a browser: WebSocket and HTTP clients (Boost.Beast) against the server
// in this process, flying the shipped panel in a loop of the test's own.

#include <utility>  // std::exchange, which this Asio uses without including it

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <cairo.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "frames.h"
#include "gauge_test.h"
#include "panelhost/serve.h"

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using namespace std::chrono_literals;
using panelhost::Box;
using panelhost::Canvas;
using panelhost::serve::Server;

// Bounds every wait in these tests, so a missing message makes a test fail instead of hang.
constexpr auto kWait = 10s;  // the longest any message is waited for

// A picture message, its boxes decoded.
struct Picture {
  // The index of the window the picture is for, in the order of the panel message.
  int window = 0;
  // The frame number given to Server::publish. The tests compare it with the fixture's own frame
  // count.
  uint32_t frame = 0;
  // Filled in the same order as `images`: box i is drawn from image i.
  std::vector<Box> boxes;
  std::vector<Canvas> images;
};

// Returns an empty Canvas when cairo cannot read the data, so a bad image shows up as a
// picture-copy mismatch, not a crash.
Canvas decode_png(std::string_view png) {
  struct Reader {
    std::string_view data;
    static cairo_status_t read(void* self, unsigned char* out, unsigned int n) {
      // Each read takes the next n bytes and drops them from the front. Asking for more than
      // remains is reported as a read error.
      auto* r = static_cast<Reader*>(self);
      if (r->data.size() < n) return CAIRO_STATUS_READ_ERROR;
      std::memcpy(out, r->data.data(), n);
      r->data.remove_prefix(n);
      return CAIRO_STATUS_SUCCESS;
    }
  } reader{png};
  cairo_surface_t* s = cairo_image_surface_create_from_png_stream(&Reader::read, &reader);
  Canvas c;
  if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
    cairo_surface_flush(s);
    c.reset(cairo_image_surface_get_width(s), cairo_image_surface_get_height(s));
    const int stride = cairo_image_surface_get_stride(s);
    // Copies row by row because cairo's stride may be wider than width * 4.
    for (int y = 0; y < c.height; ++y)
      std::memcpy(c.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(c.width),
                  cairo_image_surface_get_data(s) + static_cast<size_t>(y) * static_cast<size_t>(stride),
                  static_cast<size_t>(c.width) * 4);
    // 24-bit images read as RGB24: the unused byte is not alpha.
    for (uint32_t& p : c.pixels) p |= 0xFF000000u;
  }
  cairo_surface_destroy(s);
  return c;
}

// The layout, little-endian: byte 0 is type 1, a u16 window at 2, a u32 frame at 4 and a u16 box
// count at 8, ending a 12-byte header. Then come one 12-byte record per box (x, y, w, h as u16,
// then the PNG's size as u32), then the PNGs back to back. With 2 boxes, the first PNG starts at
// 12 + 24 = 36.
Picture parse_picture(const std::string& m) {
  auto u16 = [&](size_t at) { return static_cast<uint32_t>(static_cast<uint8_t>(m[at]) | static_cast<uint8_t>(m[at + 1]) << 8); };
  auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
  Picture p;
  EXPECT_GE(m.size(), 12u);
  EXPECT_EQ(m[0], 1);
  p.window = static_cast<int>(u16(2));
  p.frame = u32(4);
  const uint32_t count = u16(8);
  // The first image follows all the box records.
  size_t at = 12 + 12 * count;
  for (uint32_t i = 0; i < count; ++i) {
    size_t o = 12 + 12 * i;
    Box b{static_cast<int>(u16(o)), static_cast<int>(u16(o + 2)), static_cast<int>(u16(o + 4)), static_cast<int>(u16(o + 6))};
    size_t size = u32(o + 8);
    p.boxes.push_back(b);
    p.images.push_back(decode_png(std::string_view(m).substr(at, size)));
    at += size;
  }
  // Every byte must be used by the header, records and images, with nothing left over.
  EXPECT_EQ(at, m.size());
  return p;
}

// A viewer: a WebSocket on a thread of its own that keeps every message it receives, draws the
// pictures into its copy of each window and acknowledges them (unless told not to).
class Viewer {
 public:
  // `target` is the path for the WebSocket handshake. With `ack` false, pictures are counted but
  // not acknowledged until ack_one or ack_all is called.
  struct Options {
    std::string target = "/ws";
    bool ack = true;
  };

  // Connects and completes the handshake synchronously, sending an Origin that names the server's
  // own address. It starts the first read before io_.run(), because run() returns as soon as it
  // has no pending work.
  explicit Viewer(uint16_t port, Options options) : options_(std::move(options)), ws_(io_) {
    tcp::resolver resolver(io_);
    net::connect(ws_.next_layer(), resolver.resolve("127.0.0.1", std::to_string(port)));
    std::string host = "127.0.0.1:" + std::to_string(port);
    ws_.set_option(websocket::stream_base::decorator(
        [host](websocket::request_type& r) { r.set(http::field::origin, "http://" + host); }));
    ws_.handshake(host, options_.target);
    read();
    thread_ = std::thread([this] { io_.run(); });
  }
  explicit Viewer(uint16_t port) : Viewer(port, Options{}) {}
  // Posts the shutdown, which makes the pending read fail. With nothing left to do, io_.run()
  // returns and the thread can be joined.
  ~Viewer() {
    leave();
    thread_.join();
  }

  // Runs on the viewer's thread, so `outbox_` is only ever touched there. A write starts only when
  // the queue was empty, because otherwise a write is already in flight and its completion sends
  // the rest: Beast allows one write at a time.
  void send(std::string text, bool binary = false) {
    net::post(io_, [this, text = std::move(text), binary] {
      outbox_.push_back({text, binary});
      if (outbox_.size() == 1) write();
    });
  }
  void show(const std::vector<int>& windows) {
    send(nlohmann::json{{"t", "show"}, {"windows", windows}}.dump());
  }
  void mouse(const char* kind, int window, double x, double y) {
    send(nlohmann::json{{"t", kind}, {"w", window}, {"x", x}, {"y", y}}.dump());
  }
  // Acknowledges the oldest picture not yet acknowledged (if any), as a slow page does.
  void ack_one() {
    // Returns doing nothing when every picture has been acknowledged, so no extra ack is sent.
    net::post(io_, [this] {
      if (unacked_ == 0) return;
      --unacked_;
      queue_ack();
    });
  }
  // From now on acknowledges every picture, those waiting first.
  void ack_all() {
    // Turns `ack` on in the same posted step that clears the backlog, so no picture can arrive
    // between the two and be left unacknowledged.
    net::post(io_, [this] {
      options_.ack = true;
      for (; unacked_ > 0; --unacked_) queue_ack();
    });
  }
  // Drops the connection at once, as a closed browser tab does.
  void leave() {
    // Shuts the socket down without a WebSocket close, so the server sees the connection break.
    net::post(io_, [this] {
      beast::error_code ec;
      ws_.next_layer().shutdown(tcp::socket::shutdown_both, ec);
      ws_.next_layer().close(ec);
    });
  }

  // Waits until `done` holds for what was received (true), or the time is up or the server closed
  // (false).
  bool wait(const std::function<bool()>& done, std::chrono::steady_clock::duration most = kWait) {
    // The predicate is checked under lock_. It returns true only if `done` still holds at the end,
    // so a close with `done` false gives false without waiting out `most`.
    std::unique_lock<std::mutex> g(lock_);
    return changed_.wait_for(g, most, [&] { return done() || closed_; }) && done();
  }
  bool wait_closed() {
    std::unique_lock<std::mutex> g(lock_);
    return changed_.wait_for(g, kWait, [&] { return closed_; });
  }

  // Read under the lock (within wait()'s predicate, or after the viewer is quiet).
  std::vector<Picture> pictures;
  // Every text message, parsed as JSON, in order of arrival. The first one is the panel
  // description.
  std::vector<nlohmann::json> texts;
  // The viewer's copy of each window, built from the boxes of every picture so far.
  std::map<int, Canvas> windows;
  // Set from the stream when the read fails. Read it under lock_ after wait_closed().
  websocket::close_reason close_reason;
  // Public so that tests can hold it while they read `pictures`, `texts` and `windows`.
  std::mutex lock_;

 private:
  // Runs on the viewer's thread. A failed read marks the viewer closed and stops reading.
  // Otherwise the message is taken out of the buffer before the next read, stored under the lock,
  // and waiters are woken.
  void read() {
    ws_.async_read(buffer_, [this](beast::error_code ec, size_t) {
      if (ec) {
        std::lock_guard<std::mutex> g(lock_);
        closed_ = true;
        close_reason = ws_.reason();
        changed_.notify_all();
        return;
      }
      std::string m = beast::buffers_to_string(buffer_.data());
      buffer_.consume(buffer_.size());
      const bool binary = ws_.got_binary();
      {
        std::lock_guard<std::mutex> g(lock_);
        if (binary) {
          Picture p = parse_picture(m);
          Canvas& c = windows[p.window];
          for (size_t i = 0; i < p.boxes.size(); ++i) {
            const Box& b = p.boxes[i];
            // Only a box at the origin larger than the copy makes a new copy of the box's size, as
            // the first whole-window picture does. Any other box is written into the copy as it
            // already is.
            if (b.x == 0 && b.y == 0 && (c.width < b.w || c.height < b.h)) c.reset(b.w, b.h);
            for (int y = 0; y < b.h; ++y)
              for (int x = 0; x < b.w; ++x)
                c.pixels[static_cast<size_t>(b.y + y) * static_cast<size_t>(c.width) + static_cast<size_t>(b.x + x)] =
                    p.images[i].at(x, y);
          }
          pictures.push_back(std::move(p));
        } else {
          texts.push_back(nlohmann::json::parse(m));
        }
        changed_.notify_all();
      }
      // Acknowledging happens outside the lock, on the viewer's thread, which alone uses
      // `unacked_` and `outbox_`.
      if (binary && options_.ack) queue_ack();
      else if (binary) ++unacked_;
      // Arms the next read only after this message has been handled, so messages are stored in
      // order of arrival.
      read();
    });
  }

  // Uses the same rule as send(): it starts writing only when no write is in flight.
  void queue_ack() {
    outbox_.push_back({R"({"t":"ack"})", false});
    if (outbox_.size() == 1) write();
  }

  void write() {
    // Sets text or binary for each message, since the two kinds can take turns in the queue.
    ws_.binary(outbox_.front().second);
    ws_.async_write(net::buffer(outbox_.front().first), [this](beast::error_code ec, size_t) {
      // The front is popped only when its write completes. After a failed write the chain stops,
      // and the queued messages are never sent.
      outbox_.pop_front();
      if (!ec && !outbox_.empty()) write();
    });
  }

  Options options_;
  // Declared before `ws_`, which is built from it. Members are built in declaration order, so
  // moving this below `ws_` would hand the stream a context that does not exist yet.
  net::io_context io_;
  websocket::stream<tcp::socket> ws_;
  beast::flat_buffer buffer_;
  std::deque<std::pair<std::string, bool>> outbox_;
  std::condition_variable changed_;
  bool closed_ = false;
  // Touched only on the viewer's thread, so it needs no lock.
  int unacked_ = 0;  // pictures not acknowledged (this viewer thread's own)
  // Declared last, so the thread starts only after every member it uses is built.
  std::thread thread_;
};

// One HTTP request: the status of the answer (0 when the connection closed without one).
int request(uint16_t port, const std::string& target, const std::vector<std::pair<std::string, std::string>>& fields,
            http::verb verb = http::verb::get, std::string* body = nullptr) {
  // Synchronous, over HTTP/1.1. prepare_payload sets the length fields for any body.
  net::io_context io;
  tcp::socket socket(io);
  socket.connect({net::ip::make_address("127.0.0.1"), port});
  http::request<http::string_body> req(verb, target, 11);
  req.set(http::field::host, "127.0.0.1:" + std::to_string(port));
  for (const auto& [name, value] : fields) req.set(name, value);
  req.prepare_payload();
  http::write(socket, req);
  beast::flat_buffer buffer;
  http::response<http::string_body> res;
  beast::error_code ec;
  http::read(socket, buffer, res, ec);
  // A read error, such as the server closing the connection without an answer, is reported as
  // status 0.
  if (ec) return 0;
  if (body != nullptr) *body = res.body();
  return static_cast<int>(res.result_int());
}

// The upgrade fields a browser sends, with the page's own origin.
std::vector<std::pair<std::string, std::string>> upgrade(uint16_t port) {
  // The Origin names the server's own address, the one the page would send.
  return {{"Upgrade", "websocket"},
          {"Connection", "Upgrade"},
          {"Sec-WebSocket-Key", "dGhlIHNhbXBsZSBub25jZQ=="},
          {"Sec-WebSocket-Version", "13"},
          {"Origin", "http://127.0.0.1:" + std::to_string(port)}};
}

// The shipped panel flying the demo, served on a free port; a loop of the test's own runs its
// frames (faster than the simulator's rate) unless paused.
class ServeTest : public ::testing::Test {
 protected:
  // Every test starts with a running server and flight loop. A test that needs other options calls
  // finish() and then start() again.
  void SetUp() override { start(); }
  void start(const std::string& token = "", panelhost::serve::Limits limits = {}) {
    zt84test::use_private_block();
    panelhost::serve::ServeOptions o;
    o.fly.panel = ZT84_PANEL_CFG;
    o.fly.gauge_dir = ZT84_MODULE_DIR;
    // Port 0 lets the system pick a free port, which port() then reports.
    o.port = 0;
    o.token = token;
    session = std::make_unique<panelhost::fly::Session>(o.fly, nullptr);
    server = std::make_unique<Server>(*session, o, limits);
    // One frame is drawn and published as frame 0 before the loop starts, so a viewer that joins
    // at once already has a picture.
    session->host.frame();
    server->publish(0);
    // Every 3 ms the loop runs step() under panel_lock unless `paused` is set. Test code that
    // reads the session takes the same lock.
    loop = std::thread([this] {
      while (!stop) {
        {
          std::lock_guard<std::mutex> g(panel_lock);
          if (!paused) step();
        }
        std::this_thread::sleep_for(3ms);
      }
    });
  }
  void TearDown() override { finish(); }
  // The loop must be joined before the server and session are destroyed, because step() uses both.
  // The server is destroyed before the session, since it was built from *session.
  void finish() {
    stop = true;
    if (loop.joinable()) loop.join();
    server.reset();
    session.reset();
  }
  // One frame of the flight loop (under panel_lock).
  void step() {
    server->take_input();
    session->tick();
    server->publish(++frame);
  }
  void pause() {
    std::lock_guard<std::mutex> g(panel_lock);
    paused = true;
  }
  // Paused: waits until the server has the viewers' events, then runs one frame.
  void step_with_input(std::size_t events) {
    for (auto until = std::chrono::steady_clock::now() + kWait;
         server->input_waiting() < events && std::chrono::steady_clock::now() < until;)
      std::this_thread::sleep_for(1ms);
    std::lock_guard<std::mutex> g(panel_lock);
    ASSERT_GE(server->input_waiting(), events);
    step();
  }
  // Paused: waits until the viewer has the latest picture of each window it shows and checks
  // that its copies equal the panel's pictures.
  void expect_same_pictures(Viewer& v, const std::vector<int>& shown) {
    std::map<int, Canvas> expected;
    {
      std::lock_guard<std::mutex> g(panel_lock);
      for (int w : shown) expected[w] = session->panel->draw_window(session->panel->windows()[static_cast<size_t>(w)]);
    }
    bool same = v.wait([&] {
      for (int w : shown)
        if (!v.windows.contains(w) || v.windows[w].width != expected[w].width || v.windows[w].pixels != expected[w].pixels)
          return false;
      return true;
    });
    EXPECT_TRUE(same) << "the viewer's copy of its windows differs from the panel's";
  }
  // Waits until the flight has flown this far (the battery comes on at 0:03).
  void fly_until(double seconds) {
    for (auto until = std::chrono::steady_clock::now() + kWait; std::chrono::steady_clock::now() < until;) {
      {
        std::lock_guard<std::mutex> g(panel_lock);
        if (session->time() >= seconds) return;
      }
      std::this_thread::sleep_for(2ms);
    }
    ADD_FAILURE() << "the flight did not reach " << seconds << " s";
  }
  double token(int t) {
    std::lock_guard<std::mutex> g(panel_lock);
    return session->host.variable(t);
  }
  // A point of a gauge (its background pixels) as a point of its window.
  std::pair<double, double> window_point(const std::string& module, double gx, double gy) {
    for (auto& w : session->panel->windows())
      for (auto& g : w.gauges)
        if (g.gauge != nullptr && g.placement.module == module)
          return {g.placement.x + (gx + 0.5) * g.w / g.gauge->width(), g.placement.y + (gy + 0.5) * g.h / g.gauge->height()};
    ADD_FAILURE() << module << " is not on the panel";
    return {0, 0};
  }
  uint16_t port() const { return server->port(); }

  std::unique_ptr<panelhost::fly::Session> session;
  std::unique_ptr<Server> server;
  std::mutex panel_lock;
  std::thread loop;
  // Atomic because the loop reads it without panel_lock.
  std::atomic<bool> stop{false};
  // Guarded by panel_lock, which pause() takes.
  bool paused = false;
  // Written only in step(), under panel_lock. It is compared with the frame numbers in the
  // viewers' pictures.
  uint32_t frame = 0;
};

// These indices follow the order of windows in the panel message.
constexpr int kMain = 0, kOverhead = 1, kPedestal = 2;

TEST_F(ServeTest, SendsTheWindowWholeThenOnlyItsChangedBoxes) {
  Viewer v(port());
  // The panel description arrives before the viewer shows any window.
  ASSERT_TRUE(v.wait([&] { return !v.texts.empty(); }));
  {
    std::lock_guard<std::mutex> g(v.lock_);
    const auto& panel = v.texts.front();
    EXPECT_EQ(panel["t"], "panel");
    ASSERT_EQ(panel["windows"].size(), 3u);
    EXPECT_EQ(panel["windows"][0]["ident"], "MAIN_PANEL");
    EXPECT_EQ(panel["windows"][0]["width"], 800);
  }
  v.show({kMain});
  ASSERT_TRUE(v.wait([&] { return v.pictures.size() >= 40; }));
  pause();
  {
    std::lock_guard<std::mutex> g(v.lock_);
    const Picture& first = v.pictures.front();
    EXPECT_EQ(first.window, kMain);
    ASSERT_EQ(first.boxes.size(), 1u);
    const Box& whole = first.boxes[0];
    // The first picture sent to a new viewer covers the whole 800 x 600 window.
    EXPECT_TRUE(whole.x == 0 && whole.y == 0 && whole.w == 800 && whole.h == 600) << "the first picture is the whole window";
    // Later pictures hold the changed gauges' boxes, far less than the window.
    int64_t area = 0;
    uint32_t last = first.frame;
    for (size_t i = 1; i < v.pictures.size(); ++i) {
      const Picture& p = v.pictures[i];
      EXPECT_EQ(p.window, kMain);
      EXPECT_GT(p.frame, last) << "pictures come in frame order";
      last = p.frame;
      for (const Box& b : p.boxes) {
        EXPECT_TRUE(b.x >= 0 && b.y >= 0 && b.x + b.w <= 800 && b.y + b.h <= 600);
        area += int64_t{b.w} * b.h;
      }
    }
    // The average area per later picture must be under a third of the window. Sending only the
    // changed gauges keeps it well below that.
    EXPECT_LT(area / static_cast<int64_t>(v.pictures.size() - 1), 800 * 600 / 3);
  }
  expect_same_pictures(v, {kMain});
}

TEST_F(ServeTest, AClickOnTheAltitudeSelectorsKnobRaisesItOnTheNextFrame) {
  Viewer v(port());
  v.show({kMain});
  ASSERT_TRUE(v.wait([&] { return !v.pictures.empty(); }));
  fly_until(5);  // powered
  pause();
  // Variable 109 is the value the selector's clicks change, by 100 per step in these tests.
  const double before = token(109);
  auto [x, y] = window_point("altselector", 220, 100);
  v.mouse("move", kMain, x, y);
  v.mouse("press", kMain, x, y);
  v.mouse("release", kMain, x, y);
  // Three events: the move, the press and the release.
  step_with_input(3);
  EXPECT_GT(token(109), before);
  // The picture of that frame holds the selector's box, and the viewer's copy is the panel's.
  ASSERT_TRUE(v.wait([&] { return v.pictures.back().frame == frame; }));
  expect_same_pictures(v, {kMain});
  // The area under the pointer: its cursor and help text (a knob without a help id has none).
  ASSERT_TRUE(v.wait([&] { return v.texts.size() >= 2; }));
  std::lock_guard<std::mutex> g(v.lock_);
  EXPECT_EQ(v.texts[1]["t"], "under");
  EXPECT_EQ(v.texts[1]["cursor"], "up_down");
}

// A held button repeats every frame once it has been held half a second (9 frames), as in the
// live window, until it is let go.
TEST_F(ServeTest, AHeldKnobRepeatsAtTheSimulatorsRate) {
  Viewer v(port());
  v.show({kMain});
  ASSERT_TRUE(v.wait([&] { return !v.pictures.empty(); }));
  fly_until(5);
  pause();
  const double before = token(109);
  auto [x, y] = window_point("altselector", 220, 100);
  v.mouse("press", kMain, x, y);
  // The press counts once, in the frame it arrives.
  step_with_input(1);
  auto frames = [&](int n) {
    std::lock_guard<std::mutex> g(panel_lock);
    for (int i = 0; i < n; ++i) step();
  };
  // With the press frame, the button has now been held for 9 frames. Only the press has counted so
  // far: +100.
  frames(8);
  EXPECT_EQ(token(109), before + 100) << "no repeat within half a second";
  // From the 10th frame on, each frame adds 100: 100 + 3 * 100 = 400.
  frames(3);
  EXPECT_EQ(token(109), before + 400) << "then one a frame";
  v.mouse("release", kMain, x, y);
  step_with_input(1);
  frames(5);
  // After the release, further frames leave the value unchanged.
  EXPECT_EQ(token(109), before + 400) << "none after the release";
}

TEST_F(ServeTest, ADragMovesTheFlapLeverAndAViewerThatLeavesMidDragEndsIt) {
  auto v = std::make_unique<Viewer>(port());
  v->show({kPedestal});
  ASSERT_TRUE(v->wait([&] { return !v->pictures.empty(); }));
  pause();
  auto [x, y] = window_point("pedestal", 149, 120);
  auto [x2, y2] = window_point("pedestal", 149, 176);
  v->mouse("press", kPedestal, x, y);
  v->mouse("drag", kPedestal, x2, y2);
  // Two events: the press and the drag.
  step_with_input(2);
  {
    std::lock_guard<std::mutex> g(panel_lock);
    EXPECT_NE(session->host.mouse_capture(), nullptr);
    EXPECT_EQ(session->sim->state().flap_lever, 16384) << "full flaps";
  }
  // Destroying the viewer breaks its connection without sending a release.
  v.reset();  // gone with the button down
  {
    // Waits until the server has input to take, the viewer's leaving, then runs one frame so the
    // leave acts on the drag.
    for (auto until = std::chrono::steady_clock::now() + kWait;
         server->input_waiting() == 0 && std::chrono::steady_clock::now() < until;)
      std::this_thread::sleep_for(1ms);
    std::lock_guard<std::mutex> g(panel_lock);
    step();
    EXPECT_EQ(session->host.mouse_capture(), nullptr) << "the drag ended with the viewer";
  }
}

TEST_F(ServeTest, ASlowViewerGetsFewerNewerPicturesAndHoldsUpNoOne) {
  Viewer fast(port());
  // `stuck` never acknowledges anything. `slow` acknowledges six times, 50 ms apart.
  Viewer stuck(port(), {.ack = false});  // never says it drew anything
  Viewer slow(port(), {.ack = false});   // says so now and then
  for (Viewer* v : {&fast, &stuck, &slow}) v->show({kMain, kPedestal});
  ASSERT_TRUE(fast.wait([&] { return fast.pictures.size() >= 60; }));
  for (int i = 0; i < 6; ++i) {
    std::this_thread::sleep_for(50ms);
    slow.ack_one();
  }
  ASSERT_TRUE(fast.wait([&] { return fast.pictures.size() >= 120; }));
  pause();
  // Once slow acknowledges everything waiting, it catches up with the latest pictures while the
  // panel is paused.
  slow.ack_all();
  expect_same_pictures(fast, {kMain, kPedestal});
  expect_same_pictures(slow, {kMain, kPedestal});  // fewer pictures, each one brought it to the latest
  std::lock_guard<std::mutex> g(stuck.lock_);
  // Without any acknowledgement, the viewer may get at most two pictures.
  EXPECT_LE(stuck.pictures.size(), 2u) << "no more pictures than the viewer takes";
  std::lock_guard<std::mutex> h(slow.lock_);
  EXPECT_LE(slow.pictures.size(), 12u);
  // The fast viewer must get more than four times as many pictures as the slow one.
  EXPECT_GT(fast.pictures.size(), 4 * slow.pictures.size());
}

TEST_F(ServeTest, ABadMessageClosesThatViewerOnly) {
  const struct {
    const char* what;
    std::string message;
    bool binary = false;
    // Every case is closed with policy_error unless it names another close code.
    websocket::close_code code = websocket::close_code::policy_error;
  } cases[] = {
      {"binary", "\x01\x02", true},
      {"not JSON", "{\"t\":"},
      {"not an object", "[1,2]"},
      {"unknown type", R"({"t":"exec","cmd":"rm"})"},
      {"another key", R"({"t":"ack","x":1})"},
      {"window out of range", R"({"t":"press","w":3,"x":1,"y":1})"},
      {"negative window", R"({"t":"show","windows":[-1]})"},
      {"window listed twice", R"({"t":"show","windows":[0,0]})"},
      {"window as text", R"({"t":"press","w":"0","x":1,"y":1})"},
      {"a huge number", R"({"t":"press","w":0,"x":1e999,"y":1})"},
      {"a far point", R"({"t":"drag","w":0,"x":1e9,"y":1})"},
      {"a window not shown", R"({"t":"press","w":1,"x":1,"y":1})"},
      {"an ack of nothing", R"({"t":"ack"})"},
      {"too long", R"({"t":"show","windows":[)" + std::string(2000, ' ') + "]}", false, websocket::close_code::too_big},
  };
  Viewer good(port());
  good.show({kMain});
  for (const auto& c : cases) {
    // Sends no acks, so the case's message is the only thing it sends apart from the show of one
    // case.
    Viewer bad(port(), {.ack = false});
    // Waits for the panel description, so the message arrives after the connection is fully set
    // up.
    ASSERT_TRUE(bad.wait([&] { return !bad.texts.empty(); })) << c.what;
    // A window must be shown first, so that the later press on a different window is the only
    // fault.
    if (std::string(c.what) == "a window not shown") bad.show({kMain});
    bad.send(c.message, c.binary);
    EXPECT_TRUE(bad.wait_closed()) << c.what;
    std::lock_guard<std::mutex> g(bad.lock_);
    EXPECT_EQ(bad.close_reason.code, c.code) << c.what;
  }
  // A flood of messages, each one well formed.
  {
    Viewer flood(port());
    flood.show({kOverhead});
    // 400 well-formed moves in a row are enough to get the viewer closed.
    for (int i = 0; i < 400; ++i) flood.mouse("move", kOverhead, 10, 10);
    EXPECT_TRUE(flood.wait_closed());
  }
  // One close per bad case, plus the flood.
  EXPECT_EQ(server->stats().viewers_closed_for_cause, std::size(cases) + 1);
  // The other viewer went on.
  size_t seen = 0;
  {
    std::lock_guard<std::mutex> g(good.lock_);
    seen = good.pictures.size();
  }
  // The good viewer keeps getting pictures after all these closes.
  EXPECT_TRUE(good.wait([&] { return good.pictures.size() > seen + 5; }));
  pause();
  expect_same_pictures(good, {kMain});
}

TEST_F(ServeTest, OnlyThePagesOwnFilesAndTheSocketAreServed) {
  std::string page;
  // The page names its script, which is served next.
  ASSERT_EQ(request(port(), "/", {}, http::verb::get, &page), 200);
  EXPECT_NE(page.find("panel.js"), std::string::npos);
  const struct {
    std::string target;
    std::vector<std::pair<std::string, std::string>> fields;
    http::verb verb = http::verb::get;
    int status;
  } cases[] = {
      {"/panel.js", {}, http::verb::get, 200},
      {"/panel.css", {}, http::verb::get, 200},
      {"/index.html", {}, http::verb::get, 404},
      {"/../../etc/passwd", {}, http::verb::get, 404},
      {"/%2e%2e/%2e%2e/etc/passwd", {}, http::verb::get, 404},
      {"//etc/passwd", {}, http::verb::get, 404},
      {"/panel.js/..", {}, http::verb::get, 404},
      {"/CMakeLists.txt", {}, http::verb::get, 404},
      {"/", {}, http::verb::post, 404},
      {"/", {}, http::verb::put, 404},
      {"/ws", {}, http::verb::get, 404},  // the socket without the upgrade
      {"/", upgrade(port()), http::verb::get, 404},
      {"/ws", upgrade(port()), http::verb::get, 101},
      {"/ws", {{"Upgrade", "websocket"}, {"Connection", "Upgrade"}, {"Sec-WebSocket-Key", "dGhlIHNhbXBsZSBub25jZQ=="},
               {"Sec-WebSocket-Version", "13"}}, http::verb::get, 403},  // no origin
      {"/ws", {{"Upgrade", "websocket"}, {"Connection", "Upgrade"}, {"Sec-WebSocket-Key", "dGhlIHNhbXBsZSBub25jZQ=="},
               {"Sec-WebSocket-Version", "13"}, {"Origin", "http://evil.example"}}, http::verb::get, 403},
      {"/", {{"Host", "evil.example:" + std::to_string(port())}}, http::verb::get, 403},  // a name pointed here
      {"/", {{"X-Long", std::string(10000, 'a')}}, http::verb::get, 0},  // headers too long: closed
  };
  // A status of 0 means the server closed the connection without an answer.
  for (const auto& c : cases) EXPECT_EQ(request(port(), c.target, c.fields, c.verb), c.status) << c.target;
  // The server still serves.
  EXPECT_EQ(request(port(), "/", {}), 200);
}

TEST(ServeSecret, ComparesWholeSecrets) {
  const struct {
    const char* secret;
    const char* given;
    bool same;
  } cases[] = {
      {"s3cret", "s3cret", true},  {"s3cret", "s3creT", false}, {"s3cret", "s3cre", false},
      {"s3cret", "s3crets", false}, {"s3cret", "", false},      {"s3cret", "s3crets3cret", false},
  };
  // Only an exact, case-sensitive match counts. A prefix, a longer string, an empty string and a
  // repeated secret are all refused.
  for (const auto& c : cases) EXPECT_EQ(panelhost::serve::same_secret(c.secret, c.given), c.same) << c.given;
}

TEST_F(ServeTest, TheTokenIsNeededForThePageAndTheSocket) {
  // Stops the loop and server, then clears the stop flag so that start() can run a new loop, this
  // time with a token.
  finish();
  stop = false;
  start("Cockpit-7.tablet");
  const struct {
    std::string target;
    bool socket;
    int status;
  } cases[] = {
      {"/", false, 403},
      {"/?token=", false, 403},
      {"/?token=Cockpit-7.tablet", false, 200},
      {"/?token=cockpit-7.tablet", false, 403},
      {"/?token=Cockpit-7.tablet2", false, 403},
      {"/?other=1&token=Cockpit-7.tablet", false, 200},
      {"/panel.js", false, 200},  // the same for everyone
      {"/ws", true, 403},
      {"/ws?token=Cockpit-7", true, 403},
      {"/ws?token=Cockpit-7.tablet", true, 101},
  };
  // The token may appear anywhere in the query and must match exactly. The script is served
  // without it, but the socket needs it too.
  for (const auto& c : cases)
    EXPECT_EQ(request(port(), c.target, c.socket ? upgrade(port()) : decltype(upgrade(0)){}), c.status) << c.target;
  // A token that cannot stand in an address as it is is refused at the start.
  panelhost::serve::ServeOptions o;
  o.port = 0;
  // A token with a space and an "&" cannot be placed in an address unchanged, so the server
  // refuses to be built.
  o.token = "a b&c";
  EXPECT_THROW(Server(*session, o), panelhost::serve::ServeError);
}

TEST_F(ServeTest, EightViewersEachWithItsOwnWindows) {
  const std::vector<std::vector<int>> choices = {{kMain}, {kOverhead}, {kPedestal}, {kMain, kPedestal},
                                                 {kMain, kOverhead, kPedestal}, {kPedestal, kMain}, {kOverhead}, {kMain}};
  std::vector<std::unique_ptr<Viewer>> viewers;
  for (const auto& c : choices) {
    viewers.push_back(std::make_unique<Viewer>(port()));
    viewers.back()->show(c);
  }
  // Each viewer must have a copy of every window it chose, and of no other.
  for (size_t i = 0; i < viewers.size(); ++i)
    ASSERT_TRUE(viewers[i]->wait([&] { return viewers[i]->windows.size() == choices[i].size(); })) << i;
  // Clicks from several at once, in order of arrival: two raise the selected altitude.
  fly_until(5);
  pause();
  const double before = token(109);
  auto [x, y] = window_point("altselector", 220, 100);
  viewers[0]->mouse("press", kMain, x, y);
  viewers[0]->mouse("release", kMain, x, y);
  viewers[7]->mouse("press", kMain, x, y);
  viewers[7]->mouse("release", kMain, x, y);
  // Four events from two viewers are taken in one frame. Each click adds one step.
  step_with_input(4);
  EXPECT_GT(token(109), before);
  const double after_one = token(109);
  EXPECT_EQ(after_one - before, 200) << "two steps of 100 feet";
  // All eight viewers are still connected.
  EXPECT_EQ(server->stats().viewers.size(), 8u);
  for (size_t i = 0; i < viewers.size(); ++i) {
    SCOPED_TRACE(i);
    expect_same_pictures(*viewers[i], choices[i]);
  }
}

// A request written as it is (fields twice, say) on a connection to `address`; the status of the
// answer, 0 when the connection closed without one or none came within kWait.
int raw_request(const std::string& address, uint16_t port, const std::string& text) {
  // Connects to `address`, so a test chooses which local address the server sees the connection
  // reach.
  net::io_context io;
  tcp::socket socket(io);
  socket.connect({net::ip::make_address(address), port});
  const timeval most{static_cast<time_t>(std::chrono::duration_cast<std::chrono::seconds>(kWait).count()), 0};
  // A receive timeout of kWait makes the blocking read fail instead of hang when no answer comes.
  setsockopt(socket.native_handle(), SOL_SOCKET, SO_RCVTIMEO, &most, sizeof most);
  beast::error_code ec;
  net::write(socket, net::buffer(text), ec);
  if (ec) return 0;
  beast::flat_buffer buffer;
  http::response<http::string_body> res;
  http::read(socket, buffer, res, ec);
  return ec ? 0 : static_cast<int>(res.result_int());
}

std::string get_with_host(const std::string& target, const std::string& host) {
  return "GET " + target + " HTTP/1.1\r\nHost: " + host + "\r\n\r\n";
}

TEST_F(ServeTest, ARequestWithTwoHostHeadersIsRefused) {
  const std::string own = "127.0.0.1:" + std::to_string(port());
  const struct {
    const char* what;
    std::string request;
    int status;
  } cases[] = {
      {"one", get_with_host("/", own), 200},
      {"two, the same", "GET / HTTP/1.1\r\nHost: " + own + "\r\nHost: " + own + "\r\n\r\n", 400},
      {"two, the second another site", "GET / HTTP/1.1\r\nHost: " + own + "\r\nHost: evil.example\r\n\r\n", 400},
      {"two, the first another site", "GET / HTTP/1.1\r\nHost: evil.example\r\nHost: " + own + "\r\n\r\n", 400},
      {"none", "GET / HTTP/1.1\r\n\r\n", 400},
  };
  // Duplicate Host fields and a missing one are refused with 400, even when every Host given names
  // the server.
  for (const auto& c : cases) EXPECT_EQ(raw_request("127.0.0.1", port(), c.request), c.status) << c.what;
}

TEST(ServeHost, OnlyTheAddressTheConnectionReachedOrLocalhostOnLoopback) {
  const struct {
    const char* host;
    const char* address;  // where the connection came in
    bool taken;
  } cases[] = {
      {"127.0.0.1:8084", "127.0.0.1", true},
      {"localhost:8084", "127.0.0.1", true},
      {"LocalHost:8084", "127.0.0.1", true},
      {"127.0.0.2:8084", "127.0.0.2", true},
      {"localhost:8084", "127.0.0.2", true},
      {"127.0.0.1:8084", "127.0.0.2", false},  // not the address reached
      {"192.168.1.20:8084", "192.168.1.20", true},
      {"localhost:8084", "192.168.1.20", false},  // a loopback name on another interface
      {"evil.example:8084", "127.0.0.1", false},
      {"evil.example:8084", "192.168.1.20", false},
      {"127.0.0.1.nip.io:8084", "127.0.0.1", false},
      {"127.0.0.1:8085", "127.0.0.1", false},
      {"127.0.0.1", "127.0.0.1", false},  // port 80
      {"127.0.0.1:", "127.0.0.1", false},
      {"127.0.0.1:08084", "127.0.0.1", true},
      {"127.0.0.1:808400", "127.0.0.1", false},
      {"127.0.0.1:80a4", "127.0.0.1", false},
      {"[::1]:8084", "::1", true},
      {"localhost:8084", "::1", true},
      {"::1:8084", "::1", false},
      {"[::1:8084", "::1", false},
      {"[::1]x8084", "::1", false},
      {"[127.0.0.1]:8084", "127.0.0.1", false},
      {"127.0.0.1:8084", "::ffff:127.0.0.1", true},  // IPv4 reaching "::"
      {"", "127.0.0.1", false},
      {":8084", "127.0.0.1", false},
      {"2130706433:8084", "127.0.0.1", false},
  };
  // A Host is taken only if it names the address the connection reached with the right port, or
  // names localhost on a loopback address. Leading zeros in the port are accepted; hex and
  // out-of-range ports are not.
  for (const auto& c : cases) EXPECT_EQ(panelhost::serve::host_names_address(c.host, c.address, 8084), c.taken) << c.host << " on " << c.address;
  // With no port in the Host, port 80 is assumed.
  EXPECT_TRUE(panelhost::serve::host_names_address("127.0.0.1", "127.0.0.1", 80));
}

TEST_F(ServeTest, TheAddressSaidAnswersAndOtherSitesNamesAreRefused) {
  struct Case {
    const char* via;   // the address connected to
    std::string host;  // the Host named ("" the printed address's)
    int status;
  };
  const struct {
    const char* bind;
    std::string token;
    std::vector<Case> cases;
  } binds[] = {
      {"127.0.0.2", "", {{"127.0.0.2", "", 200}, {"127.0.0.2", "localhost", 200}, {"127.0.0.2", "evil.example", 403}}},
      {"0.0.0.0", "",
       {{"127.0.0.1", "", 200},
        {"127.0.0.1", "localhost", 200},
        {"127.0.0.3", "127.0.0.3", 200},
        {"127.0.0.1", "evil.example", 403},
        {"127.0.0.3", "evil.example", 403}}},
      {"0.0.0.0", "t0k", {{"127.0.0.1", "", 200}, {"127.0.0.3", "evil.example", 200}}},
  };
  for (const auto& b : binds) {
    SCOPED_TRACE(b.bind + std::string(" token ") + b.token);
    panelhost::serve::ServeOptions o;
    o.bind = b.bind;
    o.port = 0;
    o.token = b.token;
    Server s(*session, o);
    // The address the server prints: the scheme, the host and port, then the path with any token.
    const std::string said = s.address();  // http://HOST:PORT/[?token=...]
    const std::string host_port = said.substr(7, said.find('/', 7) - 7);
    const std::string target = said.substr(said.find('/', 7));
    for (const Case& c : b.cases) {
      // An empty Host in a case means the printed host and port are used unchanged.
      const std::string host = c.host.empty() ? host_port : c.host + ":" + std::to_string(s.port());
      if (c.host.empty()) {
        // The printed host must be the address each case connects through.
        EXPECT_EQ(host_port.substr(0, host_port.find(':')), c.via) << said;
      }
      EXPECT_EQ(raw_request(c.via, s.port(), get_with_host(target, host)), c.status) << "Host " << host << " via " << c.via;
    }
  }
}

TEST_F(ServeTest, SlowClientsKeepNeitherAPageNorAViewerOut) {
  Viewer viewer(port());
  viewer.show({kMain});
  ASSERT_TRUE(viewer.wait([&] { return viewer.windows.size() == 1; }));
  // As many connections as the server takes in all, each sending the start of a request and no
  // more (slowloris).
  net::io_context io;
  std::vector<tcp::socket> slow;
  // Opens as many connections as the server allows in all, each with a request that is never
  // finished.
  const int n = panelhost::serve::Limits{}.max_connections;
  for (int i = 0; i < n; ++i) {
    slow.emplace_back(io);
    slow.back().connect({net::ip::make_address("127.0.0.1"), port()});
    net::write(slow.back(), net::buffer("GET / HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port()) + "\r\nX-Slow: "));
  }
  // A complete request is still answered while the unfinished ones wait.
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(raw_request("127.0.0.1", port(), get_with_host("/", "127.0.0.1:" + std::to_string(port()))), 200) << i;
  const auto stats = server->stats();
  EXPECT_EQ(stats.viewers.size(), 1u) << "the viewer kept its place";
  // At least the connections beyond the allowed number of unfinished ones are dropped.
  EXPECT_GE(stats.connections_dropped, static_cast<uint64_t>(n - panelhost::serve::Limits{}.max_unfinished));
  size_t seen = 0;
  {
    std::lock_guard<std::mutex> g(viewer.lock_);
    seen = viewer.pictures.size();
  }
  EXPECT_TRUE(viewer.wait([&] { return viewer.pictures.size() > seen + 3; }));
  // A slow connection dropped hears the end of its connection.
  const timeval most{static_cast<time_t>(std::chrono::duration_cast<std::chrono::seconds>(kWait).count()), 0};
  // A receive timeout of kWait means a connection that stays open makes the read fail with a
  // timeout error, not EOF or reset.
  setsockopt(slow.front().native_handle(), SOL_SOCKET, SO_RCVTIMEO, &most, sizeof most);
  char byte = 0;
  beast::error_code ec;
  slow.front().read_some(net::buffer(&byte, 1), ec);
  EXPECT_TRUE(ec == net::error::eof || ec == net::error::connection_reset) << ec.message();
}

// Messages are built per starting point, the sequence number a viewer already has, and shared by
// every viewer with that starting point.
TEST(ServeFeed, EachMessageIsMadeOnceHoweverManyViewersTakeIt) {
  using panelhost::serve::WindowChange;
  panelhost::serve::WindowFeed feed;
  // The whole 8 x 8 window at frame 1, then two 2 x 2 boxes at frames 2 and 3: the sequence number
  // is now 3.
  feed.apply(WindowChange{0, 8, 8, true, {Box{0, 0, 8, 8}}, {std::vector<uint32_t>(64, 0xFF102030u)}}, 1);
  auto step = [&](int x, uint32_t colour, uint32_t frame) {
    feed.apply(WindowChange{0, 8, 8, false, {Box{x, 0, 2, 2}}, {std::vector<uint32_t>(4, colour)}}, frame);
  };
  step(0, 0xFFFF0000u, 2);
  step(4, 0xFF00FF00u, 3);
  ASSERT_EQ(feed.seq(), 3u);
  // Viewers that have nothing (0), the whole picture (1) or the step before (2): 64 of each take
  // the one message made for them, its encoding done once.
  for (uint64_t have : {0u, 1u, 2u}) {
    SCOPED_TRACE(have);
    uint64_t made_ns = 0;
    // A nonzero build time means the message was encoded in this call.
    const auto first = feed.message_from(have, 0, &made_ns);
    EXPECT_GT(made_ns, 0u);
    for (int viewer = 1; viewer < 64; ++viewer) {
      uint64_t again_ns = 0;
      // Later calls with the same starting point return the same message, with no build time.
      EXPECT_EQ(feed.message_from(have, 0, &again_ns), first);
      EXPECT_EQ(again_ns, 0u) << "encoded again";
    }
  }
  // The next update is made anew, and tells its own frame.
  const auto old = feed.message_from(2, 0, nullptr);
  step(2, 0xFF0000FFu, 4);
  // The starting point 3 did not exist before the new step, so its message is built now.
  const auto next = feed.message_from(3, 0, nullptr);
  EXPECT_NE(next, old);
  EXPECT_EQ(parse_picture(*next).frame, 4u);
  // From 1, the message holds the three boxes changed since: those of frames 2, 3 and 4.
  EXPECT_EQ(parse_picture(*feed.message_from(1, 0, nullptr)).boxes.size(), 3u);
}

}  // namespace
