// The view page's own text around its data: the page, its style and its
// script with the libraries it draws with (three.js, uPlot), bundled and
// inlined at build time (view/build_page.mjs writes the definitions), so the
// file needs no network and no server.
#pragma once

#include <cstddef>

namespace view {

extern const char kPageBeforeData[];
extern const std::size_t kPageBeforeDataSize;
extern const char kPageAfterData[];
extern const std::size_t kPageAfterDataSize;

}  // namespace view
