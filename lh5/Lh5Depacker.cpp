// The engine's depacker: -lh5-, the 8 KiB window.
#include "lh5/Lh5Depacker.h"

#include "lh5/lhDepackerCode.h"

namespace ym {

template class LhDepacker<13>;

} // namespace ym
