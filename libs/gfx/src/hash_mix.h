#pragma once
// The caches of this library hash their keys with the system's one 64-bit finaliser.

#include "base/hash_mix.h"

namespace gfx {

using base::mix64;

}  // namespace gfx
