// The depackers of the wider windows, -lh6- (32 KiB) and -lh7- (64 KiB): the song layer reads
// them in archives; the engine loads -lh5- only.
#include "lh5/Lh5Depacker.h"

#include "lh5/lhDepackerCode.h"

namespace ym {

template class LhDepacker<15>;
template class LhDepacker<16>;

} // namespace ym
