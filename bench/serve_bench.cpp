// panelhost serve under load: the shipped panel flying the demo at the simulator's 18 frames a
// second, served to 1, 8 or 64 viewers in this process (WebSocket clients of Boost.Beast that take
// every picture and acknowledge it at once, as a quick browser does, without decoding it).
//
// BM_ServeDemoFlight/<viewers> (and BM_ServeMainPanel/<viewers>, the main panel alone): 30 s of the flight from the take-off on (the first 60 s flown
// beforehand, unpaced), every viewer showing the main panel and the pedestal. Counters, per viewer:
// `fps` pictures a second, `kB_per_s` bytes a second; for the server: `added_us_per_frame`, the
// processor time it adds to each frame (the flight loop's take_input and publish, and the
// server thread's whole time), with `encode_us_per_frame` of that spent making PNG images.
// BM_ServeClickLatency/<viewers>: a press on the altitude selector's knob, from the viewer's
// sending it to its receiving the picture whose boxes hold the selector, 40 times (the two knobs
// in turn); `mean_ms`, `worst_ms`. The flight goes on while it is measured.

#include <utility>  // std::exchange, which this Asio uses without including it

#include <benchmark/benchmark.h>
#include <pthread.h>
#include <sys/resource.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include <atomic>
#include <chrono>
#include <array>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "panelhost/serve.h"
#include "zt84/services.h"

namespace {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using clock_type = std::chrono::steady_clock;

// A viewer that takes every picture at once.
class QuickViewer {
 public:
  QuickViewer(uint16_t port, std::vector<int> windows) : ws_(io_) {
    net::connect(ws_.next_layer(), tcp::resolver(io_).resolve("127.0.0.1", std::to_string(port)));
    std::string host = "127.0.0.1:" + std::to_string(port);
    ws_.set_option(websocket::stream_base::decorator(
        [host](websocket::request_type& r) { r.set(beast::http::field::origin, "http://" + host); }));
    ws_.handshake(host, "/ws");
    std::string show = R"({"t":"show","windows":[)";
    for (size_t i = 0; i < windows.size(); ++i) show += (i ? "," : "") + std::to_string(windows[i]);
    ws_.write(net::buffer(show + "]}"));
    read();
    thread_ = std::thread([this] { io_.run(); });
  }
  ~QuickViewer() {
    net::post(io_, [this] {
      beast::error_code ec;
      ws_.next_layer().close(ec);
    });
    thread_.join();
  }

  void send(std::string text) {
    net::post(io_, [this, text = std::move(text)] { queue(std::move(text)); });
  }

  // When the next picture holding a box that meets `box` came (x, y, w, h in window units).
  void watch_for(int window, int x, int y, int w, int h) {
    std::lock_guard<std::mutex> g(lock_);
    watch_ = {window, x, y, w, h};
    watching_ = true;
    seen_ = false;
  }
  bool wait_seen(clock_type::time_point* at) {
    std::unique_lock<std::mutex> g(lock_);
    bool ok = seen_cv_.wait_for(g, std::chrono::seconds(5), [&] { return seen_; });
    *at = seen_at_;
    return ok;
  }

  std::atomic<uint64_t> pictures{0}, bytes{0};

 private:
  void read() {
    ws_.async_read(buffer_, [this](beast::error_code ec, size_t n) {
      if (ec) return;
      if (ws_.got_binary()) {
        ++pictures;
        bytes += n;
        look(static_cast<const uint8_t*>(buffer_.data().data()), n);
        queue(R"({"t":"ack"})");
      }
      buffer_.consume(buffer_.size());
      read();
    });
  }
  void look(const uint8_t* m, size_t n) {
    std::lock_guard<std::mutex> g(lock_);
    if (!watching_ || n < 12) return;
    auto u16 = [&](size_t at) { return static_cast<int>(m[at] | m[at + 1] << 8); };
    if (u16(2) != watch_[0]) return;
    for (int i = 0, count = u16(8); i < count && 12 + 12 * static_cast<size_t>(i) + 8 <= n; ++i) {
      size_t o = 12 + 12 * static_cast<size_t>(i);
      int x = u16(o), y = u16(o + 2), w = u16(o + 4), h = u16(o + 6);
      if (x < watch_[1] + watch_[3] && watch_[1] < x + w && y < watch_[2] + watch_[4] && watch_[2] < y + h) {
        watching_ = false;
        seen_ = true;
        seen_at_ = clock_type::now();
        seen_cv_.notify_all();
        return;
      }
    }
  }
  void queue(std::string text) {
    out_.push_back(std::move(text));
    if (out_.size() == 1) write();
  }
  void write() {
    ws_.text(true);
    ws_.async_write(net::buffer(out_.front()), [this](beast::error_code ec, size_t) {
      out_.pop_front();
      if (!ec && !out_.empty()) write();
    });
  }

  net::io_context io_;
  websocket::stream<tcp::socket> ws_;
  beast::flat_buffer buffer_;
  std::deque<std::string> out_;
  std::thread thread_;
  std::mutex lock_;
  std::condition_variable seen_cv_;
  std::array<int, 5> watch_{};
  bool watching_ = false, seen_ = false;
  clock_type::time_point seen_at_;
};

double thread_cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The panel and its server, flown in real time on a thread of the benchmark's own.
struct ServedFlight {
  std::unique_ptr<panelhost::fly::Session> session;
  std::unique_ptr<panelhost::serve::Server> server;
  std::thread loop;
  std::atomic<bool> stop{false};
  std::atomic<uint32_t> frame{0};
  std::atomic<double> serve_cpu{0};  // the loop's take_input and publish, seconds

  ServedFlight() {
    setenv("ZT84_BLOCK_NAME", ("zt84-serve-bench-" + std::to_string(getpid())).c_str(), 1);
    panelhost::serve::ServeOptions o;
    o.fly.panel = ZT84_SOURCE_PANEL;
    o.fly.gauge_dir = ZT84_MODULE_DIR;
    o.port = 0;
    session = std::make_unique<panelhost::fly::Session>(o.fly, nullptr);
    server = std::make_unique<panelhost::serve::Server>(*session, o);
    session->host.frame();
    for (int i = 0; i < 60 * 18; ++i) session->tick();  // to the take-off, unpaced
    server->publish(0);
  }
  void start() {
    loop = std::thread([this] {
      const auto period = std::chrono::duration_cast<clock_type::duration>(std::chrono::duration<double>(1.0 / zt::kFrameRate));
      auto next = clock_type::now();
      while (!stop) {
        double c0 = thread_cpu_seconds();
        server->take_input();
        double c1 = thread_cpu_seconds();
        session->tick();
        double c2 = thread_cpu_seconds();
        server->publish(++frame);
        serve_cpu = serve_cpu + (c1 - c0) + (thread_cpu_seconds() - c2);
        next += period;
        std::this_thread::sleep_until(next);
      }
    });
  }
  ~ServedFlight() {
    stop = true;
    if (loop.joinable()) loop.join();
    server.reset();
    session.reset();
  }
};

void serve_flight(benchmark::State& state, const std::vector<int>& windows) {
  const int n = static_cast<int>(state.range(0));
  ServedFlight f;
  std::vector<std::unique_ptr<QuickViewer>> viewers;
  for (int i = 0; i < n; ++i) viewers.push_back(std::make_unique<QuickViewer>(f.server->port(), windows));
  f.start();
  std::this_thread::sleep_for(std::chrono::seconds(1));  // the whole pictures sent
  for (auto _ : state) {
    const auto stats0 = f.server->stats();
    const uint32_t frame0 = f.frame;
    const double cpu0 = f.serve_cpu;
    uint64_t pictures0 = 0, bytes0 = 0;
    std::vector<uint64_t> first;
    for (auto& v : viewers) pictures0 += v->pictures, bytes0 += v->bytes, first.push_back(v->pictures);
    const auto t0 = clock_type::now();
    std::this_thread::sleep_for(std::chrono::seconds(30));
    const double seconds = std::chrono::duration<double>(clock_type::now() - t0).count();
    const auto stats1 = f.server->stats();
    const double frames = f.frame - frame0;
    uint64_t pictures1 = 0, bytes1 = 0;
    for (auto& v : viewers) pictures1 += v->pictures, bytes1 += v->bytes;
    state.SetIterationTime(seconds);
    state.counters["frames_per_s"] = frames / seconds;
    state.counters["fps"] = static_cast<double>(pictures1 - pictures0) / n / seconds;
    uint64_t slowest = ~uint64_t{0};
    for (std::size_t i = 0; i < viewers.size(); ++i) slowest = std::min<uint64_t>(slowest, viewers[i]->pictures - first[i]);
    state.counters["slowest_viewer_fps"] = static_cast<double>(slowest) / seconds;
    state.counters["kB_per_s"] = static_cast<double>(bytes1 - bytes0) / n / seconds / 1000;
    state.counters["added_us_per_frame"] =
        ((f.serve_cpu - cpu0) + static_cast<double>(stats1.thread_cpu_ns - stats0.thread_cpu_ns) * 1e-9) / frames * 1e6;
    state.counters["encode_us_per_frame"] = static_cast<double>(stats1.encode_ns - stats0.encode_ns) / frames / 1e3;
    state.counters["panel_ms_median"] = f.session->times.median();
  }
}

void BM_ServeDemoFlight(benchmark::State& state) { serve_flight(state, {0, 2}); }
BENCHMARK(BM_ServeDemoFlight)->Arg(1)->Arg(8)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

// Every viewer showing the main panel alone. Target: with 64 viewers each gets at least 15 of its
// pictures a second (the panel draws 18), the slowest one too (`slowest_viewer_fps`).
void BM_ServeMainPanel(benchmark::State& state) { serve_flight(state, {0}); }
BENCHMARK(BM_ServeMainPanel)->Arg(8)->Arg(16)->Arg(64)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);

void BM_ServeClickLatency(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  ServedFlight f;
  std::vector<std::unique_ptr<QuickViewer>> viewers;
  for (int i = 0; i < n; ++i) viewers.push_back(std::make_unique<QuickViewer>(f.server->port(), std::vector<int>{0}));
  f.start();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  // The selector's knobs, in window units; its box on the main panel (panel/panel.cfg).
  const int box[4] = {237, 424, 166, 80};
  const panelhost::panel::PlacedGauge* selector = nullptr;
  for (const auto& g : f.session->panel->windows()[0].gauges)
    if (g.placement.module == "altselector") selector = &g;
  for (auto _ : state) {
    std::vector<double> ms;
    for (int k = 0; k < 40; ++k) {
      const int gy = k % 2 == 0 ? 100 : 30;  // raise, then lower: the selected altitude stays put
      const double x = selector->placement.x + 220.5 * selector->w / selector->gauge->width();
      const double y = selector->placement.y + (gy + 0.5) * selector->h / selector->gauge->height();
      QuickViewer& v = *viewers[static_cast<size_t>(k) % viewers.size()];
      v.watch_for(0, box[0], box[1], box[2], box[3]);
      const auto t0 = clock_type::now();
      v.send(R"({"t":"press","w":0,"x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) + "}");
      v.send(R"({"t":"release","w":0,"x":)" + std::to_string(x) + R"(,"y":)" + std::to_string(y) + "}");
      clock_type::time_point at;
      if (!v.wait_seen(&at)) {
        state.SkipWithError("no picture of the selector came");
        return;
      }
      ms.push_back(std::chrono::duration<double, std::milli>(at - t0).count());
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }
    double sum = 0, worst = 0;
    for (double m : ms) sum += m, worst = std::max(worst, m);
    state.SetIterationTime(sum / 1000 / static_cast<double>(ms.size()));
    state.counters["mean_ms"] = sum / static_cast<double>(ms.size());
    state.counters["worst_ms"] = worst;
  }
}
BENCHMARK(BM_ServeClickLatency)->Arg(1)->Arg(8)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
