#pragma once

#include "vek_office/screens/placeholder_page.h"
#include "vek_office/screens/store_view.h"

namespace vek {

class TextNotifier;

// The inbox of what waits for the owner, one filter at a time ("needs", "human", "work",
// "error", "done"); the filter is shared with the root screen.
class InboxTab final : public PlaceholderPage, public StoreView {
    Q_OBJECT
public:
    InboxTab(VekStore &store, TextNotifier &filter, QWidget *parent = nullptr);

    QString filter() const;

protected:
    void refresh() override;

private:
    TextNotifier &m_filter;
};

} // namespace vek
