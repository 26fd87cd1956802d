// VekStore: interim forms of operations whose full forms belong to other areas of the
// store (the seat layout, the studio). Each is replaced, and removed from
// here, when its area lands.

#include "vek_office/store.h"

namespace vek {

void VekStore::_layout()
{
    deskSeats.clear();
    turned.clear();
}

QCoro::Task<> VekStore::loadVideos()
{
    co_return;
}

QCoro::Task<> VekStore::loadTrends()
{
    co_return;
}

} // namespace vek
