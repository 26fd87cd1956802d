#pragma once

#include "vek_office/core/base/notifiers.h"
#include "vek_office/screens/placeholder_page.h"
#include "vek_office/screens/store_view.h"

namespace vek {

// The studio: videos for review, hooks, trends. It shows the section its notifier names
// and moves to a new one whenever the notifier changes.
class StudioTab final : public PlaceholderPage, public StoreView {
    Q_OBJECT
public:
    StudioTab(VekStore &store, IntNotifier &section, QWidget *parent = nullptr);

    int section() const;

protected:
    void refresh() override;

private:
    IntNotifier &m_section;
};

} // namespace vek
