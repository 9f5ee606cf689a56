/*
 * Keeps rectangles, each with a data value, in a three-way tree and finds those that touch a query
 * box. A node splits in X or Y; a rectangle goes below, above, or into the middle branch when it
 * meets the split, and a branch is a list or a further node. Registering adds to lists without
 * splitting them; rebalance_xytree_32 turns long lists into nodes. Each node's box covers what
 * lies under it, which lets a search skip whole subtrees. Nodes and items live in blocks owned by
 * the xy_base until free_xytree_32 releases them together.
 */
#include "steiner/xytree.h"

#include <algorithm>
#include <climits>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "steiner/mstPackage.h"

struct xy_block {
  xy_block* next;
};

namespace {

constexpr int kBlockBytes = 16360;
constexpr int kAlign = static_cast<int>(alignof(std::max_align_t));
// Rounds up to a multiple of kAlign: with an alignment of 16, 20 becomes (20 + 15) / 16 * 16 = 32.
constexpr int roundUp(int n) { return (n + kAlign - 1) / kAlign * kAlign; }
constexpr int kBlockHeader = roundUp(static_cast<int>(sizeof(xy_block)));
constexpr int kMinItemsToSplit = 32;
constexpr int kMaxPathDepth = 99;

void say(const std::string& text) {
  std::cout << text;
  std::cout.flush();
}

std::string fmt(const char* f, ...) __attribute__((format(printf, 1, 2)));
std::string fmt(const char* f, ...) {
  char buf[256];
  va_list ap;
  va_start(ap, f);
  std::vsnprintf(buf, sizeof buf, f, ap);
  va_end(ap);
  return buf;
}

// Hands out the next piece of the current block, and opens a new block when the piece does not
// fit; the rest of the old block stays unused. Rounded sizes keep the cursor aligned. A request
// must fit into one block.
void* carve(xy_base* t, int bytes) {
  bytes = roundUp(bytes);
  if (t->bytesLeft < bytes) {
    char* raw = new char[kBlockBytes];
    auto* b = new (raw) xy_block;
    b->next = t->blocks;
    t->blocks = b;
    t->cursor = raw + kBlockHeader;
    t->bytesLeft = kBlockBytes - kBlockHeader;
  }
  void* p = t->cursor;
  t->cursor += bytes;
  t->bytesLeft -= bytes;
  return p;
}

// A reused item still holds its old values, so the caller must set every field.
area_list_item* newItem(xy_base* t) {
  if (t->freeItems) {
    area_list_item* it = t->freeItems;
    t->freeItems = it->next;
    --t->nFreeItems;
    return it;
  }
  return new (carve(t, sizeof(area_list_item))) area_list_item;
}

// Minimum above maximum marks an empty box, so the first widen takes over the rectangle's corners
// as they are.
void setEmptyBox(xytree* n) {
  n->bx1 = INT_MAX;
  n->by1 = INT_MAX;
  n->bx2 = INT_MIN;
  n->by2 = INT_MIN;
}

xytree* newNode(xy_base* t, int split, bool inY) {
  xytree* n;
  if (t->freeNodes) {
    n = t->freeNodes;
    t->freeNodes = n->sub[0];
    --t->nFreeNodes;
  } else {
    n = new (carve(t, sizeof(xytree))) xytree;
  }
  n->split = split;
  n->splitInY = inY;
  setEmptyBox(n);
  for (int b = 0; b < 3; ++b) {
    n->isTree[b] = false;
    n->list[b] = nullptr;
    n->sub[b] = nullptr;
  }
  return n;
}

// Free nodes are chained through sub[0], so a node's children must be dealt with before it is
// freed.
void freeNode(xy_base* t, xytree* n) {
  n->sub[0] = t->freeNodes;
  t->freeNodes = n;
  ++t->nFreeNodes;
}

void normalise(int& x1, int& y1, int& x2, int& y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
}

// Branch of a rectangle at a node: below, straddling or above the split.
int branchOf(const xytree* n, int x1, int y1, int x2, int y2) {
  const int lo = n->splitInY ? y1 : x1;
  const int hi = n->splitInY ? y2 : x2;
  // Touching counts as straddling. At split 5, 1..2 gives 0, 4..6 and 5..5 give 1, and 6..8 gives
  // 2.
  if (hi < n->split) return 0;
  if (n->split < lo) return 2;
  return 1;
}

void widen(xytree* n, int x1, int y1, int x2, int y2) {
  if (x1 < n->bx1) n->bx1 = x1;
  if (y1 < n->by1) n->by1 = y1;
  if (x2 > n->bx2) n->bx2 = x2;
  if (y2 > n->by2) n->by2 = y2;
}

// Recomputes a node's box from its branches; true when it changed.
bool recomputeBox(xytree* n) {
  const int old[4] = {n->bx1, n->by1, n->bx2, n->by2};
  setEmptyBox(n);
  for (int b = 0; b < 3; ++b) {
    if (n->isTree[b]) {
      const xytree* s = n->sub[b];
      if (s->bx1 <= s->bx2 && s->by1 <= s->by2) widen(n, s->bx1, s->by1, s->bx2, s->by2);
    } else {
      for (const area_list_item* it = n->list[b]; it; it = it->next)
        widen(n, it->x1, it->y1, it->x2, it->y2);
    }
  }
  return old[0] != n->bx1 || old[1] != n->by1 || old[2] != n->bx2 || old[3] != n->by2;
}

void recomputeAllBoxes(xytree* n) {
  for (int b = 0; b < 3; ++b)
    if (n->isTree[b]) recomputeAllBoxes(n->sub[b]);
  recomputeBox(n);
}

// Collects the items and recycles the nodes; the list links stay intact, and the subtree must not
// be used afterwards.
void gather(xy_base* t, xytree* n, std::vector<area_list_item*>& items) {
  for (int b = 0; b < 3; ++b) {
    if (n->isTree[b]) {
      gather(t, n->sub[b], items);
    } else {
      for (area_list_item* it = n->list[b]; it; it = it->next) items.push_back(it);
    }
  }
  freeNode(t, n);
}

area_list_item* linkList(const std::vector<area_list_item*>& items) {
  area_list_item* head = nullptr;
  for (std::size_t i = items.size(); i-- > 0;) {
    items[i]->next = head;
    head = items[i];
  }
  return head;
}

// Builds a branch from the items; null when it stays a list (then *list
// holds it).
xytree* build(xy_base* t, const std::vector<area_list_item*>& items, area_list_item** list) {
  *list = nullptr;
  const int n = static_cast<int>(items.size());
  if (n < kMinItemsToSplit) {
    *list = linkList(items);
    return nullptr;
  }
  // 64-bit sums, since two int coordinates near INT_MAX would overflow when added.
  std::int64_t minX = INT_MAX, minY = INT_MAX, maxX = INT_MIN, maxY = INT_MIN;
  for (const area_list_item* it : items) {
    minX = std::min<std::int64_t>(minX, it->x1);
    minY = std::min<std::int64_t>(minY, it->y1);
    maxX = std::max<std::int64_t>(maxX, it->x2);
    maxY = std::max<std::int64_t>(maxY, it->y2);
  }
  const int mx = static_cast<int>((minX + maxX) / 2);
  const int my = static_cast<int>((minY + maxY) / 2);
  int belowX = 0, aboveX = 0, belowY = 0, aboveY = 0;
  for (const area_list_item* it : items) {
    // These strict tests agree with branchOf, so the counts are the sizes of the parts made below.
    if (it->x2 < mx) ++belowX;
    if (it->x1 > mx) ++aboveX;
    if (it->y2 < my) ++belowY;
    if (it->y1 > my) ++aboveY;
  }
  const int strX = n - belowX - aboveX;
  const int strY = n - belowY - aboveY;
  // The axis with fewer straddling items wins, X on a tie. 100 points at x 0..99 and y 0 split at
  // 99 / 2 = 49 in X: 49 below, 50 above, 1 straddling, against 100 straddling in Y.
  const bool inY = strY < strX;
  const int below = inY ? belowY : belowX;
  const int above = inY ? aboveY : aboveX;
  // One side must hold at least 32 items. This also ends the recursion: the middle part then loses
  // those items, while neither side can hold all of them, because the midpoint lies within the
  // extent. Identical items therefore stay a list.
  if (below < kMinItemsToSplit && above < kMinItemsToSplit) {
    *list = linkList(items);
    return nullptr;
  }
  // The node's box stays empty here; rebalance_xytree_32 fills the boxes once the whole tree
  // stands.
  xytree* node = newNode(t, inY ? my : mx, inY);
  std::vector<area_list_item*> parts[3];
  for (area_list_item* it : items)
    parts[branchOf(node, it->x1, it->y1, it->x2, it->y2)].push_back(it);
  for (int b = 0; b < 3; ++b) {
    area_list_item* l = nullptr;
    xytree* s = build(t, parts[b], &l);
    node->isTree[b] = s != nullptr;
    node->sub[b] = s;
    node->list[b] = l;
  }
  return node;
}

bool boxesOverlap(int ax1, int ay1, int ax2, int ay2, int bx1, int by1, int bx2, int by2) {
  return ax1 <= bx2 && bx1 <= ax2 && ay1 <= by2 && by1 <= ay2;
}

// One entry of a search: a node, or the rest of a list.
struct SearchEntry {
  bool isList;
  xytree* node;
  area_list_item* item;
};

// A depth-first walk over the items overlapping a box. The stack grows as
// needed, so no branch is ever dropped.
struct Search {
  const xy_base* tree = nullptr;
  int sx1 = 0, sy1 = 0, sx2 = -1, sy2 = -1;
  std::vector<SearchEntry> stack;

  void start(xy_base* t, int x1, int y1, int x2, int y2) {
    tree = t;
    normalise(x1, y1, x2, y2);
    sx1 = x1;
    sy1 = y1;
    sx2 = x2;
    sy2 = y2;
    stack.clear();
    if (t && t->root) stack.push_back({false, t->root, nullptr});
  }

  void pushBranch(xytree* n, int b) {
    if (n->isTree[b])
      stack.push_back({false, n->sub[b], nullptr});
    else if (n->list[b])
      stack.push_back({true, nullptr, n->list[b]});
  }

  area_list_item* next() {
    while (!stack.empty()) {
      SearchEntry& top = stack.back();
      if (top.isList) {
        area_list_item* it = top.item;
        while (it && !boxesOverlap(it->x1, it->y1, it->x2, it->y2, sx1, sy1, sx2, sy2))
          it = it->next;
        if (!it) {
          stack.pop_back();
          continue;
        }
        // The place to resume is stored before the item is handed out, so the next call does not
        // read this item again.
        if (it->next)
          top.item = it->next;
        else
          stack.pop_back();
        return it;
      }
      // Popping ends the life of top, so the node pointer is copied first.
      xytree* n = top.node;
      stack.pop_back();
      if (!boxesOverlap(n->bx1, n->by1, n->bx2, n->by2, sx1, sy1, sx2, sy2)) continue;
      const int lo = n->splitInY ? sy1 : sx1;
      const int hi = n->splitInY ? sy2 : sx2;
      // The middle branch is visited in each case, since its items reach across: at split 5 a box
      // 0..3 meets an item 2..6 kept in branch 1.
      if (hi < n->split) {
        pushBranch(n, 0);
        pushBranch(n, 1);
      } else if (n->split < lo) {
        pushBranch(n, 1);
        pushBranch(n, 2);
      } else {
        pushBranch(n, 0);
        pushBranch(n, 1);
        pushBranch(n, 2);
      }
    }
    return nullptr;
  }
};

// The one walk behind the DB_ functions: setting a new box drops the previous search. The apply
// functions use walks of their own and leave it alone.
Search theSearch;

// Finds the list that holds (or would hold) the rectangle, recording the
// nodes on the way.
area_list_item** findList(xy_base* t, int x1, int y1, int x2, int y2, std::vector<xytree*>* path) {
  // Follows branchOf just as registering does, and returns the address of the list head so that
  // the caller can unlink even the first item. The depth limit applies when a path is recorded.
  xytree* n = t->root;
  while (true) {
    if (path) {
      if (static_cast<int>(path->size()) >= kMaxPathDepth + 1)
        mst_package_exit("Stack too big in unregister_area", 2);
      path->push_back(n);
    }
    const int b = branchOf(n, x1, y1, x2, y2);
    if (!n->isTree[b]) return &n->list[b];
    n = n->sub[b];
  }
}

void printNode(const xytree* n, int indent) {
  const std::string pad(static_cast<std::size_t>(indent), ' ');
  const std::string pad1(static_cast<std::size_t>(indent + 1), ' ');
  say(pad + fmt("split in %c at %d  bbox=(%d %d) (%d %d)\n", n->splitInY ? 'Y' : 'X', n->split,
                n->bx1, n->by1, n->bx2, n->by2));
  for (int b = 0; b < 3; ++b) {
    say(pad1 + fmt("branch %d is a %s\n", b, n->isTree[b] ? "tree" : "list"));
    if (n->isTree[b]) {
      printNode(n->sub[b], indent + 2);
    } else {
      for (const area_list_item* it = n->list[b]; it; it = it->next)
        say(pad1 + fmt("(%d %d) (%d %d) %ld\n", it->x1, it->y1, it->x2, it->y2, it->data));
    }
  }
}

}  // namespace

xy_base* make_xytree_32(int split) {
  auto* t = new xy_base;
  t->root = nullptr;
  t->blocks = nullptr;
  t->freeItems = nullptr;
  t->freeNodes = nullptr;
  t->nFreeItems = 0;
  t->nFreeNodes = 0;
  t->cursor = nullptr;
  t->bytesLeft = 0;
  t->root = newNode(t, split, false);
  return t;
}

void register_area_32(xy_base* t, int x1, int y1, int x2, int y2, long data) {
  normalise(x1, y1, x2, y2);
  xytree* n = t->root;
  while (true) {
    // Each node on the way down must cover the new item, or searches would skip it.
    widen(n, x1, y1, x2, y2);
    const int b = branchOf(n, x1, y1, x2, y2);
    if (n->isTree[b]) {
      n = n->sub[b];
      continue;
    }
    area_list_item* it = newItem(t);
    it->x1 = x1;
    it->y1 = y1;
    it->x2 = x2;
    it->y2 = y2;
    it->data = data;
    it->next = n->list[b];
    n->list[b] = it;
    return;
  }
}

void rebalance_xytree_32(xy_base* t) {
  std::vector<area_list_item*> items;
  // The items keep their addresses, but the old nodes are reused, so a search begun earlier must
  // be started again.
  gather(t, t->root, items);
  area_list_item* list = nullptr;
  xytree* root = build(t, items, &list);
  if (!root) {
    // A plain list hangs under a root that splits below every coordinate.
    root = newNode(t, INT_MIN, false);
    std::vector<area_list_item*> parts[3];
    // Rectangles starting at INT_MIN itself go to branch 1, others to branch 2. Linking waits
    // until the loop is done, as it overwrites the next pointers being followed.
    for (area_list_item* it = list; it; it = it->next)
      parts[branchOf(root, it->x1, it->y1, it->x2, it->y2)].push_back(it);
    for (int b = 0; b < 3; ++b) root->list[b] = linkList(parts[b]);
  }
  t->root = root;
  recomputeAllBoxes(root);
}

int unregister_area_32(xy_base* t, int x1, int y1, int x2, int y2, long data) {
  const int ox1 = x1, oy1 = y1, ox2 = x2, oy2 = y2;
  normalise(x1, y1, x2, y2);
  std::vector<xytree*> path;
  area_list_item** link = findList(t, x1, y1, x2, y2, &path);
  while (*link) {
    area_list_item* it = *link;
    if (it->x1 == x1 && it->y1 == y1 && it->x2 == x2 && it->y2 == y2 && it->data == data) {
      *link = it->next;
      it->next = t->freeItems;
      t->freeItems = it;
      ++t->nFreeItems;
      // From the deepest node up; once a box comes out unchanged, the ones above it cannot change
      // either.
      for (std::size_t i = path.size(); i-- > 0;)
        if (!recomputeBox(path[i])) break;
      return 1;
    }
    link = &it->next;
  }
  say(fmt("Unregister_area - %d %d %d %d %ld\n", ox1, oy1, ox2, oy2, data));
  return 0;
}

int unregister_area_check_32(xy_base* t, int x1, int y1, int x2, int y2, long data) {
  normalise(x1, y1, x2, y2);
  for (area_list_item* it = *findList(t, x1, y1, x2, y2, nullptr); it; it = it->next)
    if (it->x1 == x1 && it->y1 == y1 && it->x2 == x2 && it->y2 == y2 && it->data == data) return 1;
  return 0;
}

void free_xytree_32(xy_base* t) {
  if (!t) return;
  if (theSearch.tree == t) theSearch.stack.clear();  // an open search ends here
  // Nodes and items lie inside the blocks, so they go with them; item pointers from this tree are
  // dead afterwards.
  xy_block* b = t->blocks;
  while (b) {
    xy_block* next = b->next;
    delete[] reinterpret_cast<char*>(b);
    b = next;
  }
  delete t;
}

void DB_set_xytree_search_box_32(xy_base* t, int x1, int y1, int x2, int y2) {
  theSearch.start(t, x1, y1, x2, y2);
}

// Leaves *item untouched when the search is exhausted.
bool DB_get_next_xyitem_32(area_list_item** item) {
  area_list_item* it = theSearch.next();
  if (!it) return false;
  *item = it;
  return true;
}

void area_apply_32(xy_base* t, int x1, int y1, int x2, int y2, void (*fn)(long data)) {
  Search s;
  s.start(t, x1, y1, x2, y2);
  while (area_list_item* it = s.next()) fn(it->data);
}

int xy_apply_32(xy_base* t, int x1, int y1, int x2, int y2,
                int (*fn)(area_list_item* item, void* user), void* user) {
  Search s;
  s.start(t, x1, y1, x2, y2);
  while (area_list_item* it = s.next())
    if (fn(it, user)) return 1;
  return 0;
}

void print_xytree_32(xy_base* t, int indent) {
  if (t && t->root) printNode(t->root, indent);
}

// Compares the counters with the real lengths of the free lists; silent when they match.
void check_tree_free_list_32(xy_base* t) {
  int cnt = 0;
  for (const area_list_item* it = t->freeItems; it; it = it->next) ++cnt;
  if (cnt != t->nFreeItems) say(fmt("***-error-*** in tree_free_list cnt=%d\n", cnt));
  cnt = 0;
  for (const xytree* n = t->freeNodes; n; n = n->sub[0]) ++cnt;
  if (cnt != t->nFreeNodes) say(fmt("***-error-*** in tree_free_node_list cnt=%d\n", cnt));
}
