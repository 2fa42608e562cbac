// A gauge's element tree, walked into drawing order and checked against each kind's limits.

#include <unordered_set>

#include "element_tree.h"
#include "panelhost/kind_table.h"
#include "zt84/limits.h"

namespace panelhost {
namespace {

using zt::limit::kChildren;
using zt::limit::kElements;
using zt::limit::kFailureRows;
using zt::limit::kTreeDepth;

// Why an element's kind is refused: no layout has it, or the layout of the gauge's header lacks it.
std::string refused_kind(const Gauge& gauge, std::size_t index, int32_t kind) {
  // Separates kinds that no layout knows from kinds that only the gauge's older layout lacks.
  std::string element = "element " + std::to_string(index);
  const ElementKind* known = element_kind(*header_layout(zt::kGaugeVersion), kind);
  if (known == nullptr) return element + " has unknown kind " + std::to_string(kind);
  return element + " is a " + known->name + ", which the version-" + std::to_string(gauge.layout->version) +
         " element layout does not have";
}

// A failure list lies within the module and ends with a row of key 0.
void check_failure_list(const zt::FailureRow* rows, const ModuleImage& image, const std::string& where) {
  // Checks each row against the module before reading its key. The zero-key row must be among the
  // first kFailureRows rows.
  for (std::size_t i = 0;; ++i) {
    if (i == kFailureRows || !image.holds(rows + i, sizeof *rows))
      throw HostError(where + " has a failure list without its terminating row within the module");
    if (rows[i].failure_key == 0) return;
  }
}

}  // namespace

// Walks the tree depth-first in pre-order with an explicit stack, so a deep tree cannot exhaust
// the call stack. Nodes are numbered in visit order, and each records its parent's index, -1 for
// the root.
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
    const ModuleImage& image = gauge.image;
    std::string element = "element " + std::to_string(gauge.nodes.size());
    // Checks that the header lies in the module before any field of it is read.
    if (!image.holds(e, sizeof *e)) throw HostError(element + " does not lie within the module");
    // Refuses any element reached twice, whether through a loop or through a subtree shared by two
    // parents.
    if (!seen.insert(e).second) throw HostError("its element tree loops (an element appears twice)");
    if (item.depth >= kTreeDepth) throw HostError("its element tree is nested more than " + std::to_string(kTreeDepth) + " deep");
    if (seen.size() > kElements) throw HostError("its element tree has more than " + std::to_string(kElements) + " elements");
    const ElementKind* kind = element_kind(*gauge.layout, e->kind);
    if (kind == nullptr) throw HostError(refused_kind(gauge, gauge.nodes.size(), e->kind));
    Node node;
    node.element = e;
    node.kind = kind;
    node.index = static_cast<int>(gauge.nodes.size());
    node.depth = item.depth;
    node.parent = item.parent;
    std::string where = element + " (" + kind->name + ")";
    // Covers the kind's full record, which extends past the header checked above.
    if (!image.holds(e, kind->record_size)) throw HostError(where + ": its record runs past the module's data");
    if (e->failure_list != nullptr) check_failure_list(e->failure_list, image, where);
    kind->check(*e, image, where);
    if (e->kind == zt::kString)
      node.text.assign(static_cast<size_t>(reinterpret_cast<const zt::StringElement*>(e)->char_count) + 1, '\0');
    gauge.nodes.push_back(std::move(node));
    if (e->next_elements != nullptr) {
      std::size_t count = 0;
      for (;; ++count) {
        // Counts the children up to the null entry, checking that each slot lies in the module; a
        // list longer than kChildren is refused.
        if (count > kChildren || !image.holds(e->next_elements + count, sizeof(void*)))
          throw HostError(where + " has a child list without its terminating null within the module");
        if (e->next_elements[count] == nullptr) break;
      }
      // Pushes children in reverse so that the first child is popped first: for A, B and C, the
      // stack gets C, B, A and A is visited next.
      for (std::size_t i = count; i-- > 0;) stack.push_back({e->next_elements[i], item.depth + 1, node.index});
    }
  }
  // Checked only after the whole walk: the root must be a static image.
  if (gauge.root->kind != zt::kStaticImage) throw HostError("its root element is not a static image");
}

}  // namespace panelhost
