/*
 * Hands out the pass table of a form, the AVX2 one only after a processor check that both
 * functions share.
 */
#include "chip/renderPasses.h"

namespace ym {

namespace {

bool avx2Runs()
{
#if defined(YM_RENDER_AVX2)
    // Static, so the processor is asked once, on the first call.
    static const bool runs = __builtin_cpu_supports("avx2");
    return runs;
#else
    return false;
#endif
}

} // namespace

const RenderPasses* renderPasses(RenderForm form)
{
    switch (form) {
    case RenderForm::baseline:
        return &baselineRenderPasses();
    case RenderForm::avx2:
#if defined(YM_RENDER_AVX2)
        if (avx2Runs())
            return &avx2RenderPasses();
#endif
        return nullptr;
    }
    return nullptr;
}

RenderForm bestRenderForm()
{
    // Same test as in renderPasses, so this form never gets null there.
    return avx2Runs() ? RenderForm::avx2 : RenderForm::baseline;
}

} // namespace ym
