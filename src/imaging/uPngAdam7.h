// The seven passes of Adam7 interlacing, as the PNG format lays them out.
#pragma once

#include <cstdint>

namespace vestrel {

struct TAdam7Pass {
  int32_t RowsPer8;
  int32_t ColumnsPer8;
  int32_t FirstRow;
  int32_t RowStep;
  int32_t FirstColumn;
  int32_t ColumnStep;
};

// Passes 1 to 7 at indexes 0 to 6.
constexpr TAdam7Pass kAdam7[7] = {
    {1, 1, 0, 8, 0, 8}, {1, 1, 0, 8, 4, 8}, {1, 2, 4, 8, 0, 4}, {2, 2, 0, 4, 2, 4},
    {2, 4, 2, 4, 0, 2}, {4, 4, 0, 2, 1, 2}, {4, 8, 1, 2, 0, 1},
};

}  // namespace vestrel
