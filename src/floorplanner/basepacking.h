// The block table of the B*-tree engines: per-block sizes in the eight
// orientations with two wall entries at the end, and the obstacle boxes.
#ifndef FLOORPLANNER_BASEPACKING_H
#define FLOORPLANNER_BASEPACKING_H

#include <iosfwd>
#include <string>
#include <vector>

namespace basepacking_h {

class Dimension {
 public:
  static constexpr int Orient_Num = 8;
  static constexpr int Undefined = -1;
  static constexpr float Epsilon_Accuracy = 1e10f;
  static constexpr float Infty = 3.4028235e38f;

  std::vector<float> width;
  std::vector<float> height;
};

}  // namespace basepacking_h

namespace OrientedPacking {

// Numbered as dovrelfp::ORIENT; odd values are quarter turns.
enum ORIENT { N = 0, E = 1, S = 2, W = 3, FN = 4, FE = 5, FS = 6, FW = 7, Undefined = -1 };

// An orientation outside Undefined and 0 .. 7 prints a message and ends the
// program with status 1.
std::ostream& operator<<(std::ostream& os, ORIENT o);

}  // namespace OrientedPacking

class HardBlockInfoType {
 public:
  static constexpr int Orient_Num = 8;

  explicit HardBlockInfoType(int n)
      : blocks(m_blocks), block_names(m_block_names), m_blocks(n + 2), m_block_names(n + 2) {}
  // A table read from a file of the format "txt" (a count, then width and
  // height of each block) or "blocks" (hard blocks only). Bad input prints
  // a message and ends the program with status 1; the file is closed.
  HardBlockInfoType(std::ifstream& in, const std::string& format);
  HardBlockInfoType(const HardBlockInfoType&) = delete;
  HardBlockInfoType& operator=(const HardBlockInfoType&) = delete;

  // Entry i gets the sizes of a width x height block in every orientation.
  void set_dimensions(int i, float width, float height);
  // The last two entries become the walls LEFT and BOTTOM.
  void setWalls();

  void ParseBlocks(std::ifstream& in);
  void ParseTxt(std::ifstream& in);

  const std::vector<basepacking_h::Dimension>& blocks;
  const std::vector<std::string>& block_names;

  std::vector<basepacking_h::Dimension> m_blocks;
  std::vector<std::string> m_block_names;
};

class MixedBlockInfoType {
 public:
  static int Orient_Num;

  struct BlockARInfo {
    float area = 0.f;
    std::vector<float> maxAR;
    std::vector<float> minAR;
    bool isSoft = false;
  };

  explicit MixedBlockInfoType(int n)
      : currDimensions(_blockinfo), blockARinfo(_blockARinfo), _blockinfo(n), _blockARinfo(n + 2) {}
  // A table of the soft and hard blocks of a block file; "blocks" is the
  // only format read. Bad input prints a message and ends the program with
  // status 1.
  MixedBlockInfoType(const std::string& fileName, const std::string& format);
  virtual ~MixedBlockInfoType() = default;
  MixedBlockInfoType(const MixedBlockInfoType&) = delete;
  MixedBlockInfoType& operator=(const MixedBlockInfoType&) = delete;

  void set_dimensions(int i, float width, float height) {
    _blockinfo.set_dimensions(i, width, height);
  }
  // Entry i may take ratios lo .. hi in orientation N, inverted in the
  // quarter turns.
  void setRatios(int i, float lo, float hi);
  // The last two entries become the walls, sizes and ratios.
  void setWalls();

  void ParseBlocks(std::ifstream& in);

  const HardBlockInfoType& currDimensions;
  const std::vector<BlockARInfo>& blockARinfo;

  HardBlockInfoType _blockinfo;
  std::vector<BlockARInfo> _blockARinfo;
};

class BasePacking {
 public:
  std::vector<float> xloc;
  std::vector<float> yloc;
  std::vector<float> width;
  std::vector<float> height;
};

namespace dovrelfp {
class DB;
}

// The table of a floorplanning instance's blocks, in orientation-N sizes.
class MixedBlockInfoTypeFromDB : public MixedBlockInfoType {
 public:
  explicit MixedBlockInfoTypeFromDB(const dovrelfp::DB& db);
};

#endif
