// Spatial index of integer rectangles: a tree of split nodes whose branches
// hold the rectangles below, across and above the split. Items and nodes come
// from fixed-size blocks with free lists; the whole index is released at once.
// One search (set box, then get items one by one) is open at a time.
#ifndef STEINER_XYTREE_H
#define STEINER_XYTREE_H

struct area_list_item {
  int x1, y1, x2, y2;  // x1 <= x2, y1 <= y2
  long data;
  area_list_item* next;
};

struct xytree {
  int split;
  bool splitInY;
  int bx1, by1, bx2, by2;  // bounding box of everything below
  // Branch 0: entirely below the split, 1: straddling, 2: entirely above.
  bool isTree[3];
  area_list_item* list[3];
  xytree* sub[3];
};

struct xy_block;

struct xy_base {
  xytree* root;
  xy_block* blocks;
  area_list_item* freeItems;
  xytree* freeNodes;  // linked through sub[0]
  int nFreeItems;
  int nFreeNodes;
  char* cursor;
  int bytesLeft;
};

xy_base* make_xytree_32(int split);
void register_area_32(xy_base* tree, int x1, int y1, int x2, int y2, long data);
void rebalance_xytree_32(xy_base* tree);
// Returns 1 after removing the item, 0 (with a message) when absent.
int unregister_area_32(xy_base* tree, int x1, int y1, int x2, int y2, long data);
int unregister_area_check_32(xy_base* tree, int x1, int y1, int x2, int y2, long data);
void free_xytree_32(xy_base* tree);

// Items overlapping the box (closed on both axes).
void DB_set_xytree_search_box_32(xy_base* tree, int x1, int y1, int x2, int y2);
bool DB_get_next_xyitem_32(area_list_item** item);
void area_apply_32(xy_base* tree, int x1, int y1, int x2, int y2, void (*fn)(long data));
// Stops at the first fn returning non-zero and returns 1; else 0.
int xy_apply_32(xy_base* tree, int x1, int y1, int x2, int y2,
                int (*fn)(area_list_item* item, void* user), void* user);

void print_xytree_32(xy_base* tree, int indent);
void check_tree_free_list_32(xy_base* tree);

#endif
