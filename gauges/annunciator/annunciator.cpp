// Caution and warning annunciator panel: 42 legend plates, each lit or dark exactly as its byte of
// the shared state block says. The panel has no logic of its own: no power check, no lamp test.

#include <array>
#include <cstddef>
#include <utility>

#include "plates.h"
#include "zt84/module.h"
#include "zt84/tokens.h"

namespace {

using namespace zt;
using annunciator::kPlates;

const FailureRow plate_failures[] = {{failure::electrical, kFailHide, 0}, {0, 0, 0}};

// Plate K shows its byte as the image index: 0 the dark plate, 1 the lit legend. The byte is
// signed, so anything other than 0 or 1 gives an index outside the icon, which the panel system
// clamps to the nearest image.
template <std::size_t K>
double ZT84_CALL plate_state(ModuleVariable*) {
  return static_cast<double>(block().get(field::annunciator_lamps, K));
}

constexpr IconElement plate_icon(int k, ElementCallback callback) {
  return icon_element(element_header(kIcon, annunciator::dark_id(k), {annunciator::plate_x(k), annunciator::plate_y(k)},
                                     {0, 0}, nullptr, plate_failures, 0x7),
                      variable(), callback, 2);
}

template <std::size_t... K>
constexpr std::array<IconElement, kPlates> make_plates(std::index_sequence<K...>) {
  return {plate_icon(static_cast<int>(K), &plate_state<K>)...};
}

std::array<IconElement, kPlates> plates = make_plates(std::make_index_sequence<kPlates>{});

template <std::size_t... K>
constexpr std::array<ElementHeader*, kPlates + 1> make_plate_list(std::index_sequence<K...>) {
  return {&plates[K].header..., nullptr};
}

const std::array<ElementHeader*, kPlates + 1> plate_list = make_plate_list(std::make_index_sequence<kPlates>{});

StaticImageElement background = static_element(
    element_header(kStaticImage, annunciator::kBackgroundId, {0, 0}, {0, 0}, plate_list.data(), nullptr, 0x1));
ElementHeader* const element_list[] = {&background.header, nullptr};

}  // namespace

// No mouse area list: clicks on the panel do nothing and it shows no help text.
zt::Module zt::module = {
    .header = zt::gauge_header("CAWS Panel", 100, element_list),
};
