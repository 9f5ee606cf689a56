/*
 * Keeps layer records in a table indexed by layer number. Lookups by number go through find, which
 * returns null for a missing layer so that each getter can supply its own default; the lookup by
 * name scans the table.
 */
#include "norb/techFile.h"

#include "libqel/qel_strings.h"

namespace norb {

bool techFile::addLayer(int32_t n, const layerRec& rec) {
  if (n < 0) return false;
  // Adding layer 3 to an empty table makes four records, with 0 to 2 left unused.
  if (layers.size() <= static_cast<size_t>(n)) layers.resize(static_cast<size_t>(n) + 1);
  layers[n] = rec;
  // Set after the copy, which would otherwise bring in the caller's flag, false by default.
  layers[n].used = true;
  return true;
}

const layerRec* techFile::find(int32_t n) const {
  if (n < 0 || static_cast<size_t>(n) >= layers.size() || !layers[n].used) return nullptr;
  return &layers[n];
}

// The pointer refers to the stored string, so it must not be kept across a later addLayer.
const char* techFile::getLayerName(int32_t n, bool) const {
  const layerRec* r = find(n);
  return r ? r->name.c_str() : nullptr;
}
const char* techFile::getLayerPurpose(int32_t n, bool) const {
  const layerRec* r = find(n);
  return r ? r->purpose.c_str() : nullptr;
}
int32_t techFile::getLayerType(int32_t n) const {
  const layerRec* r = find(n);
  return r ? r->type : 0;
}
int32_t techFile::getLayerDir(int32_t n) const {
  const layerRec* r = find(n);
  return r ? r->dir : -1;
}
int32_t techFile::getLayerPitch(int32_t n) const {
  const layerRec* r = find(n);
  return r ? r->pitch : 0;
}
int32_t techFile::getLayerWidth(int32_t n) const {
  const layerRec* r = find(n);
  return r ? r->width : 0;
}
int32_t techFile::getLayerSpacing(int32_t n) const {
  const layerRec* r = find(n);
  return r ? r->spacing : 0;
}
int32_t techFile::getLayerOffset(int32_t n) const {
  const layerRec* r = find(n);
  return r ? r->offset : 0;
}

int32_t techFile::getLayerNum(const char* name, const char* purpose, bool) const {
  for (size_t n = 0; n < layers.size(); ++n) {
    const layerRec& r = layers[n];
    if (r.used && qelStrcmp(r.name.c_str(), name) == 0 &&
        qelStrcmp(r.purpose.c_str(), purpose) == 0) {
      return static_cast<int32_t>(n);
    }
  }
  return -1;
}

}  // namespace norb
