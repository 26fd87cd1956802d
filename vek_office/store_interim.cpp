// VekStore: interim forms of operations whose full forms belong to other areas of the
// store (the outbox, the seat layout, the studio). Each is replaced, and removed from
// here, when its area lands.

#include "vek_office/store.h"

namespace vek {

void VekStore::outboxToChats()
{
}

QCoro::Task<> VekStore::flushOutbox()
{
    co_return;
}

} // namespace vek
