#include "vek_office/screens/store_view.h"

#include "vek_office/core/store/store.h"

namespace vek {

void StoreView::followStore(QObject *self)
{
    QObject::connect(&m_store, &VekStore::changed, self, [this] { refresh(); });
    refresh();
}

} // namespace vek
