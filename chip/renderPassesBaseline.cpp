// The baseline form: four lanes where the target's base instructions have vectors (SSE2 on
// x86-64, the WebAssembly build's SIMD), one sample at a time elsewhere.
#include "chip/renderPasses.h"

#include "chip/renderKernels.h"

namespace ym {

const RenderPasses& baselineRenderPasses()
{
#if defined(YM_RENDER_FOUR_LANES)
    static constexpr RenderPasses passes = passesOfWidth<4>();
#else
    static constexpr RenderPasses passes = passesOfWidth<1>();
#endif
    return passes;
}

} // namespace ym
