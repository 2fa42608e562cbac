#pragma once

// The page's own files, built into the program from host/serve/page/.

#include <string_view>
#include <vector>

namespace panelhost::serve {

struct PageFile {
  std::string_view name;  // as in page/: index.html, panel.css, panel.js
  std::string_view data;
};

const std::vector<PageFile>& page_files();

}  // namespace panelhost::serve
