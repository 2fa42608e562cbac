// A version-800 gauge with a needle under its background: the version-800 layout has static
// images and icons only, so the host must refuse it.

#include "zt84/elements.h"
#include "zt84/records800.h"
#include "zt84/services.h"

namespace {

using namespace zt;

extern GaugeHeader gauge;

NeedleElement needle = needle_element(
    ElementHeader{kNeedle, 2, {0, 0}, {}, {}, &gauge, nullptr, nullptr, nullptr, 0, 0, 0}, variable(), nullptr);
ElementHeader* const needle_list[] = {&needle.header, nullptr};

StaticImageElement800 background = static_element_800(
    ElementHeader{kStaticImage, 1, {0, 0}, {}, {}, &gauge, nullptr, needle_list, nullptr, 0, 0, 0});
ElementHeader* const element_list[] = {&background.header, nullptr};

void ZT84_CALL routine() {}
void ZT84_CALL install(void*) {}
void ZT84_CALL generate(uint32_t) {}
void ZT84_CALL module_hook() {}

GaugeHeader gauge = {kGaugeVersion800, "Wrong Kind", element_list, &routine, &install, &routine, &routine, &generate,
                     &routine, &routine, 0, 100, {}, nullptr, nullptr};

}  // namespace

extern "C" {
ZT84_EXPORT zt::ModuleLinkage Linkage = {
    zt::kLinkageModuleId, &module_hook, &module_hook, 0, 0, zt::kLinkageVersion800, {&gauge, nullptr}};
ZT84_EXPORT zt::ImportTableRecord ImportTable = {{{zt::kImportServiceTableId, nullptr}, {0, nullptr}}};
}
