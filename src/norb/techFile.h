// Technology data of a library: layers by number with name, purpose, type,
// direction and sizes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "libqel/qel_objectalloc.h"

namespace norb {

// Layer type of a routing layer.
inline constexpr int32_t routingLayerType = 2;

struct layerRec {
  bool used = false;
  std::string name;
  std::string purpose;
  int32_t type = 0;
  int32_t dir = -1;  // 0 horizontal, 1 vertical
  int32_t pitch = 0;
  int32_t width = 0;
  int32_t spacing = 0;
  int32_t offset = 0;
};

class techFile : public qelObjectAlloc {
 public:
  // Defines (or redefines) layer number n; false when n is negative.
  bool addLayer(int32_t n, const layerRec& rec);

  // Null when the layer does not exist.
  const char* getLayerName(int32_t n, bool) const;
  const char* getLayerPurpose(int32_t n, bool) const;
  // 0 (-1 for the direction) when the layer does not exist.
  int32_t getLayerType(int32_t n) const;
  int32_t getLayerDir(int32_t n) const;
  int32_t getLayerPitch(int32_t n) const;
  int32_t getLayerWidth(int32_t n) const;
  int32_t getLayerSpacing(int32_t n) const;
  int32_t getLayerOffset(int32_t n) const;
  // The lowest number of the layer with that name and purpose, -1 when none.
  int32_t getLayerNum(const char* name, const char* purpose, bool) const;

 private:
  const layerRec* find(int32_t n) const;
  std::vector<layerRec> layers;
};

class library : public qelObjectAlloc {
 public:
  explicit library(std::string name) : name(std::move(name)) {}
  techFile* getTechFile() { return &tech; }
  const std::string& getName() const { return name; }

 private:
  std::string name;
  techFile tech;
};

}  // namespace norb
