// The AVX2 form: eight lanes. Built with -mavx2 (chip/CMakeLists.txt) and called only on a
// processor that has AVX2 (chip/renderPasses.cpp).
#include "chip/renderPasses.h"

#include "chip/renderKernels.h"

namespace ym {

const RenderPasses& avx2RenderPasses()
{
    static constexpr RenderPasses passes = passesOfWidth<8>();
    return passes;
}

} // namespace ym
