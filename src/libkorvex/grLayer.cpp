/*
 * Defaulted constructor and destructor for a layer record that owns nothing.
 */
#include "libkorvex/grLayer.h"

grLayer::grLayer() = default;
grLayer::~grLayer() = default;
