// One compiled-in resource: what tw_rc writes for each resource of a script.
// A directory is an array of entries ended by one whose type is 0.
#pragma once

#include <cstdint>

namespace tw::res {

struct ResourceEntry {
  uint16_t type;  // RT_* number; 0 ends the directory
  uint16_t id;    // the resource's number
  const unsigned char* data;
  uint32_t size;
};

}  // namespace tw::res
