/*
 * Turns a text layer's stored shadow offset and blur into the numbers one draw uses, in the editor
 * or a batch run.
 */
#include "core/layers/text_placement.h"

#include <algorithm>

#include "core/imaging/bitmap.h"
#include "core/imaging/rounding.h"

namespace lumetra::layers {

ShadowParams ShadowFor(int ShadowDic, int ShadowSoft, double s, bool batch_running) {
    if (batch_running) return {SafeRound(ShadowDic / s), SafeRound(ShadowSoft / s)};
    return {ShadowDic, ClampRange(ShadowSoft, 0, 10)};
}

}  // namespace lumetra::layers
