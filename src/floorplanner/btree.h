// The B*-tree floorplan: a left child sits against its parent's right edge,
// a right child on top of its parent at the parent's x. Packing drops every
// block onto the contour of the blocks placed before it, pushing it past
// obstacles of the outline.
#ifndef FLOORPLANNER_BTREE_H
#define FLOORPLANNER_BTREE_H

#include <string>
#include <vector>

#include "floorplanner/basepacking.h"

class BTree {
 public:
  static const int Undefined;

  struct BTreeNode {
    int parent = Undefined;
    int left = Undefined;
    int right = Undefined;
    int block_index = Undefined;
    int orient = Undefined;
  };

  struct ContourNode {
    int next = Undefined;
    int prev = Undefined;
    float begin = -1.f;
    float end = -1.f;
    float top = -1.f;
  };

  enum PackOrigin {
    PACK_BOTTOM_LEFT = 0,
    PACK_TRANSPOSED = 1,
    PACK_RIGHT_TRANSPOSED = 2,
    PACK_TOP = 3
  };

  explicit BTree(const HardBlockInfoType& info);
  BTree(const HardBlockInfoType& info, float tolerance);
  BTree(const BTree& other) = default;
  // Copies only between trees of the same block count.
  BTree& operator=(const BTree& other);
  virtual ~BTree() = default;

  void addObstacles(const BasePacking& obstacles, const float* frame);

  // A node list of another length prints a message and exits with status 1.
  void evaluate(const std::vector<BTreeNode>& nodes);
  void evaluate(const std::vector<int>& tree_bits, const std::vector<int>& perm,
                const std::vector<int>& orient);
  static void bits2tree(const std::vector<int>& tree_bits, const std::vector<int>& perm,
                        const std::vector<int>& orient, std::vector<BTreeNode>& nodes);

  void swap(int a, int b);
  void move(int index, int target, bool as_left);
  void contour_evaluate();
  // Changes one node's orientation; the packing follows on contour_evaluate.
  void setOrient(int node, int orient) { tree[node].orient = orient; }

  const std::vector<BTreeNode>& getTree() const { return tree; }
  const std::vector<ContourNode>& getContour() const { return contour; }
  int getBlockCount() const { return block_count; }
  const std::vector<float>& getXloc() const { return xloc; }
  const std::vector<float>& getYloc() const { return yloc; }
  const std::vector<float>& getWidth() const { return width; }
  const std::vector<float>& getHeight() const { return height; }
  float getBlockArea() const { return block_area; }
  float totalArea() const { return total_area; }
  float totalWidth() const { return total_width; }
  float totalHeight() const { return total_height; }
  PackOrigin pack_origin = PACK_BOTTOM_LEFT;

  void save_bbb(const std::string& file) const;

 protected:
  void find_new_block_location(int node, float& x, float& y, int& contour_prev,
                               int& contour_ptr) const;
  void contour_add_block(int node);
  bool contour_new_block_intersects_obstacle(int node, unsigned& obstacle, float& x0, float& x1,
                                             float& y0, float& y1, float& ox0, float& ox1,
                                             float& oy0, float& oy1) const;
  static void transform_bbox_wrt_pack_origin(PackOrigin origin, float frame_width,
                                             float frame_height, float& x0, float& y0, float& x1,
                                             float& y1);
  void swap_parent_child(int parent, bool is_left_child);
  void remove_left_up_right_down(int node);
  float w(int n) const { return block_info.blocks[tree[n].block_index].width[tree[n].orient]; }
  float h(int n) const { return block_info.blocks[tree[n].block_index].height[tree[n].orient]; }
  void resetWalls();
  // The obstacle boxes in the frame of pack_origin, once per packing.
  void transform_obstacles();

  std::vector<BTreeNode> tree;
  std::vector<ContourNode> contour;
  int block_count;
  const HardBlockInfoType& block_info;
  BasePacking obstacles;
  struct ObstacleBox {
    float x0, y0, x1, y1;
  };
  std::vector<ObstacleBox> obstacle_boxes;
  float obstacle_frame[2] = {0.f, 0.f};
  float x_shift = 0.f;
  float y_shift = 0.f;
  std::vector<float> xloc;
  std::vector<float> yloc;
  std::vector<float> width;
  std::vector<float> height;
  float block_area = 0.f;
  float total_area = 0.f;
  float total_width = 0.f;
  float total_height = 0.f;
  float tolerance = 0.f;
};

#endif
