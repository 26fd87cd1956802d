#include "vek_office/store_view.h"

#include "vek_office/store.h"

namespace vek {

void StoreView::followStore(QObject *self)
{
    QObject::connect(&m_store, &VekStore::changed, self, [this] { refresh(); });
    refresh();
}

} // namespace vek
