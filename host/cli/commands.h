#pragma once

// The panelhost commands; each returns the program's exit status.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "panelhost/host.h"
#include "panelhost/probe.h"

namespace panelhost::cli {

// probe SCRIPT: runs a probe script ('-' reads stdin); its `render PATH` lines draw with `render`
// (none where the program has no renderer).
int run_script(const std::string& path, const RenderFunction& render);
// state MODULE...: loads modules, runs frames and prints the dump.
int run_state(const std::vector<std::string>& modules, int frames);
// tokens: the vocabulary, one line each: "token ID KIND NAME" (KIND number, whole or text), then
// "event ID NAME" (the simulator's name).
int run_tokens();
// bitmaps MODULE: lists the bitmaps that a module's elements draw with: id, size and depth.
int run_bitmaps(const std::string& module);
// render MODULE... -o FILE: loads modules, applies probe-style settings, runs frames and draws.
int run_render(const std::vector<std::string>& modules, const std::vector<std::string>& settings, int frames,
               const std::string& out);
// gallery -o FILE: every built gauge, with its gallery inputs, on one sheet.
int run_gallery(const std::string& gauge_dir, const std::string& inputs_dir, int width, int timeout,
                const std::string& out);

// describe MODULE: the gauge's static description as JSON; describe FILE.cfg: the panel layout's.
int run_describe(const std::string& module);
// validate MODULE...: checks each module in a process of its own; 1 when any check failed.
int run_validate(const std::vector<std::string>& modules, int level, std::optional<uint64_t> seed,
                 const std::string& json_path, const std::string& program, const std::string& block_name);

// The probe's `render PATH`: every installed gauge, side by side, as a PNG file.
void render_to_file(Host& host, const std::string& path);

// The folder of the gallery's inputs (<deliverable>/gallery.probe), beside this program
// (panelhost/paths.h); the modules' folder is the flight's (fly::default_gauge_dir).
std::string default_inputs_dir();

}  // namespace panelhost::cli
