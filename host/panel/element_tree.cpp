// A gauge's element tree, walked into drawing order and checked against each kind's limits.

#include <unordered_set>

#include "element_tree.h"
#include "panelhost/element_kinds.h"

namespace panelhost {
namespace {

constexpr int kMaxDepth = 64;
constexpr std::size_t kMaxElements = 4096;
constexpr std::size_t kMaxChildren = 1024;

// Why an element's kind is refused: no layout has it, or the layout of the gauge's header lacks it.
std::string refused_kind(const Gauge& gauge, std::size_t index, int32_t kind) {
  std::string element = "element " + std::to_string(index);
  const ElementKind* known = element_kind(*header_layout(zt::kGaugeVersion), kind);
  if (known == nullptr) return element + " has unknown kind " + std::to_string(kind);
  return element + " is a " + known->name + ", which the version-" + std::to_string(gauge.layout->version) +
         " element layout does not have";
}

}  // namespace

void build_element_tree(Gauge& gauge) {
  std::unordered_set<const zt::ElementHeader*> seen;
  struct Item {
    zt::ElementHeader* element;
    int depth;
    int parent;
  };
  std::vector<Item> stack{{gauge.root, 0, -1}};
  while (!stack.empty()) {
    Item item = stack.back();
    stack.pop_back();
    zt::ElementHeader* e = item.element;
    if (!seen.insert(e).second) throw HostError("its element tree loops (an element appears twice)");
    if (item.depth >= kMaxDepth) throw HostError("its element tree is nested more than " + std::to_string(kMaxDepth) + " deep");
    if (seen.size() > kMaxElements) throw HostError("its element tree has more than " + std::to_string(kMaxElements) + " elements");
    const ElementKind* kind = element_kind(*gauge.layout, e->kind);
    if (kind == nullptr) throw HostError(refused_kind(gauge, gauge.nodes.size(), e->kind));
    Node node;
    node.element = e;
    node.kind = kind;
    node.index = static_cast<int>(gauge.nodes.size());
    node.depth = item.depth;
    node.parent = item.parent;
    std::string where = "element " + std::to_string(node.index) + " (" + kind->name + ")";
    kind->check(*e, where);
    if (e->kind == zt::kString)
      node.text.assign(static_cast<size_t>(reinterpret_cast<const zt::StringElement*>(e)->char_count) + 1, '\0');
    gauge.nodes.push_back(std::move(node));
    if (e->next_elements != nullptr) {
      std::size_t count = 0;
      while (e->next_elements[count] != nullptr) {
        if (++count > kMaxChildren) throw HostError(where + " has a child list without its terminating null");
      }
      for (std::size_t i = count; i-- > 0;) stack.push_back({e->next_elements[i], item.depth + 1, node.index});
    }
  }
  if (gauge.root->kind != zt::kStaticImage) throw HostError("its root element is not a static image");
}

}  // namespace panelhost
