// panelhost: loads gauge modules as the flight simulator's panel system would and lets a gauge
// author drive, inspect and test them. This file reads the command line; the commands are in
// commands.cpp, render.cpp, gallery.cpp and validate.cpp. The Windows build is the host core
// alone (probe, state, bitmaps, tokens): no drawing, no live panel and no validator.

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include <CLI/CLI.hpp>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "commands.h"
#include "panelhost/activity.h"
#include "panelhost/input_file.h"
#if !defined(_WIN32)
#include "guard.h"
#include "panelhost/fly.h"
#include "panelhost/serve.h"
#include "zt84/platform.h"
#endif

int main(int argc, char** argv) {
  CLI::App app{"panelhost: the ZT-84 panel host for gauge modules"};
  app.require_subcommand(1);
  // Paths are paths on every system: /tmp/x.gau is not a Windows-style /option.
  app.allow_windows_style_options(false);

  std::string script;
  auto* probe = app.add_subcommand("probe", "run a probe script (one command per line; '-' reads stdin)");
  probe->add_option("SCRIPT", script, "the script")->required();

  std::vector<std::string> modules;
  int frames = 1;
  auto* state = app.add_subcommand("state", "load modules, run frames and print the state as JSON");
  state->add_option("MODULE", modules, "gauge modules (.gau)")->required();
  state->add_option("-f,--frames", frames, "frames to run")->check(CLI::Range(0, 1000000));

  std::string module;
  auto* bitmaps = app.add_subcommand("bitmaps", "list the bitmaps a module's elements draw with: id, size and bits per pixel");
  bitmaps->add_option("MODULE", module, "gauge module (.gau)")->required();

  auto* tokens = app.add_subcommand(
      "tokens", "list the tokens the modules read (\"token ID KIND NAME\", KIND number, whole or text) and the key "
                "events they send (\"event ID NAME\")");

#if !defined(_WIN32)
  std::vector<std::string> render_modules, settings;
  std::string render_out;
  int render_frames = 1;
  auto* render = app.add_subcommand("render", "load modules, apply settings, run frames and draw the gauges to a PNG file");
  render->add_option("MODULE", render_modules, "gauge modules (.gau); several are drawn side by side")->required();
  render->add_option("-o,--output", render_out, "the PNG file to write")->required();
  render->add_option("-s,--set", settings,
                     "a probe line applied after loading, before the frames; repeatable, in order. "
                     "For example --set \"var 65 100\" --set \"block bus_powered 1\" --set \"fail 19 on\" "
                     "--set \"var 19 text KBOS\"")
      ->allow_extra_args(false);
  render->add_option("-f,--frames", render_frames, "frames to run before drawing")->check(CLI::Range(0, 1000000));

  std::string gallery_out, gauge_dir = panelhost::fly::default_gauge_dir(), inputs_dir = panelhost::cli::default_inputs_dir();
  int gallery_width = 1600;
  int gallery_timeout = 30;
  auto* gallery = app.add_subcommand(
      "gallery", "draw every built gauge module, driven by its gauges/<deliverable>/gallery.probe, labelled with its "
                 "title, on one sheet (exit status 1 when a gauge could not be loaded, its inputs failed, or it "
                 "crashed or hung; the sheet still shows the rest)");
  gallery->add_option("-t,--timeout", gallery_timeout, "seconds each gauge may take to be drawn")
      ->check(CLI::Range(1, 3600))
      ->capture_default_str();
  gallery->add_option("-o,--output", gallery_out, "the PNG file to write")->required();
  gallery->add_option("-g,--gauges", gauge_dir, "folder of the gauge modules (.gau)")->capture_default_str();
  gallery->add_option("-i,--inputs", inputs_dir, "folder holding <deliverable>/gallery.probe")->capture_default_str();
  gallery->add_option("-w,--width", gallery_width, "widest row of the sheet, in pixels")
      ->check(CLI::Range(200, 20000))
      ->capture_default_str();

  panelhost::sim::register_probe_commands();  // answers, advance and sim in probe scripts
  panelhost::fly::FlyOptions fly_options;
  auto* fly = panelhost::fly::add_fly_command(app, fly_options);
  panelhost::serve::ServeOptions serve_options;
  auto* serve = panelhost::serve::add_serve_command(app, serve_options);

  std::string describe_module;
  auto* describe = app.add_subcommand(
      "describe", "print a module's static description, or a panel layout's windows and placements, as JSON (field "
                  "names in docs/panelhost.md)");
  describe->add_option("MODULE", describe_module, "gauge module (.gau), or panel layout (.cfg)")->required();

  std::vector<std::string> validate_modules;
  int validate_level = 3;
  std::optional<uint64_t> validate_seed;
  std::string validate_json;
  auto* validate = app.add_subcommand(
      "validate", "check modules: declarations, lifecycle and fuzzed frames, each module in a process of its own "
                  "(exit status 1 when a check fails)");
  validate->add_option("MODULE", validate_modules, "gauge modules (.gau)")->required();
  validate->add_option("-l,--level", validate_level, "strictness, 1 to 10 (10: a million frames per module)")
      ->check(CLI::Range(1, 10))
      ->capture_default_str();
  validate->add_option("-s,--seed", validate_seed, "the seed of the fuzzed inputs (default: a random one, printed)");
  validate->add_option("--json", validate_json, "also write the report as JSON to this file");
#endif

  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    int code = app.exit(e);
    return code == 0 ? 0 : 2;
  }
  auto command = [&]() -> int {
    panelhost::note_activity("running panelhost " + app.get_subcommands().front()->get_name());
    try {
#if defined(_WIN32)
      if (*probe) return panelhost::cli::run_script(script, {});  // no renderer: `render PATH` is refused
#else
      if (*probe) return panelhost::cli::run_script(script, panelhost::cli::render_to_file);
#endif
      if (*state) return panelhost::cli::run_state(modules, frames);
      if (*bitmaps) return panelhost::cli::run_bitmaps(module);
      if (*tokens) return panelhost::cli::run_tokens();
#if !defined(_WIN32)
      if (*render) return panelhost::cli::run_render(render_modules, settings, render_frames, render_out);
      if (*fly) return panelhost::fly::run_fly(fly_options);
      if (*serve) return panelhost::serve::run_serve(serve_options);
      if (*gallery) return panelhost::cli::run_gallery(gauge_dir, inputs_dir, gallery_width, gallery_timeout, gallery_out);
      if (*describe) return panelhost::cli::run_describe(describe_module);
      if (*validate)
        return panelhost::cli::run_validate(validate_modules, validate_level, validate_seed, validate_json, argv[0],
                                            zt::platform::block_name());
#endif
    } catch (const std::exception& e) {
      std::cerr << "panelhost: " << panelhost::escaped(e.what()) << "\n";
    }
    return 2;
  };
#if defined(_WIN32)
  return command();
#else
  // The gallery's hosts keep a shared state block of their own, apart from any running panel; the
  // validator's always do, since it writes random bytes into it. The guard removes what is left.
  if (*gallery && std::getenv("ZT84_BLOCK_NAME") == nullptr)
    setenv("ZT84_BLOCK_NAME", ("zt84-gallery-" + std::to_string(getpid())).c_str(), 1);
  if (*validate) setenv("ZT84_BLOCK_NAME", ("zt84-validate-" + std::to_string(getpid())).c_str(), 1);
  // A file-size limit (ulimit -f) makes a write fail with EFBIG, which the writer reports naming
  // the file and removing its temporary file, instead of killing the program without a word.
  signal(SIGXFSZ, SIG_IGN);
  // The commands that run modules in this process have a watchdog against one that never returns
  // (the gallery and the validator run each module in a process of their own, with theirs; a
  // flight is stopped by its signals).
  int hang_seconds = 0;
  if (*probe || *state || *render || *bitmaps || *describe) {
    hang_seconds = 30;
    if (const char* t = std::getenv("ZT84_MODULE_TIMEOUT")) {
      char* end = nullptr;
      long v = std::strtol(t, &end, 10);
      if (end == t || *end != '\0' || v < 1 || v > 3600) {
        std::cerr << "panelhost: ZT84_MODULE_TIMEOUT '" << panelhost::escaped(t) << "' is not a number of seconds from 1 to 3600\n";
        return 2;
      }
      hang_seconds = static_cast<int>(v);
    }
  }
  return panelhost::cli::run_guarded(command, hang_seconds);
#endif
}
