// The server: Boost.Beast for HTTP and WebSocket on one Asio thread, which owns every connection
// and the copies of the watched windows' pictures. The flight loop's thread owns the panel: it
// takes the viewers' input from a queue and posts each frame's changed boxes to the server's
// thread. Neither waits for the other beyond a short lock.

#include <utility>  // std::exchange, which this Asio uses without including it

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <atomic>
#include <chrono>
#include <ctime>
#include <future>
#include <map>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "frames.h"
#include "page_files.h"
#include "panelhost/pointer_info.h"
#include "panelhost/serve.h"
#include "protocol.h"

namespace panelhost::serve {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

// Held-button repeats start after half a second, then come every frame, as in the live window.
constexpr int kRepeatDelayFrames = static_cast<int>(0.5 * fly::kFrameRate);
constexpr std::size_t kHeaderLimit = 8 * 1024;

struct PageEntry {
  std::string_view path;
  std::string_view file;
  std::string_view type;
  bool needs_token;  // the page itself; its style and script are the same for everyone
};

// Every address the server answers: the page, its style and script, and the WebSocket.
const PageEntry kPages[] = {
    {"/", "index.html", "text/html; charset=utf-8", true},
    {"/panel.css", "panel.css", "text/css; charset=utf-8", false},
    {"/panel.js", "panel.js", "text/javascript; charset=utf-8", false},
};
constexpr std::string_view kSocketPath = "/ws";

std::string_view page_data(std::string_view name) {
  for (const PageFile& f : page_files())
    if (f.name == name) return f.data;
  return {};
}

bool url_safe(std::string_view s) {
  for (char c : s)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' || c == '~')) return false;
  return true;
}

// A request's target split into its path and its token parameter (the only one read). The
// target never names a file: it is looked up in kPages.
struct Target {
  std::string_view path;
  std::string_view token;
  bool token_given = false;
  bool other_parameters = false;
};

Target split_target(std::string_view target) {
  Target t;
  std::size_t q = target.find('?');
  t.path = target.substr(0, q);
  if (q == std::string_view::npos) return t;
  std::string_view query = target.substr(q + 1);
  while (!query.empty()) {
    std::size_t amp = query.find('&');
    std::string_view part = query.substr(0, amp);
    if (part.substr(0, 6) == "token=") {
      t.token = part.substr(6);
      t.token_given = true;
    } else if (!part.empty()) {
      t.other_parameters = true;
    }
    if (amp == std::string_view::npos) break;
    query = query.substr(amp + 1);
  }
  return t;
}

// An IPv4 address as the dual-stack socket of "::" gives it (::ffff:a.b.c.d) taken as itself.
net::ip::address plain(const net::ip::address& a) {
  if (a.is_v6() && a.to_v6().is_v4_mapped()) return net::ip::make_address_v4(net::ip::v4_mapped, a.to_v6());
  return a;
}

}  // namespace

bool host_names_address(std::string_view host, std::string_view address, uint16_t port) {
  beast::error_code ec;
  const net::ip::address local = net::ip::make_address(std::string(address), ec);
  if (ec) return false;
  std::string_view name, port_text;
  bool port_given = false;
  if (!host.empty() && host.front() == '[') {
    const std::size_t close = host.find(']');
    if (close == std::string_view::npos) return false;
    name = host.substr(1, close - 1);
    std::string_view rest = host.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return false;
      port_text = rest.substr(1);
      port_given = true;
    }
  } else {
    const std::size_t colon = host.find(':');
    if (colon != std::string_view::npos && host.find(':', colon + 1) != std::string_view::npos) return false;
    name = host.substr(0, colon);
    if (colon != std::string_view::npos) {
      port_text = host.substr(colon + 1);
      port_given = true;
    }
  }
  unsigned named_port = 80;  // a Host without a port names the default one
  if (port_given && !port_text.empty()) {
    if (port_text.size() > 5) return false;
    named_port = 0;
    for (char c : port_text) {
      if (c < '0' || c > '9') return false;
      named_port = named_port * 10 + static_cast<unsigned>(c - '0');
    }
  }
  if (named_port != port || name.empty()) return false;
  const net::ip::address own = plain(local);
  std::string lower(name);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "localhost" || lower == "localhost.") return own.is_loopback();
  // An address: only as a literal, never a name that resolves to one.
  const net::ip::address named = net::ip::make_address(std::string(name), ec);
  const bool bracketed = host.front() == '[';
  if (ec || named.is_v6() != bracketed) return false;
  return plain(named) == own;
}

namespace {

std::string_view view_of(beast::string_view s) { return {s.data(), s.size()}; }

}  // namespace

bool same_secret(std::string_view secret, std::string_view given) {
  // Every byte of the secret is looked at whatever the given text holds; the time depends on
  // the secret's length only.
  volatile unsigned char diff = secret.size() == given.size() ? 0 : 1;
  for (std::size_t i = 0; i < secret.size(); ++i) {
    unsigned char g = given.empty() ? 0 : static_cast<unsigned char>(given[i % given.size()]);
    diff = static_cast<unsigned char>(diff | (static_cast<unsigned char>(secret[i]) ^ g));
  }
  return diff == 0;
}

// One event from a viewer for the flight loop.
struct PanelEvent {
  uint64_t viewer = 0;
  enum Kind { press, drag, release, move, gone } kind = move;
  int window = 0;
  double x = 0, y = 0;
};

class Viewer;

class HttpConnection;

struct Server::Impl {
  fly::Session& session;
  ServeOptions options;
  Limits limits;
  // Before the context: connections still held by its handlers when it goes count themselves out.
  std::atomic<int> connections{0};
  net::io_context io{1};
  tcp::acceptor acceptor{io};
  std::thread thread;
  int window_count = 0;
  std::string panel_message;  // the panel's windows, sent to each viewer first

  // The server thread's own.
  std::map<uint64_t, std::weak_ptr<Viewer>> viewers;
  std::vector<std::weak_ptr<HttpConnection>> pages;  // connections not (yet) viewers
  std::vector<WindowFeed> feeds;
  uint64_t next_viewer = 1;
  uint64_t refused = 0, dropped = 0, closed_for_cause = 0, encode_ns = 0;

  // Shared with the flight loop.
  mutable std::mutex lock;
  std::vector<PanelEvent> events;
  std::vector<int> watchers;  // per window: viewers showing it
  std::vector<bool> unwatched;  // per window: nobody watched it for a while: drawn whole next time

  // The flight loop's own.
  std::vector<panel::WindowPicture> pictures;
  std::vector<bool> drawn_once;
  struct Pointer {
    panel::PlacedGauge* captured = nullptr;
    uint64_t owner = 0;
    int window = 0;
    double x = 0, y = 0;
    int held_frames = 0;
  } pointer;
  std::map<uint64_t, panel::PointerInfo> under;  // per viewer: what it was last told

  Impl(fly::Session& s, const ServeOptions& o, const Limits& l);
  void accept();
  void make_room();
  void run_panel_event(const PanelEvent& e);
  void after_viewer_change();
  void watch(const std::vector<int>& before, const std::vector<int>& after);
  void deliver(std::vector<WindowChange> changes, uint32_t frame);
  bool host_allowed(std::string_view host, const tcp::socket& socket) const;
};

// A viewer: the WebSocket, the windows it shows, what it has of each and what it may be sent.
class Viewer : public std::enable_shared_from_this<Viewer> {
 public:
  Viewer(Server::Impl& server, tcp::socket socket, uint64_t id)
      : server_(server), ws_(std::move(socket)), id_(id), tokens_(server.limits.input_burst) {
    stats_.id = id;
  }

  ~Viewer() { --server_.connections; }

  void start(http::request<http::empty_body> request) {
    ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    ws_.read_message_max(server_.limits.message_bytes);
    ws_.set_option(websocket::stream_base::decorator(
        [](websocket::response_type& r) { r.set(http::field::server, "panelhost"); }));
    ws_.async_accept(request, [self = shared_from_this()](beast::error_code ec) {
      if (ec) return;
      self->server_.viewers[self->id_] = self;
      self->last_refill_ = std::chrono::steady_clock::now();
      self->first_ = std::make_shared<const std::string>(self->server_.panel_message);
      self->pump();
      self->read();
    });
  }

  uint64_t id() const { return id_; }
  const std::vector<int>& shown() const { return shown_; }
  ViewerStats stats() const { return stats_; }

  // New pictures on the server: send what it may take now.
  void pump() {
    if (writing_ || closing_) return;
    if (first_) return write(std::move(first_), false);
    if (under_) return write(std::move(under_), false);
    if (unacked_ >= server_.limits.frames_ahead) return;
    // The windows in turn, starting after the last one served, so none waits behind another.
    for (std::size_t k = 0; k < shown_.size(); ++k) {
      std::size_t i = (next_window_ + k) % shown_.size();
      int w = shown_[i];
      WindowFeed& feed = server_.feeds[static_cast<std::size_t>(w)];
      uint64_t& have = have_[w];
      if (!feed.ready() || have == feed.seq()) continue;
      auto message = feed.message_from(have, w, &server_.encode_ns);
      have = feed.seq();
      next_window_ = i + 1;
      ++unacked_;
      ++stats_.pictures;
      stats_.bytes += message->size();
      stats_.last_frame = feed.frame();
      write(std::move(message), true);
      return;
    }
  }

  // Only the latest one waits to be sent.
  void tell_under(std::string message) {
    under_ = std::make_shared<const std::string>(std::move(message));
    pump();
  }

  // A hostile or malformed message: this viewer is closed, nothing else changes.
  void close_for_cause(const std::string& why) {
    if (closing_) return;
    closing_ = true;
    ++server_.closed_for_cause;
    reason_ = why.substr(0, 120);  // a close reason is at most 123 bytes
    if (!writing_) close_now();
  }

  // The server stops.
  void shut() {
    beast::error_code ec;
    beast::get_lowest_layer(ws_).socket().shutdown(tcp::socket::shutdown_both, ec);
    beast::get_lowest_layer(ws_).socket().close(ec);
  }

 private:
  void write(std::shared_ptr<const std::string> message, bool binary) {
    writing_ = true;
    ws_.binary(binary);
    ws_.async_write(net::buffer(*message), [self = shared_from_this(), message](beast::error_code ec, std::size_t) {
      self->writing_ = false;
      if (ec) return self->shut();
      if (self->closing_) return self->close_now();
      self->pump();
    });
  }

  void close_now() {
    ws_.async_close(websocket::close_reason(websocket::close_code::policy_error, reason_),
                    [self = shared_from_this()](beast::error_code) { self->shut(); });
  }

  void read() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      if (ec) {
        if (ec == websocket::error::message_too_big) self->close_for_cause("message too big");
        return self->gone();
      }
      self->take();
      if (!self->closing_) self->read();
      else self->read_until_closed();
    });
  }

  // After a close of ours, the reads go on until the viewer's answer (or the timeout).
  void read_until_closed() {
    ws_.async_read(buffer_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      self->buffer_.consume(self->buffer_.size());
      if (ec) return self->gone();
      self->read_until_closed();
    });
  }

  void gone() {
    if (gone_) return;
    gone_ = true;
    server_.viewers.erase(id_);
    std::vector<int> none;
    server_.watch(shown_, none);
    std::lock_guard<std::mutex> g(server_.lock);
    server_.events.push_back({id_, PanelEvent::gone});
  }

  bool within_rate() {
    auto now = std::chrono::steady_clock::now();
    tokens_ = std::min(server_.limits.input_burst,
                       tokens_ + std::chrono::duration<double>(now - last_refill_).count() * server_.limits.input_per_second);
    last_refill_ = now;
    if (tokens_ < 1) return false;
    tokens_ -= 1;
    return true;
  }

  void take() {
    std::string text = beast::buffers_to_string(buffer_.data());
    buffer_.consume(buffer_.size());
    if (!ws_.got_text()) return close_for_cause("binary message");
    std::string why;
    std::optional<Input> in = parse_input(text, server_.window_count, &why);
    if (!in) return close_for_cause(why);
    // Acknowledgements are bounded by the pictures sent; everything else by the rate.
    if (in->kind != InputKind::ack && !within_rate()) return close_for_cause("too many messages");
    switch (in->kind) {
      case InputKind::ack:
        if (unacked_ == 0) return close_for_cause("ack of nothing");
        --unacked_;
        pump();
        return;
      case InputKind::show: {
        std::vector<int> before = shown_;
        shown_ = in->windows;
        // The page makes its canvases anew: each window shown is sent whole.
        have_.clear();
        for (int w : shown_) have_[w] = 0;
        server_.watch(before, shown_);
        pump();
        return;
      }
      default:
        break;
    }
    if (std::find(shown_.begin(), shown_.end(), in->window) == shown_.end())
      return close_for_cause("mouse on a window not shown");
    static const PanelEvent::Kind kKinds[] = {PanelEvent::move, PanelEvent::move, PanelEvent::press,
                                              PanelEvent::drag, PanelEvent::release, PanelEvent::move};
    std::lock_guard<std::mutex> g(server_.lock);
    server_.events.push_back({id_, kKinds[static_cast<int>(in->kind)], in->window, in->x, in->y});
  }

  Server::Impl& server_;
  websocket::stream<beast::tcp_stream> ws_;
  uint64_t id_;
  beast::flat_buffer buffer_;
  std::vector<int> shown_;
  std::map<int, uint64_t> have_;  // per window shown: the update it has (0: none)
  std::size_t next_window_ = 0;
  int unacked_ = 0;
  bool writing_ = false, closing_ = false, gone_ = false;
  std::string reason_;
  std::shared_ptr<const std::string> first_;  // the panel's windows
  std::shared_ptr<const std::string> under_;  // the latest cursor and help text not yet sent
  double tokens_;
  std::chrono::steady_clock::time_point last_refill_;
  ViewerStats stats_;
};

// A connection before it is a viewer: HTTP requests for the page, or the WebSocket upgrade.
class HttpConnection : public std::enable_shared_from_this<HttpConnection> {
 public:
  HttpConnection(Server::Impl& server, tcp::socket socket) : server_(server), stream_(std::move(socket)) {
    ++server_.connections;
  }
  ~HttpConnection() { uncount(); }

  // Waiting for a request (none of it, or only a part, has come), since when, and whether it has
  // been answered before (kept alive, idle).
  bool waiting() const { return waiting_; }
  bool answered_before() const { return answered_ > 0; }
  std::chrono::steady_clock::time_point waiting_since() const { return since_; }

  // Dropped for a newer connection: it no longer counts, whenever its handlers end.
  void drop() {
    uncount();
    close();
  }

  void read() {
    waiting_ = true;
    since_ = std::chrono::steady_clock::now();
    parser_.emplace();
    parser_->header_limit(kHeaderLimit);
    parser_->body_limit(0);
    stream_.expires_after(std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(server_.limits.http_timeout)));
    http::async_read(stream_, buffer_, *parser_, [self = shared_from_this()](beast::error_code ec, std::size_t) {
      self->waiting_ = false;
      if (ec) return self->close();
      self->answer(self->parser_->release());
    });
  }

  void close() {
    if (closed_) return;
    closed_ = true;
    waiting_ = false;
    beast::error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
    stream_.close();
  }

 private:
  void uncount() {
    if (!counted_) return;
    counted_ = false;
    --server_.connections;
  }

  void answer(http::request<http::empty_body> req) {
    ++answered_;
    Target t = split_target(view_of(req.target()));
    const bool token_ok = server_.options.token.empty() || (t.token_given && same_secret(server_.options.token, t.token));
    // One Host, as HTTP/1.1 asks: with two, which one a proxy or the browser went by is unknown.
    if (req.count(http::field::host) != 1) return reply(req, http::status::bad_request, "one Host header needed\n");
    if (!server_.host_allowed(view_of(req[http::field::host]), stream_.socket()))
      return reply(req, http::status::forbidden, "unknown host\n");
    if (websocket::is_upgrade(req)) {
      if (t.path != kSocketPath || req.method() != http::verb::get) return reply(req, http::status::not_found, "not found\n");
      if (!token_ok) return reply(req, http::status::forbidden, "token required\n");
      // A browser sends the page's own origin; another site's page may not open the stream.
      std::string origin(req[http::field::origin]);
      std::string own = "http://" + std::string(req[http::field::host]);
      if (origin != own) return reply(req, http::status::forbidden, "origin not allowed\n");
      counted_ = false;  // the viewer counts itself
      stream_.expires_never();
      auto viewer = std::make_shared<Viewer>(server_, stream_.release_socket(), server_.next_viewer++);
      viewer->start(std::move(req));
      return;
    }
    if (req.method() != http::verb::get) return reply(req, http::status::not_found, "not found\n");
    for (const PageEntry& p : kPages)
      if (p.path == t.path) {
        if (p.needs_token && !token_ok) return reply(req, http::status::forbidden, "token required\n");
        return reply(req, http::status::ok, page_data(p.file), p.type);
      }
    reply(req, http::status::not_found, "not found\n");
  }

  void reply(const http::request<http::empty_body>& req, http::status status, std::string_view body,
             std::string_view type = "text/plain; charset=utf-8") {
    auto res = std::make_shared<http::response<http::string_body>>(status, req.version());
    res->set(http::field::server, "panelhost");
    res->set(http::field::content_type, beast::string_view(type.data(), type.size()));
    res->set(http::field::cache_control, "no-store");
    res->set("X-Content-Type-Options", "nosniff");
    res->set("Referrer-Policy", "no-referrer");
    res->set("X-Frame-Options", "DENY");
    res->set("Content-Security-Policy",
             "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; img-src 'self' blob:; "
             "base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
    res->keep_alive(req.keep_alive() && status == http::status::ok);
    res->body() = std::string(body);
    res->prepare_payload();
    http::async_write(stream_, *res, [self = shared_from_this(), res](beast::error_code ec, std::size_t) {
      if (ec || !res->keep_alive()) return self->close();
      self->read();
    });
  }

  Server::Impl& server_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_{kHeaderLimit};
  std::optional<http::request_parser<http::empty_body>> parser_;
  bool counted_ = true, waiting_ = false, closed_ = false;
  int answered_ = 0;
  std::chrono::steady_clock::time_point since_;
};

Server::Impl::Impl(fly::Session& s, const ServeOptions& o, const Limits& l) : session(s), options(o), limits(l) {
  if (!url_safe(options.token)) throw ServeError("--token: only letters, digits and - _ . ~ (it goes into the page's address)");
  beast::error_code ec;
  net::ip::address address = net::ip::make_address(options.bind, ec);
  if (ec) throw ServeError("--bind " + options.bind + ": not an IP address");
  if (options.port < 0 || options.port > 65535) throw ServeError("--port " + std::to_string(options.port) + ": not a port");
  tcp::endpoint endpoint(address, static_cast<uint16_t>(options.port));
  acceptor.open(endpoint.protocol(), ec);
  if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);
  if (!ec) acceptor.bind(endpoint, ec);
  if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
  if (ec) throw ServeError("cannot listen on " + options.bind + ":" + std::to_string(options.port) + ": " + ec.message());
  const auto& windows = session.panel->windows();
  window_count = static_cast<int>(windows.size());
  nlohmann::json list = nlohmann::json::array();
  for (std::size_t i = 0; i < windows.size(); ++i) {
    const auto& w = windows[i].layout;
    list.push_back({{"n", i}, {"title", w.title}, {"ident", w.ident}, {"width", w.width}, {"height", w.height},
                    {"visible", w.visible}});
  }
  panel_message = nlohmann::json{{"t", "panel"}, {"rate", fly::kFrameRate}, {"windows", std::move(list)}}.dump(
      -1, ' ', false, nlohmann::json::error_handler_t::replace);
  feeds.resize(windows.size());
  watchers.assign(windows.size(), 0);
  unwatched.assign(windows.size(), false);
  pictures.resize(windows.size());
  drawn_once.assign(windows.size(), false);
}

bool Server::Impl::host_allowed(std::string_view host, const tcp::socket& socket) const {
  // With a token a page of another site cannot get in whatever name it used (it lacks the token).
  if (!options.token.empty()) return true;
  beast::error_code ec;
  const tcp::endpoint local = socket.local_endpoint(ec);
  return !ec && host_names_address(host, local.address().to_string(), local.port());
}

// Before a new connection is taken: past the cap on connections waiting for a request, or on all
// of them, the one that has waited longest is dropped, an idle kept-alive one before one that
// has not finished its first request. Viewers and connections being answered are never dropped,
// so slow or silent clients cannot keep a real request out.
void Server::Impl::make_room() {
  std::erase_if(pages, [](const auto& p) { return p.expired(); });
  int waiting = 0;
  HttpConnection* oldest = nullptr;
  for (const auto& weak : pages) {
    auto p = weak.lock();
    if (!p || !p->waiting()) continue;
    ++waiting;
    if (oldest == nullptr || (p->answered_before() && !oldest->answered_before()) ||
        (p->answered_before() == oldest->answered_before() && p->waiting_since() < oldest->waiting_since()))
      oldest = p.get();
  }
  if (oldest != nullptr && (waiting >= limits.max_unfinished || connections.load() >= limits.max_connections)) {
    oldest->drop();
    ++dropped;
  }
}

void Server::Impl::accept() {
  acceptor.async_accept([this](beast::error_code ec, tcp::socket socket) {
    if (ec == net::error::operation_aborted) return;
    if (!ec) {
      make_room();
      if (connections.load() >= limits.max_connections) {
        ++refused;
        beast::error_code ignored;
        socket.close(ignored);
      } else {
        auto page = std::make_shared<HttpConnection>(*this, std::move(socket));
        pages.push_back(page);
        page->read();
      }
    }
    accept();
  });
}

void Server::Impl::watch(const std::vector<int>& before, const std::vector<int>& after) {
  std::lock_guard<std::mutex> g(lock);
  for (int w : before) --watchers[static_cast<std::size_t>(w)];
  for (int w : after) ++watchers[static_cast<std::size_t>(w)];
  // A window nobody watches is forgotten here; the flight loop draws it whole for the next one.
  for (std::size_t w = 0; w < watchers.size(); ++w)
    if (watchers[w] == 0 && feeds[w].ready()) {
      feeds[w] = WindowFeed();
      unwatched[w] = true;
    }
}

void Server::Impl::deliver(std::vector<WindowChange> changes, uint32_t frame) {
  for (const WindowChange& c : changes) feeds[static_cast<std::size_t>(c.window)].apply(c, frame);
  for (auto it = viewers.begin(); it != viewers.end();) {
    if (auto v = it->second.lock()) {
      v->pump();
      ++it;
    } else {
      it = viewers.erase(it);
    }
  }
}

Server::Server(fly::Session& session, const ServeOptions& options, const Limits& limits)
    : impl_(std::make_unique<Impl>(session, options, limits)) {
  impl_->accept();
  impl_->thread = std::thread([io = &impl_->io] { io->run(); });
}

Server::~Server() {
  net::post(impl_->io, [impl = impl_.get()] {
    beast::error_code ec;
    impl->acceptor.close(ec);
    for (auto& [id, weak] : impl->viewers)
      if (auto v = weak.lock()) v->shut();
    for (auto& weak : impl->pages)
      if (auto p = weak.lock()) p->close();
  });
  // Connections end as their operations are cancelled; what is left is dropped with the context.
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (impl_->connections.load() > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  impl_->io.stop();
  impl_->thread.join();
}

uint16_t Server::port() const { return impl_->acceptor.local_endpoint().port(); }

std::string Server::address() const {
  std::string host = impl_->options.bind;
  if (host == "0.0.0.0") host = "127.0.0.1";
  else if (host == "::") host = "[::1]";
  else if (host.find(':') != std::string::npos) host = "[" + host + "]";
  return "http://" + host + ":" + std::to_string(port()) + "/" +
         (impl_->options.token.empty() ? "" : "?token=" + impl_->options.token);
}

void Server::Impl::run_panel_event(const PanelEvent& e) {
  panel::Panel& p = *session.panel;
  if (e.kind == PanelEvent::gone) {
    under.erase(e.viewer);
    // A viewer that went mid-drag ends its drag where it last was.
    if (pointer.captured != nullptr && pointer.owner == e.viewer) {
      p.mouse(*pointer.captured, pointer.x, pointer.y, zt::kMouseRelease);
      pointer.captured = nullptr;
    }
    return;
  }
  panel::PanelWindow& window = p.windows()[static_cast<std::size_t>(e.window)];
  switch (e.kind) {
    case PanelEvent::press: {
      // As in the live window: the press goes to the gauge under it, which keeps the mouse
      // until the release (or the next press, from any viewer).
      panel::PlacedGauge* g = p.gauge_at(window, e.x, e.y);
      if (g == nullptr) return;
      pointer = {g, e.viewer, e.window, e.x, e.y, 0};
      p.mouse(*g, e.x, e.y, zt::kMousePress);
      return;
    }
    case PanelEvent::drag:
    case PanelEvent::release:
      if (pointer.captured == nullptr || pointer.owner != e.viewer || pointer.window != e.window) return;
      pointer.x = e.x;
      pointer.y = e.y;
      p.mouse(*pointer.captured, e.x, e.y, e.kind == PanelEvent::drag ? zt::kMouseMove : zt::kMouseRelease);
      if (e.kind == PanelEvent::release) pointer.captured = nullptr;
      return;
    case PanelEvent::move: {
      panel::PointerInfo info = panel::pointer_info(p, window, e.x, e.y);
      auto [it, fresh] = under.try_emplace(e.viewer, info);
      if (!fresh && it->second == info) return;
      it->second = info;
      net::post(io, [this, id = e.viewer, m = under_message(info)]() mutable {
        auto v = viewers.find(id);
        if (v == viewers.end()) return;
        if (auto viewer = v->second.lock()) viewer->tell_under(std::move(m));
      });
      return;
    }
    default:
      return;
  }
}

bool Server::take_input() {
  std::vector<PanelEvent> events;
  {
    std::lock_guard<std::mutex> g(impl_->lock);
    events.swap(impl_->events);
  }
  bool any = false;
  for (const PanelEvent& e : events) {
    impl_->run_panel_event(e);
    any = any || e.kind != PanelEvent::move;
  }
  auto& pointer = impl_->pointer;
  if (pointer.captured != nullptr && ++pointer.held_frames > kRepeatDelayFrames) {
    impl_->session.panel->mouse(*pointer.captured, pointer.x, pointer.y, zt::kMouseRepeat);
    any = true;
  }
  return any;
}

bool Server::button_held() const { return impl_->pointer.captured != nullptr; }

std::size_t Server::input_waiting() const {
  std::lock_guard<std::mutex> g(impl_->lock);
  return impl_->events.size();
}

void Server::publish(uint32_t frame) {
  std::vector<int> watchers;
  {
    std::lock_guard<std::mutex> g(impl_->lock);
    watchers = impl_->watchers;
    for (std::size_t w = 0; w < watchers.size(); ++w)
      if (impl_->unwatched[w]) {
        impl_->unwatched[w] = false;
        impl_->pictures[w].invalidate();
        impl_->drawn_once[w] = false;
      }
  }
  panel::Panel& p = *impl_->session.panel;
  std::vector<WindowChange> changes;
  for (std::size_t w = 0; w < watchers.size(); ++w) {
    panel::WindowPicture& picture = impl_->pictures[w];
    if (watchers[w] <= 0) continue;
    picture.draw(p, p.windows()[w]);
    const bool whole = !impl_->drawn_once[w];
    impl_->drawn_once[w] = true;
    if (picture.drawn().empty()) continue;
    WindowChange c;
    c.window = static_cast<int>(w);
    c.width = picture.canvas().width;
    c.height = picture.canvas().height;
    c.whole = whole;
    c.boxes = picture.drawn();
    if (whole) c.boxes = {Box{0, 0, c.width, c.height}};
    c.boxes = merge_boxes(std::move(c.boxes), 64);
    for (const Box& b : c.boxes) {
      std::vector<uint32_t> px(static_cast<std::size_t>(b.w) * static_cast<std::size_t>(b.h));
      for (int y = 0; y < b.h; ++y)
        std::copy_n(picture.canvas().pixels.data() + static_cast<std::size_t>(b.y + y) * static_cast<std::size_t>(c.width) + b.x,
                    b.w, px.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(b.w));
      c.pixels.push_back(std::move(px));
    }
    changes.push_back(std::move(c));
  }
  if (changes.empty()) return;
  net::post(impl_->io, [impl = impl_.get(), changes = std::move(changes), frame]() mutable {
    impl->deliver(std::move(changes), frame);
  });
}

ServerStats Server::stats() const {
  std::promise<ServerStats> promise;
  auto result = promise.get_future();
  net::post(impl_->io, [impl = impl_.get(), &promise] {
    ServerStats s;
    s.connections_refused = impl->refused;
    s.connections_dropped = impl->dropped;
    s.viewers_closed_for_cause = impl->closed_for_cause;
    s.encode_ns = impl->encode_ns;
    timespec cpu{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu) == 0)
      s.thread_cpu_ns = static_cast<uint64_t>(cpu.tv_sec) * 1000000000u + static_cast<uint64_t>(cpu.tv_nsec);
    for (auto& [id, weak] : impl->viewers)
      if (auto v = weak.lock()) s.viewers.push_back(v->stats());
    promise.set_value(std::move(s));
  });
  return result.get();
}

}  // namespace panelhost::serve
